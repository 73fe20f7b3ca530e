// TSampleSummary: what a block keeps of its own samples for drawing them quickly.
#pragma once

#include "core/model/ColumnPolyline.h"
#include "core/model/TMinMaxPyramid.h"

#include <cstdint>
#include <memory>
#include <vector>

using TSampleExtremes = TMinMax<std::int16_t>;

// The samples that decide how a run of samples is drawn: its first and last, its smallest and
// largest, in raw counts.
struct TRunSamples {
    std::int16_t First = 0;
    std::int16_t Last = 0;
    std::int16_t Min = 0;
    std::int16_t Max = 0;
};

// The extremes of runs of samples, in raw counts, made at the first need (a paint) and dropped
// when the samples change; beside them the samples that decide the pixel columns last drawn, so
// that a repaint of the same columns reads 8 bytes per column and no sample (kept within a
// sixteenth of the samples' size). A copy of the holder starts empty, so copies of a block never
// share it, and holders always compare equal, so it takes no part in comparing blocks. Not for
// use on one block from several threads at once (painting runs on one thread).
class TSampleSummary {
public:
    TSampleSummary() = default;
    TSampleSummary(const TSampleSummary&) {}
    TSampleSummary& operator=(const TSampleSummary&) {
        m_Parts.reset();
        return *this;
    }
    TSampleSummary(TSampleSummary&&) noexcept = default;
    TSampleSummary& operator=(TSampleSummary&&) noexcept = default;
    bool operator==(const TSampleSummary&) const { return true; }

    bool Held() const { return m_Parts != nullptr; }
    void Drop() { m_Parts.reset(); }
    // Bytes held, beyond the holder itself.
    std::size_t Bytes() const;

    // The extremes of values first .. last (both included) of the count values the summary
    // stands for; made anew when missing or made for another count.
    TSampleExtremes Range(const std::int16_t* values, int count, int first, int last);
    // The samples of each run (all inside the count values), into out; the last runs asked for
    // are answered from what was kept.
    void RunSamples(const std::int16_t* values, int count, const std::vector<TColumnRun>& runs,
                    std::vector<TRunSamples>& out);

private:
    struct TParts {
        const std::int16_t* Values = nullptr; // where the samples were
        TMinMaxPyramid<std::int16_t> Pyramid;
        std::vector<TColumnRun> Runs; // the runs last asked for
        std::vector<TRunSamples> Samples;
    };
    TParts& PartsFor(const std::int16_t* values, int count);

    std::unique_ptr<TParts> m_Parts;
};
