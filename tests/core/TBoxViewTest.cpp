// The physical scale a box's panes share, the rows it gives blocks of other steps, the fit of a
// box's gains and offset to its blocks, the scale of results and the geometric gain steps.
#include "core/boxes/TBoxView.h"
#include "core/boxes/BlockArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::shared_ptr<const TChannelInfo> Channel() {
    return std::make_shared<TChannelInfo>(TChannelInfo{0, "IN 0", "mV", 10000});
}

// A block of a 16-bit recording: counts of step scale / 4096, a raw 0 standing for offset.
std::unique_ptr<TBlock> Recorded(const std::function<std::int16_t(int)>& sample, double scale,
                                 double offset = 0, int n = 1001, double duration = 100) {
    auto b = std::make_unique<TBlock>();
    b->Duration = duration;
    b->Scale = scale;
    b->Offset = offset;
    b->DisplayCounts = kFullRangeCounts;
    b->Channel = Channel();
    for (int i = 0; i < n; ++i) b->Add(sample(i));
    return b;
}

// A block of an Oskan file: no channel, raw counts spanning 4096.
std::unique_ptr<TBlock> Oskan(const std::function<std::int16_t(int)>& sample, double scale = 10) {
    auto b = std::make_unique<TBlock>();
    b->Duration = 100;
    b->Scale = scale;
    for (int i = 0; i < 501; ++i) b->Add(sample(i));
    return b;
}

// A digitizer of +-1000 mV over 16 bits: 2000 / 65536 mV per count.
constexpr double kStep = 2000.0 / 65536;
constexpr double kMillivolts = kStep * 4096; // the Scale of such a block

std::int16_t Count(double mV) {
    return static_cast<std::int16_t>(std::lround(mV / kStep));
}

// A membrane potential of -71 mV with a spike to +30 mV every 200 samples, from 10 ms on.
std::int16_t RestingWithSpikes(int i) {
    return Count(i >= 100 && i % 200 == 150 ? 30.0 : -71.0);
}

constexpr TFrameSpan kBase{1, 9};

int Row(const TBlock& b, std::int16_t sample, TViewType view, double gain,
        const TDisplayScale& scale, int height = 100) {
    return b.CurveTransform(view, gain, kBase, {12, 45}, height, scale).Row(sample);
}

} // namespace

TEST(BoxView, TheBoxScaleHoldsTheRangeOfEveryBlock) {
    const auto flat = [](int) -> std::int16_t { return 0; };
    struct TCase {
        const char* Name;
        std::function<TBlockList()> Blocks;
        TDisplayScale Scale;
    };
    const TCase cases[] = {
        {"one channel: its range, exactly",
         [&] {
             TBlockList l;
             l.push_back(Recorded(flat, kMillivolts, -5));
             l.push_back(Recorded(flat, kMillivolts, -5));
             return l;
         },
         {-5, 2000}},
        {"ranges apart: the one that holds both",
         [&] {
             TBlockList l;
             l.push_back(Recorded(flat, 10.0 / 16)); // -5 .. 5
             l.push_back(Recorded(flat, 10.0 / 16, 20));
             return l;
         },
         {10, 30}},
        {"a range of results replaces the digitizer's",
         [&] {
             TBlockList l;
             l.push_back(Recorded(flat, kMillivolts));
             l.back()->Display = {3, 4};
             return l;
         },
         {3, 4}},
        {"a channel of negative step spans its range all the same",
         [&] {
             TBlockList l;
             l.push_back(Recorded(flat, -12.5));
             return l;
         },
         {0, 200}},
        {"Oskan blocks take no part",
         [&] {
             TBlockList l;
             l.push_back(Oskan(flat, 1000));
             l.push_back(Recorded(flat, 10.0 / 16, 20));
             return l;
         },
         {20, 10}},
        {"Oskan blocks alone: no span",
         [&] {
             TBlockList l;
             l.push_back(Oskan(flat));
             return l;
         },
         {}},
        {"no blocks", [] { return TBlockList{}; }, {}},
    };
    for (const TCase& c : cases) {
        const TDisplayScale s = BoxDisplayScale(c.Blocks());
        EXPECT_EQ(s, c.Scale) << c.Name;
        EXPECT_EQ(s.Physical(), c.Scale.Span > 0) << c.Name;
    }
}

// Blocks of other steps and offsets against one scale: equal values on equal rows, in the real
// view about the scale's center and in the linearised view about each block's baseline.
TEST(BoxView, EqualValuesOfBlocksOfOtherStepsLandOnEqualRows) {
    // a: 1 unit per count; b: 2 units per count and 10 for a raw 0.
    const auto a =
        Recorded([](int i) { return static_cast<std::int16_t>(i < 100 ? 0 : 50); }, 4096, 0);
    const auto b =
        Recorded([](int i) { return static_cast<std::int16_t>(i < 100 ? -5 : 20); }, 8192, 10);
    const TDisplayScale scale{0, 200};
    // 50 units: 50 - 50 x 100 / 200 = 25 in both; the center 0 on the middle row.
    EXPECT_EQ(Row(*a, 50, dvReal, 1, scale), 25);
    EXPECT_EQ(Row(*b, 20, dvReal, 1, scale), 25);
    EXPECT_EQ(Row(*b, -5, dvReal, 1, scale), 50);
    // Gain 2 about a center of 50: 50 units on the middle row, 0 units 50 rows below it.
    EXPECT_EQ(Row(*a, 50, dvReal, 2, {50, 200}), 50);
    EXPECT_EQ(Row(*b, -5, dvReal, 2, {50, 200}), 100);
    // Linearised: both baselines (0 units) on the middle row, 50 units above them 25 rows up.
    EXPECT_EQ(Row(*a, 0, dvLine, 1, scale), 50);
    EXPECT_EQ(Row(*a, 50, dvLine, 1, scale), 25);
    EXPECT_EQ(Row(*b, 20, dvLine, 1, scale), 25);
    // A channel of negative step: its counts fall as its values rise, and its curve stays upright.
    const auto inverted = Recorded([](int) -> std::int16_t { return 0; }, -4096, 0);
    EXPECT_EQ(Row(*inverted, -50, dvReal, 1, scale), 25);
    // A block of step 0 is its offset throughout.
    auto constant = Recorded([](int) -> std::int16_t { return 123; }, 0, 50);
    EXPECT_EQ(Row(*constant, 123, dvReal, 1, scale), 25);

    // Oskan blocks, the normalised views and a scale without a span keep the rows of raw counts.
    const auto oskan = Oskan([](int i) { return static_cast<std::int16_t>(i - 250); });
    const auto rows = [](const TData& curve) {
        return std::vector<std::int16_t>(curve.Values().begin(), curve.Values().end());
    };
    TData raw, shared;
    for (const TViewType view : {dvReal, dvLine, dvNorP, dvNorN}) {
        oskan->GetCurve(view, 1.5, kBase, {12, 45}, 69, &raw);
        oskan->GetCurve(view, 1.5, kBase, {12, 45}, 69, scale, &shared);
        EXPECT_EQ(rows(raw), rows(shared)) << int{view};
        a->GetCurve(view, 1.5, kBase, {12, 45}, 69, &raw);
        a->GetCurve(view, 1.5, kBase, {12, 45}, 69, {}, &shared);
        EXPECT_EQ(rows(raw), rows(shared)) << int{view};
    }
}

// A -71 mV trace with spikes to +30 mV fills one pixel row of a pane spanning +-1000 mV; fitted,
// it fills the pane between its margins, and so does its departure from the baseline.
TEST(BoxView, ARecordingOpensFittedAndAnOskanBoxAtGainOne) {
    TBlockList box;
    box.push_back(Recorded(RestingWithSpikes, kMillivolts));
    box.push_back(Recorded(RestingWithSpikes, kMillivolts));
    const TDisplayScale scale = BoxDisplayScale(box);
    ASSERT_EQ(scale, (TDisplayScale{0, 2000}));
    const TBlock& b = *box[0];
    EXPECT_EQ(Row(b, Count(-71), dvReal, 1, scale), 54);
    EXPECT_EQ(Row(b, Count(30), dvReal, 1, scale), 49);

    TBoxView view;
    view.NormGain = 3;
    FitNewBoxView(view, box, kBase);
    EXPECT_TRUE(view.Fitted);
    // 0.9 x 2000 / 101 = 17.8, two digits down; the middle at -20.5 mV.
    EXPECT_DOUBLE_EQ(view.RealGain, 17);
    EXPECT_NEAR(view.Offset, -20.5, kStep);
    const TDisplayScale shown = view.Shown(scale);
    const int top = Row(b, Count(30), dvReal, view.RealGain, shown);
    const int bottom = Row(b, Count(-71), dvReal, view.RealGain, shown);
    EXPECT_GE(top, 5);
    EXPECT_LE(bottom, 95);
    EXPECT_GE(bottom - top, 80);
    // Linearised: the spike 101 mV above the baseline at 0.45 of the height: 0.45 x 2000 / 101.
    EXPECT_DOUBLE_EQ(view.LineGain, 8.9);
    EXPECT_EQ(Row(b, Count(-71), dvLine, view.LineGain, shown), 50);
    EXPECT_EQ(Row(b, Count(30), dvLine, view.LineGain, shown), 5);
    EXPECT_EQ(view.NormGain, 1);

    // Oskan boxes keep gain 1 and offset 0; an explicit fit fits their raw counts about 0.
    TBlockList oskan;
    oskan.push_back(Oskan([](int i) { return static_cast<std::int16_t>(i == 300 ? 1024 : 0); }));
    TBoxView kept;
    FitNewBoxView(kept, oskan, kBase);
    EXPECT_EQ(kept, (TBoxView{dvReal, 1, 0, 1, 1, true}));
    FitView(kept, dvReal, oskan, kBase);
    EXPECT_DOUBLE_EQ(kept.RealGain, 1.8); // 1024 counts at 0.45 of the height
    EXPECT_EQ(kept.Offset, 0);

    // A box without blocks is fitted when it gets some.
    TBoxView empty;
    FitNewBoxView(empty, TBlockList{}, kBase);
    EXPECT_FALSE(empty.Fitted);
}

TEST(BoxView, FitsLeaveWhatTheyCannotMeasure) {
    // Values that do not vary: centred, the gain as it was.
    TBlockList flat;
    flat.push_back(Recorded([](int) { return Count(-60); }, kMillivolts));
    TBoxView view{dvReal, 2.5, 0, 1.5, 1, false};
    FitView(view, dvReal, flat, kBase);
    EXPECT_EQ(view.RealGain, 2.5);
    EXPECT_NEAR(view.Offset, -60, kStep);
    FitView(view, dvLine, flat, kBase);
    EXPECT_EQ(view.LineGain, 1.5);
    // A baseline window that ends before it starts leaves the linearised gain.
    TBlockList spikes;
    spikes.push_back(Recorded(RestingWithSpikes, kMillivolts));
    FitView(view, dvLine, spikes, {9, 1});
    EXPECT_EQ(view.LineGain, 1.5);
    FitView(view, dvNorP, spikes, kBase);
    EXPECT_EQ(view.NormGain, 1);
}

// The results of one operation share one scale: an average and its deviation, or a zero result
// beside others, are drawn against the range of all of them; a box of them fits at gain 1.
TEST(BoxView, ResultsShareTheRangeOfAllOfThem) {
    TBlockList box;
    // Pulses of 10 and 30 mV above a baseline of -70 mV, each block at a step of its own.
    for (const double pulse : {10.0, 30.0}) {
        box.push_back(
            Recorded([pulse](int i) { return static_cast<std::int16_t>(i >= 500 ? 1000 : 0); },
                     pulse / 1000 * 4096, -70));
    }
    const TBlockList based = SubtractBaselines(box, kBase);
    ASSERT_EQ(based.size(), 2u);
    EXPECT_NE(based[0]->Scale, based[1]->Scale); // each stored at its own step
    EXPECT_EQ(based[0]->Display, based[1]->Display);
    const TDisplayScale scale = BoxDisplayScale(based);
    EXPECT_NEAR(scale.Center, 15, 1e-9);
    EXPECT_NEAR(scale.Span, 30 / kFitShare, 1e-9);
    // Pulse heights in rows in the ratio of their values.
    const int base0 = Row(*based[0], based[0]->Get(0), dvReal, 1, scale, 200);
    const int pulse0 = Row(*based[0], based[0]->Get(900), dvReal, 1, scale, 200);
    const int base1 = Row(*based[1], based[1]->Get(0), dvReal, 1, scale, 200);
    const int pulse1 = Row(*based[1], based[1]->Get(900), dvReal, 1, scale, 200);
    EXPECT_EQ(base0, base1);
    EXPECT_NEAR((base1 - pulse1) / static_cast<double>(base0 - pulse0), 3.0, 0.05);

    TBoxView view;
    FitNewBoxView(view, based, kBase);
    EXPECT_EQ(view.RealGain, 1);
    EXPECT_NEAR(view.Offset, 0, 1e-9);

    // The deviation of identical blocks is zero throughout: drawn on the average's scale, on its
    // zero row, not on a range of its own.
    TBlockList same;
    for (int i = 0; i < 3; ++i) same.push_back(Recorded(RestingWithSpikes, kMillivolts));
    const TBlockList avg = AverageBlocks(same, true);
    ASSERT_EQ(avg.size(), 2u);
    EXPECT_EQ(avg[0]->Display, avg[1]->Display);
    const TDisplayScale s = BoxDisplayScale(avg);
    const int zero = static_cast<int>(std::lround(100 - (0 - s.Center) * 200 / s.Span));
    EXPECT_NEAR(Row(*avg[1], avg[1]->Get(10), dvReal, 1, s, 200), zero, 1);
}

TEST(BoxView, GeometricGainStepsFollowTheScale) {
    struct TCase {
        double Gain;
        int Steps;
        double Result;
    };
    const TCase cases[] = {
        {1, 1, 1.5},    {1.5, 1, 2},        {2, 1, 3},      {3, 1, 5},        {5, 1, 7},
        {7, 1, 10},     {10, 1, 15},        {1, 6, 10},     {1, -1, 0.7},     {0.7, -1, 0.5},
        {0.5, -2, 0.2}, {0.15, -1, 0.1},    {18, 1, 20},    {18, -1, 15},     {2.5, 1, 3},
        {2.5, -1, 2},   {-2, 1, -3},        {-2, -1, -1.5}, {0, 1, 1},        {0, -1, 0},
        {1e6, 1, 1e6},  {0.001, -1, 0.001}, {3e6, -1, 1e6}, {1e-4, 1, 0.001}, {4, 0, 4},
    };
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(GeometricGainStep(c.Gain, c.Steps), c.Result)
            << c.Gain << " by " << c.Steps;
}

TEST(BoxView, EachViewKeepsItsGain) {
    TBoxView view;
    view.SetGainOf(dvReal, 2);
    view.SetGainOf(dvLine, 3);
    view.SetGainOf(dvNorN, 4);
    EXPECT_EQ(view.GainOf(dvReal), 2);
    EXPECT_EQ(view.GainOf(dvLine), 3);
    EXPECT_EQ(view.GainOf(dvNorP), 4); // the normalised views share theirs
    view.View = dvLine;
    EXPECT_EQ(view.Gain(), 3);
    view.Offset = -20;
    EXPECT_EQ(view.Shown({5, 100}), (TDisplayScale{-15, 100}));
}

TEST(BoxView, LongestDurationIsThePanesTime) {
    TBlockList box;
    EXPECT_EQ(LongestDuration(box), 0);
    box.push_back(Recorded([](int) -> std::int16_t { return 0; }, 1, 0, 11, 1000));
    box.push_back(Recorded([](int) -> std::int16_t { return 0; }, 1, 0, 5, 400));
    EXPECT_EQ(LongestDuration(box), 1000);
}
