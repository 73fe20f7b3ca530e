// TSampleSummary: the pyramid of a block's samples and the extremes of its last pixel columns.
#include "core/model/TSampleSummary.h"

std::size_t TSampleSummary::Bytes() const {
    if (!m_Parts) return 0;
    return sizeof(TParts) + m_Parts->Pyramid.Bytes() +
           m_Parts->Runs.capacity() * sizeof(TColumnRun) +
           m_Parts->Samples.capacity() * sizeof(TRunSamples);
}

TSampleSummary::TParts& TSampleSummary::PartsFor(const std::int16_t* values, int count) {
    // Samples elsewhere or of another count are other samples.
    if (!m_Parts || m_Parts->Values != values || m_Parts->Pyramid.Count() != count) {
        m_Parts = std::make_unique<TParts>();
        m_Parts->Values = values;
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
    if (parts.Runs == runs) {
        out.assign(parts.Samples.begin(), parts.Samples.end());
        return;
    }
    // The ends of the runs lie anywhere in a long block: their samples are fetched from memory
    // side by side first, instead of one after the other as each run is summed up.
    for (const TColumnRun& run : runs) {
        __builtin_prefetch(values + run.First);
        __builtin_prefetch(values + run.Last);
        parts.Pyramid.Prefetch(run.First, run.Last);
    }
    out.resize(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const TColumnRun& run = runs[r];
        const TSampleExtremes e = parts.Pyramid.Range(values, run.First, run.Last);
        out[r] = {values[run.First], values[run.Last], e.Min, e.Max};
    }
    // Kept only while it stays small beside the samples (a sixteenth of them), so that blocks of
    // few samples per pixel column, drawn wide, do not hold more for their columns than they
    // hold samples.
    const std::size_t kept = runs.size() * (sizeof(TColumnRun) + sizeof(TRunSamples));
    if (kept <= static_cast<std::size_t>(count) * sizeof(std::int16_t) / 16) {
        parts.Runs = runs;
        parts.Samples = out;
    } else {
        parts.Runs = std::vector<TColumnRun>();
        parts.Samples = std::vector<TRunSamples>();
    }
}
