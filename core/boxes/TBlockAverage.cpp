// TBlockAverage: the sums of the blocks and the mean and standard deviation they give.
#include "core/boxes/TBlockAverage.h"

#include "core/boxes/ResultBlocks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Accumulates, for each sample position, how far later blocks lie from the first one, and turns
// those sums into a mean or a deviation on request. Add converts raw counts with each block's own
// Scale and Offset, so the sums compare physical values. The first block becomes the base and
// fixes the size of every vector. Average and Deviation only read the sums, so more blocks can be
// added after either.
void TBlockAverage::Add(const TBlock& block, std::int64_t position) {
    const int n = block.Count();
    const std::int16_t* samples = block.Items();
    // The same arithmetic as PhysicalValue: count / 4096 x Scale + Offset, where / 4096 is exact.
    const double perCount = block.Scale / 4096.0;
    const double offset = block.Offset;
    if (m_Count == 0) {
        m_First.Time = block.Time;
        m_First.StartMs = block.StartMs;
        m_First.Duration = block.Duration;
        m_First.Channel = block.Channel;
        m_First.SetCount(n); // zeros: only the size is compared
        m_Base.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            m_Base[static_cast<std::size_t>(i)] = samples[i] * perCount + offset;
        m_Sum.assign(static_cast<std::size_t>(n), 0.0);
        if (m_WithDeviation) m_Sum2.assign(static_cast<std::size_t>(n), 0.0);
        m_Count = 1;
        return;
    }
    // This comes before any sum changes, so a throw leaves the state intact, and the loops below
    // rely on its equal sample count to stay inside the vectors.
    CheckLikeFirst(m_First, block, position);
    const double* base = m_Base.data();
    double* sum = m_Sum.data();
    if (m_WithDeviation) {
        double* sum2 = m_Sum2.data();
        for (int i = 0; i < n; ++i) {
            const double d = samples[i] * perCount + offset - base[i];
            sum[i] += d;
            sum2[i] += d * d;
        }
    } else {
        for (int i = 0; i < n; ++i) sum[i] += samples[i] * perCount + offset - base[i];
    }
    ++m_Count;
}

TBlock TBlockAverage::ResultShell(std::string comment) const {
    // Average and Deviation both pass through here before they divide by the count.
    if (m_Count == 0) throw EArithmeticError(kNoBlocksText);
    TBlock result;
    result.Time = m_First.Time;
    result.StartMs = m_First.StartMs;
    result.Duration = m_First.Duration;
    result.Channel = m_First.Channel;
    result.Comment = std::move(comment);
    return result;
}

TBlock TBlockAverage::Average() const {
    TBlock result = ResultShell(AverageComment(m_Count));
    std::vector<double> values(m_Base.size());
    const double n = static_cast<double>(m_Count);
    // Values 10, 12 and 17 give base 10 and sum 0 + 2 + 7 = 9, so the mean is 10 + 9 / 3 = 13.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = m_Base[i] + m_Sum[i] / n;
    StoreValues(result, values);
    return result;
}

TBlock TBlockAverage::Deviation() const {
    // Without the flag m_Sum2 stays empty, and the loop below would index past its end.
    if (!m_WithDeviation) throw std::logic_error("TBlockAverage: the deviation was not summed");
    TBlock result = ResultShell(DeviationComment(m_Count));
    std::vector<double> values(m_Base.size(), 0.0);
    // One block would make the divisor n - 1 zero, so its values stay at the zeros set above.
    if (m_Count > 1) {
        const double n = static_cast<double>(m_Count);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Rounding can leave a tiny negative variance where all values are equal.
            const double variance = (m_Sum2[i] - m_Sum[i] * m_Sum[i] / n) / (n - 1);
            // For 10, 12 and 17 the squares sum to 53, so the variance is (53 - 81 / 3) / 2 = 13
            // and the result about 3.61.
            values[i] = std::sqrt(std::max(variance, 0.0));
        }
    }
    StoreValues(result, values);
    return result;
}
