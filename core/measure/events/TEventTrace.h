// TEventTrace: the consecutive blocks of a box that make one gap-free trace, searched for events
// as one: the segments of a continuous recording, or one sweep alone.
#pragma once

#include "core/measure/events/TEvent.h"
#include "core/model/TBlock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TEventTrace {
public:
    // Whether block carries the trace on: it is empty, or block has the trace's sample interval
    // and channel and its first sample comes one interval after the trace's last (from the
    // blocks' StartMs, to a thousandth of an interval). Blocks of fewer than two samples carry
    // no trace on and start none.
    bool Continues(const TBlock& block) const;
    // Appends block, index being its place among the blocks searched. The block must outlive
    // the trace.
    void Add(std::size_t index, const TBlock& block);

    std::int64_t Count() const { return m_Count; }
    double SampleInterval() const { return m_Interval; }
    std::size_t Blocks() const { return m_Parts.size(); }
    // The index (among the blocks searched) and first sample (in the trace) of the trace's part.
    std::size_t BlockIndex(std::size_t part) const { return m_Parts[part].Index; }
    std::int64_t FirstSample(std::size_t part) const { return m_Parts[part].First; }
    // The part that holds sample (0 .. Count - 1).
    std::size_t PartOf(std::int64_t sample) const;

    // The physical values of the samples first .. last - 1 into out; a sample before the trace
    // takes the first sample's value and one past it the last's.
    void Values(std::int64_t first, std::int64_t last, double* out) const;
    void Values(std::int64_t first, std::int64_t last, std::vector<double>& out) const {
        out.resize(static_cast<std::size_t>(last - first));
        Values(first, last, out.data());
    }

private:
    struct TPart {
        const TBlock* Block;
        std::size_t Index;
        std::int64_t First;
    };
    std::vector<TPart> m_Parts;
    std::int64_t m_Count = 0;
    double m_Interval = 0;
};

// An event found in a trace before it is placed in its block: the event with its measures (its
// samples, times and block still to be set) and where its onset, peak and AHP lie in the trace's
// samples (the onset of a spike between two samples).
struct TTraceEvent {
    TEvent Event;
    double Onset = 0;
    double Peak = 0;
    double Ahp = TEvent::kNaN;
};

// How far the search of one trace has come: called now and then with the share done, 0 to 1.
using TTraceProgress = std::function<void(double share)>;

// The blocks cut into their gap-free traces, in order; a block of fewer than two samples makes
// none.
std::vector<TEventTrace> EventTraces(std::span<const TBlock* const> blocks);
