// TSampleSummary: the pyramid of a block's samples and the extremes of its last pixel columns.
#include "core/model/TSampleSummary.h"

std::size_t TSampleSummary::Bytes() const {
    if (!m_Parts) return 0;
    return sizeof(TParts) + m_Parts->Pyramid.Bytes() +
           m_Parts->Runs.capacity() * sizeof(TColumnRun) +
           m_Parts->Samples.capacity() * sizeof(TRunSamples);
}

TSampleSummary::TParts& TSampleSummary::PartsFor(const std::int16_t* values, int count) {
    if (!m_Parts || m_Parts->Pyramid.Count() != count) {
        m_Parts = std::make_unique<TParts>();
        m_Parts->Pyramid.Build(values, count);
    }
    return *m_Parts;
}

TSampleExtremes TSampleSummary::Range(const std::int16_t* values, int count, int first, int last) {
    return PartsFor(values, count).Pyramid.Range(values, first, last);
}

void TSampleSummary::RunSamples(const std::int16_t* values, int count,
                                const std::vector<TColumnRun>& runs,
                                std::vector<TRunSamples>& out) {
    TParts& parts = PartsFor(values, count);
    if (parts.Runs != runs) {
        // The ends of the runs lie anywhere in a long block: their samples are fetched from
        // memory side by side first, instead of one after the other as each run is summed up.
        for (const TColumnRun& run : runs) {
            __builtin_prefetch(values + run.First);
            __builtin_prefetch(values + run.Last);
            parts.Pyramid.Prefetch(run.First, run.Last);
        }
        parts.Samples.resize(runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const TColumnRun& run = runs[r];
            const TSampleExtremes e = parts.Pyramid.Range(values, run.First, run.Last);
            parts.Samples[r] = {values[run.First], values[run.Last], e.Min, e.Max};
        }
        parts.Runs = runs;
    }
    out.assign(parts.Samples.begin(), parts.Samples.end());
}
