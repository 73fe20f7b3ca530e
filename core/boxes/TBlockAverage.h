// TBlockAverage: the running sample-by-sample mean and standard deviation of blocks.
#pragma once

#include "core/model/TBlock.h"

#include <cstdint>
#include <vector>

// Takes blocks one at a time, so that a caller that reads them one by one (the batch tool) and
// one that holds a box (the program) get the same numbers. The first block fixes the size; each
// later one must have its Duration, sample count and unit (CheckLikeFirst). Sums run in double
// over the physical values less those of the first block, which keeps the deviation exact for
// values that sit far from zero; the average of identical blocks is exactly their values.
class TBlockAverage {
public:
    // withDeviation: also sum the squares for Deviation().
    explicit TBlockAverage(bool withDeviation = false) : m_WithDeviation(withDeviation) {}

    // Adds block, found at 1-based position in its box. Throws EArithmeticError (nothing added)
    // for a block that differs from the first.
    void Add(const TBlock& block, std::int64_t position);

    // The number of blocks added.
    std::int64_t Count() const { return m_Count; }

    // The mean of the blocks added: comment "avg of N", time, duration and channel of the first
    // block. Throws EArithmeticError kNoBlocksText when none was added.
    TBlock Average() const;
    // The standard deviation (n - 1 in the divisor; zero for a single block), comment "sd of N".
    // Only with withDeviation; throws std::logic_error otherwise.
    TBlock Deviation() const;

private:
    // A result block with the first block's fields and comment, values not yet stored.
    TBlock ResultShell(std::string comment) const;

    bool m_WithDeviation;
    std::int64_t m_Count = 0;
    TBlock m_First;             // the first block's fields (its samples are not kept)
    std::vector<double> m_Base; // the first block's physical values
    std::vector<double> m_Sum;  // sum of (value - base), per sample
    std::vector<double> m_Sum2; // sum of (value - base)^2, per sample, withDeviation only
};
