// TEventTrace: the blocks of one gap-free trace and the values of any stretch of it.
#include "core/measure/events/TEventTrace.h"

#include <algorithm>
#include <cmath>

// Joins blocks that follow one another without a gap into one run of sample numbers and reads
// values back by those numbers. EventTraces asks Continues before each Add, because Add itself
// checks nothing. Add gives each part the count so far as its first sample, which keeps the parts
// sorted for the binary search in PartOf. Values starts at the part PartOf finds and walks on from
// there.
bool TEventTrace::Continues(const TBlock& block) const {
    if (block.Count() < 2) return false;
    if (m_Parts.empty()) return true;
    const TBlock& last = *m_Parts.back().Block;
    const double dt = block.SampleInterval();
    if (std::fabs(dt - m_Interval) > 1e-9 * m_Interval) return false;
    if (block.Channel != last.Channel) return false;
    if (!std::isfinite(block.StartMs) || !std::isfinite(last.StartMs)) return false;
    // Measured from the last block's own start, not the trace's, so small deviations in the start
    // times do not add up over many blocks.
    const double expected = last.StartMs + last.Count() * m_Interval;
    return std::fabs(block.StartMs - expected) <= 1e-3 * m_Interval;
}

void TEventTrace::Add(std::size_t index, const TBlock& block) {
    if (m_Parts.empty()) m_Interval = block.SampleInterval();
    m_Parts.push_back({&block, index, m_Count});
    m_Count += block.Count();
}

std::size_t TEventTrace::PartOf(std::int64_t sample) const {
    // Finds the first part that starts after sample; the one before it holds sample. With parts
    // starting at 0 and 100, sample 99 gives part 0 and sample 100 part 1.
    const auto at = std::upper_bound(m_Parts.begin(), m_Parts.end(), sample,
                                     [](std::int64_t s, const TPart& p) { return s < p.First; });
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(at - m_Parts.begin() - 1, 0));
}

void TEventTrace::Values(std::int64_t first, std::int64_t last, double* out) const {
    if (last <= first) return;
    if (m_Count == 0) {
        std::fill(out, out + (last - first), 0.0);
        return;
    }
    std::int64_t i = first;
    const double front = m_Parts.front().Block->PhysicalValue(0);
    for (; i < std::min<std::int64_t>(last, 0); ++i) *out++ = front;
    const std::int64_t inside = std::min(last, m_Count);
    // When the range has no sample inside the trace, the loop does not run and PartOf is not
    // asked.
    for (std::size_t p = i < inside ? PartOf(i) : m_Parts.size(); i < inside; ++p) {
        const TBlock& block = *m_Parts[p].Block;
        const std::int64_t end = std::min(inside, m_Parts[p].First + block.Count());
        const double factor = block.Scale / 4096.0;
        const double offset = block.Offset;
        const std::int16_t* raw = block.Items();
        for (std::int64_t k = i - m_Parts[p].First, stop = end - m_Parts[p].First; k < stop; ++k)
            *out++ = raw[k] * factor + offset;
        i = end;
    }
    // out has moved on with i, so only last - i values remain to be filled.
    if (i < last) {
        const TBlock& block = *m_Parts.back().Block;
        std::fill(out, out + (last - i), block.PhysicalValue(block.Count() - 1));
    }
}

std::vector<TEventTrace> EventTraces(std::span<const TBlock* const> blocks) {
    std::vector<TEventTrace> traces;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const TBlock& block = *blocks[i];
        if (block.Count() < 2) continue;
        if (traces.empty() || !traces.back().Continues(block)) traces.emplace_back();
        traces.back().Add(i, block);
    }
    return traces;
}
