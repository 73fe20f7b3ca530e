// Blocks: copies, time and index conversion and the view transform.
#include "core/model/TBlock.h"
#include "core/base/Errors.h"

#include <gtest/gtest.h>

namespace {

// Builds blocks from a sample count, a duration and a sample function, then checks how TBlock
// copies itself, converts between time and index, and turns samples into pane rows. The
// conversions spread n samples over n - 1 gaps, so the helpers fix the spacing through the
// duration they set. Row checks pass a height and gain to GetCurve and compare the rows with
// hand-worked numbers: row 0 is the top, the middle is zero or the baseline, and results are
// clamped to 0..height.
TBlock MakeBlock(
    int n, int duration, std::function<std::int16_t(int)> sample = [](int) { return 0; }) {
    TBlock b;
    // The cast keeps 16 bits, so durations must stay within 0..65535. With 501 samples over 100 ms
    // the spacing is 100 / 500 = 0.2 ms.
    b.Duration = static_cast<std::uint16_t>(duration);
    for (int i = 0; i < n; ++i) b.Add(sample(i));
    return b;
}

// A block whose sample i lies at i ms and holds the given values from index 0.
TBlock RampBlock(std::vector<std::int16_t> values, int n = 257) {
    // There is one gap fewer than samples, hence n - 1 for a spacing of 1 ms. A single sample gets
    // a duration of 0, which the dvReal row checks can use but TimeOf could not.
    return MakeBlock(n, n - 1,
                     [&](int i) { return i < static_cast<int>(values.size()) ? values[i] : 0; });
}

} // namespace

TEST(TBlock, NewBlockIsEmpty) {
    TBlock b;
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Duration, 0);
    EXPECT_EQ(b.Scale, 0.0);
    EXPECT_TRUE(b.Comment.empty());
    EXPECT_FALSE(b.Selected);
}

TEST(TBlock, AssignCopiesEverythingAndReplacesSamples) {
    TBlock source = MakeBlock(501, 100, [](int i) { return static_cast<std::int16_t>(i - 250); });
    source.Time = 0.5;
    source.Scale = 10;
    source.Comment = "stim";
    source.Selected = true;
    source.Display = {5, 20};
    // The target starts with seven samples of its own, so a copy that appended instead of
    // replacing would show in the count.
    TBlock copy = MakeBlock(7, 3);
    copy.Assign(source);
    EXPECT_EQ(copy.Display, source.Display);
    EXPECT_EQ(copy.Count(), 501);
    EXPECT_EQ(copy.Get(500), 250);
    EXPECT_EQ(copy.Time, 0.5);
    EXPECT_EQ(copy.Duration, 100);
    EXPECT_EQ(copy.Scale, 10);
    EXPECT_EQ(copy.Comment, "stim");
    EXPECT_TRUE(copy.Selected);
    // Clearing the flag on the copy must not reach back into the source.
    copy.Selected = false;
    EXPECT_TRUE(source.Selected);
    // The capacity is the one a run of Add calls reaches.
    EXPECT_EQ(copy.Capacity(), 512);
}

TEST(TBlock, TimeAndIndex) {
    const TBlock b = MakeBlock(257, 256);
    EXPECT_DOUBLE_EQ(b.TimeOf(100), 100.0);
    // Halves go to the even index: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(b.IndexOf(2.5), 2);
    EXPECT_EQ(b.IndexOf(3.5), 4);
    // IndexOf clamps times outside the block to the first or last sample, whereas TimeOf throws on
    // an index outside it.
    EXPECT_EQ(b.IndexOf(-3), 0);
    EXPECT_EQ(b.IndexOf(300), 256);
    EXPECT_THROW(b.TimeOf(-1), EBlockError);
    EXPECT_THROW(b.TimeOf(257), EBlockError);
    for (int i = 0; i < 257; ++i) EXPECT_EQ(b.IndexOf(b.TimeOf(i)), i);

    const TBlock c = MakeBlock(501, 100);
    EXPECT_DOUBLE_EQ(c.TimeOf(250), 50.0);
    EXPECT_EQ(c.IndexOf(50), 250);
    // 100.4 / 0.2 is 502, past the end, so the last index 500 comes back.
    EXPECT_EQ(c.IndexOf(100.4), 500);
}

TEST(TBlock, DegenerateBlocks) {
    const TBlock zeroDuration = MakeBlock(501, 0);
    // A positive time over a zero duration ends at the last index, but 0 over 0 has no answer and
    // throws.
    EXPECT_EQ(zeroDuration.IndexOf(3), 500);
    try {
        zeroDuration.IndexOf(0);
        FAIL();
    } catch (const EDivisionByZero& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
    // One sample leaves no gap to divide by, so TimeOf(0) throws; IndexOf divides by the duration
    // instead and still gives 0.
    const TBlock one = MakeBlock(1, 100);
    EXPECT_THROW(one.TimeOf(0), EDivisionByZero);
    EXPECT_EQ(one.IndexOf(50), 0);

    const TBlock empty = MakeBlock(0, 100);
    EXPECT_EQ(empty.IndexOf(50), 0);
    TData curve;
    empty.GetCurve(dvReal, 1, {}, {}, 200, &curve);
    EXPECT_EQ(curve.Count(), 0);
    // The linearised view needs samples for its baseline, so an empty block throws here where
    // dvReal just gives an empty curve.
    EXPECT_THROW(empty.GetCurve(dvLine, 1, {}, {}, 200, &curve), EDataListError);
}

TEST(TBlock, ClampRound) {
    const TBlock b;
    // The arguments are low bound, high bound and value; a low bound above the high one throws.
    EXPECT_EQ(b.ClampRound(0, 200, 1.0e9), 200);
    EXPECT_EQ(b.ClampRound(0, 200, -1.0e9), 0);
    EXPECT_EQ(b.ClampRound(0, 200, 2.5), 2);
    EXPECT_EQ(b.ClampRound(-5, 5, -2.5), -2);
    EXPECT_THROW(b.ClampRound(5, 4, 0), EBlockError);
}

TEST(TBlock, GetCurveRealRows) {
    struct Case {
        std::int16_t sample;
        int row;
    };
    // At height 200, row = 100 - sample * 200 / 4096: 1024 gives 50, -20 gives 100.98 and so 101,
    // and 3000 is clamped to 0.
    const std::vector<Case> cases{{0, 100},     {2048, 0},  {-2048, 200}, {3000, 0},
                                  {-3000, 200}, {1024, 50}, {-20, 101}};
    std::vector<std::int16_t> values;
    for (auto c : cases) values.push_back(c.sample);
    const TBlock b = RampBlock(values, static_cast<int>(values.size()));
    TData curve;
    // Leftover values show that GetCurve replaces the curve's contents rather than adding to them.
    curve.AddValues({9, 9});
    b.GetCurve(dvReal, 1, {}, {}, 200, &curve);
    ASSERT_EQ(curve.Count(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(curve.Get(static_cast<int>(i)), cases[i].row) << i;
    EXPECT_THROW(b.GetCurve(dvReal, 1, {}, {}, 200, nullptr), EBlockError);
}

// A block of a 16-bit recording: the whole 16-bit range fills the pane at gain 1; the mouse
// readout's pane range follows.
TEST(TBlock, GetCurveRealRowsOfSixteenBitCounts) {
    struct Case {
        std::int16_t sample;
        int row;
    };
    // The divisor is now 65536: 2048 * 200 / 65536 = 6.25, and 100 - 6.25 = 93.75 rounds to 94.
    const std::vector<Case> cases{{0, 100}, {32767, 0}, {-32768, 200}, {16384, 50}, {2048, 94}};
    std::vector<std::int16_t> values;
    for (auto c : cases) values.push_back(c.sample);
    TBlock b = RampBlock(values, static_cast<int>(values.size()));
    b.DisplayCounts = kFullRangeCounts;
    b.Scale = 0.25;
    TData curve;
    b.GetCurve(dvReal, 1, {}, {}, 200, &curve);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(curve.Get(static_cast<int>(i)), cases[i].row) << i;
    EXPECT_DOUBLE_EQ(b.DisplayRange(), 4.0); // 65536 counts of 0.25 / 4096
    TBlock copy;
    copy.Assign(b);
    EXPECT_EQ(copy.DisplayCounts, kFullRangeCounts);
}

// The middle row of an odd height lies halfway between two rows: Height / 2 is a real division,
// and the halves go to the even row.
TEST(TBlock, GetCurveOfAnOddHeight) {
    struct Case {
        int height;
        std::int16_t sample;
        int row;
    };
    // In the last case 0.5 + 1 = 1.5 rounds to 2 and is clamped to the height, 1.
    const std::vector<Case> cases{
        {199, 0, 100},                // 99.5 -> 100 (an integer division would give 99)
        {201, 0, 100},                // 100.5 -> 100
        {201, -1, 101},               // 100.549 -> 101 (99 + ... would give 100)
        {199, 1, 99},                 // 99.451 -> 99
        {201, 2048, 0},               // 100.5 - 100.5
        {201, -2048, 201}, {3, 0, 2}, // 1.5 -> 2
        {1, 0, 0},                    // 0.5 -> 0
        {1, -4096, 1},
    };
    for (const Case& c : cases) {
        const TBlock b = RampBlock({c.sample}, 1);
        TData curve;
        b.GetCurve(dvReal, 1, {}, {}, c.height, &curve);
        ASSERT_EQ(curve.Count(), 1);
        EXPECT_EQ(curve.Get(0), c.row) << c.height << " " << c.sample;
    }
    // The linearised view centres the baseline the same way.
    const TBlock flat = MakeBlock(11, 10, [](int) { return std::int16_t{700}; });
    TData curve;
    // Each sample equals the baseline of 700, so only the middle, 99.5, is left to round.
    flat.GetCurve(dvLine, 1, MakeFrameSpan(0, 10), {}, 199, &curve);
    for (int i = 0; i < curve.Count(); ++i) EXPECT_EQ(curve.Get(i), 100) << i;
}

TEST(TBlock, GetCurveLinearisedAndNormalised) {
    // Baseline 100 over samples 0..9, a peak of 1100 at sample 20 and a trough of -900 at 30.
    const TBlock b = MakeBlock(101, 100, [](int i) {
        return static_cast<std::int16_t>(i < 10 ? 100 : i == 20 ? 1100 : i == 30 ? -900 : 100);
    });
    // The second window holds both the peak and the trough, each 1000 from the baseline, so dvNorP
    // and dvNorN scale by the same amount and give the same rows.
    const TFrameSpan base = MakeFrameSpan(0, 9), norm = MakeFrameSpan(15, 35);
    TData curve;
    b.GetCurve(dvLine, 1, base, norm, 200, &curve);
    EXPECT_EQ(curve.Get(0), 100);
    EXPECT_EQ(curve.Get(20), 100 - 49); // 1000 * 200 / 4096 = 48.83 -> 49 up
    b.GetCurve(dvNorP, 1, base, norm, 200, &curve);
    EXPECT_EQ(curve.Get(0), 100);
    EXPECT_EQ(curve.Get(20), 10); // 0.45 * 200 above the middle
    EXPECT_EQ(curve.Get(30), 190);
    b.GetCurve(dvNorN, 1, base, norm, 200, &curve);
    EXPECT_EQ(curve.Get(30), 190);
    EXPECT_EQ(curve.Get(20), 10);
    // Gain 2 doubles the 90 rows to 180, and 100 - 180 = -80 is clamped to the top.
    b.GetCurve(dvNorP, 2, base, norm, 200, &curve);
    EXPECT_EQ(curve.Get(20), 0); // clamped
}

TEST(TBlock, GetCurveFlatWhenTheExtremeEqualsTheBaseline) {
    const TBlock flat =
        MakeBlock(101, 100, [](int i) { return static_cast<std::int16_t>(i < 50 ? 0 : -500); });
    TData curve;
    // The samples up to 20 are 0, like the baseline, so there is no height to scale by. The curve
    // then stays on the middle row throughout, even from sample 50 on, where the samples are -500.
    flat.GetCurve(dvNorP, 1, MakeFrameSpan(0, 10), MakeFrameSpan(0, 20), 200, &curve);
    for (int i = 0; i < curve.Count(); ++i) ASSERT_EQ(curve.Get(i), 100) << i;
    // A baseline window that runs backwards is not caught.
    EXPECT_THROW(flat.GetCurve(dvNorP, 1, MakeFrameSpan(10, 0), MakeFrameSpan(0, 20), 200, &curve),
                 EBlockError);
}
