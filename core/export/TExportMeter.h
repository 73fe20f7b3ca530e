// TExportMeter: how a long export reports its progress, and TMeterRun, one run of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The callbacks of a progress meter; any of them may be left empty. Begin(caption, total) shows
// the meter with its caption ("CHECK SELECTION", "EXPORTING") and the number of steps; Step
// (completed) follows every step with the steps done so far; End() resets and hides the meter, and
// runs at the end of the operation and on every error alike. A Step that throws (for example on a
// cancel from the user) ends the operation with its exception; a file being written is then left
// as it was before.
struct TExportMeter {
    std::function<void(const std::string& caption, std::int64_t total)> Begin;
    std::function<void(std::int64_t completed)> Step;
    std::function<void()> End;
};

// Begin on construction, End on destruction.
class TMeterRun {
public:
    TMeterRun(const TExportMeter& meter, const std::string& caption, std::int64_t total)
        : m_Meter(meter) {
        if (m_Meter.Begin) m_Meter.Begin(caption, total);
    }
    ~TMeterRun() {
        if (m_Meter.End) m_Meter.End();
    }
    TMeterRun(const TMeterRun&) = delete;
    TMeterRun& operator=(const TMeterRun&) = delete;

    void Step() {
        ++m_Completed;
        if (m_Meter.Step) m_Meter.Step(m_Completed);
    }

private:
    const TExportMeter& m_Meter;
    std::int64_t m_Completed = 0;
};
