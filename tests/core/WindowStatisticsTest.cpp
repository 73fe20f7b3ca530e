// The window statistics of a block in raw counts: the mean, the first extremes, MinInMax, and the
// faults of degenerate blocks.
#include "core/measure/WindowStatistics.h"

#include "core/base/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TBlock MakeBlock(
    int n, int duration, std::function<std::int16_t(int)> sample = [](int) { return 0; }) {
    TBlock b;
    b.Duration = static_cast<std::uint16_t>(duration);
    for (int i = 0; i < n; ++i) b.Add(sample(i));
    return b;
}

// A block whose sample i lies at i ms and holds the given values from index 0.
TBlock RampBlock(std::vector<std::int16_t> values, int n = 257) {
    return MakeBlock(n, n - 1,
                     [&](int i) { return i < static_cast<int>(values.size()) ? values[i] : 0; });
}

} // namespace

TEST(WindowStatistics, DegenerateBlocks) {
    const TBlock one = MakeBlock(1, 100);
    EXPECT_THROW(MinInMax(one, MakeFrameSpan(0, 100)), EDivisionByZero);
    const TBlock empty = MakeBlock(0, 100);
    EXPECT_THROW(Mean(empty, MakeFrameSpan(0, 10)), EDataListError);
    EXPECT_THROW(MaxValue(empty, MakeFrameSpan(0, 10)), EDataListError);
}

TEST(WindowStatistics, MeanAndFirstExtremes) {
    const TBlock b = RampBlock({5, 9, 9, 2, 7});
    EXPECT_EQ(IndexOfMax(b, MakeFrameSpan(0, 3)), 1);
    EXPECT_DOUBLE_EQ(MaxValue(b, MakeFrameSpan(0, 3)), 9);
    EXPECT_DOUBLE_EQ(Mean(b, MakeFrameSpan(0, 3)), (5 + 9 + 9 + 2) / 4.0);
    EXPECT_DOUBLE_EQ(Mean(b, MakeFrameSpan(1.2, 1.4)), 9); // both ends on one sample
    EXPECT_THROW(Mean(b, MakeFrameSpan(10, 5)), EBlockError);
    EXPECT_EQ(IndexOfMax(b, MakeFrameSpan(10, 5)), 10); // not tested: the start wins
    EXPECT_EQ(NoMeasure(b, MakeFrameSpan(10, 5)), 0.0);

    const TBlock m = RampBlock({3, 1, 1});
    EXPECT_EQ(IndexOfMin(m, MakeFrameSpan(0, 2)), 1);
    EXPECT_DOUBLE_EQ(MinValue(m, MakeFrameSpan(0, 2)), 1);
}

TEST(WindowStatistics, MinInMax) {
    const TBlock b = RampBlock({5, 10, 2, 6, 4});
    EXPECT_DOUBLE_EQ(MinInMax(b, MakeFrameSpan(0, 4)), -6);
    // The minimum is the window's first sample: the left half is that sample alone.
    const TBlock edge = RampBlock({1, 8, 5});
    EXPECT_DOUBLE_EQ(MinInMax(edge, MakeFrameSpan(0, 2)), (1 - 8) / 2.0);
}

TEST(WindowStatistics, MeanUsesA32BitSumOverManySamples) {
    const TBlock b = MakeBlock(501, 500, [](int) { return std::int16_t{32767}; });
    EXPECT_DOUBLE_EQ(Mean(b, MakeFrameSpan(0, 500)), 32767);
}
