// Export to plot: the series, captions and result texts of the overlay and frames plots.
#include "core/export/PlotExport.h"
#include "core/export/ExportPreparation.h"
#include "support/ExportFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::vector<double> Items(const TPlotData& data) {
    return std::vector<double>(data.Values().begin(), data.Values().end());
}

TViewSettings Settings(TViewType view) {
    return {view, MakeFrameSpan(0, 2), MakeFrameSpan(4, 8)};
}

} // namespace

TEST(PlotBlocks, SeriesAndCaptions) {
    const TPlotExport real = PlotBlocks("3-4,7", Settings(dvReal), SmallBlocks());
    EXPECT_EQ(real.Caption, "3-4,7 real blocks");
    EXPECT_EQ(real.ResultText, "Overlay 3-4,7 real blocks");
    ASSERT_EQ(real.Data.size(), 4u);
    EXPECT_EQ(Items(real.Data[0]), (std::vector<double>{1.6, 3.2, 4.8, 6.4, 8.0}));
    EXPECT_EQ(Items(real.Data[1])[3], 10.0);
    EXPECT_DOUBLE_EQ(Items(real.Data[1])[1], 410 * 10 / 4096.0);

    const TPlotExport line = PlotBlocks("1-3,5", Settings(dvLine), SmallBlocks());
    EXPECT_EQ(line.ResultText, "Overlay 1-3,5 linearised blocks");
    EXPECT_DOUBLE_EQ(Items(line.Data[1])[0], -205 * 10 / 4096.0);

    EXPECT_EQ(PlotBlocks("1-12", Settings(dvNorP), SmallBlocks()).Caption,
              "1-12 normalised+ blocks");
}

TEST(PlotBlocks, NormalisedNegativeIsLimited) {
    // Baseline 0 (samples 0 and 1), minimum -100 in the normalisation window (samples 2 .. 4).
    TExpoList list;
    list.push_back(MakeExpoBlock({200, -200, -100, 0, 50}, 8, 10, 0, "", 1));
    list.push_back(MakeExpoBlock({300, -300, -100, -50, 0}, 8, 10, 0, "", 2));
    const TPlotExport plot = PlotBlocks("1-2", Settings(dvNorN), list);
    EXPECT_EQ(plot.Caption, "1-2 normalised- blocks");
    EXPECT_EQ(Items(plot.Data[1]), (std::vector<double>{2, -2, -1, 0, 0.5}));
    EXPECT_EQ(Items(plot.Data[2]), (std::vector<double>{2, -2, -1, -0.5, 0}));
}

TEST(PlotBlocks, FailuresNameTheBlock) {
    TExpoList list = SmallBlocks();
    list[2].Scale = 0;
    try {
        PlotBlocks("x", Settings(dvReal), list);
        ADD_FAILURE();
    } catch (const EExportError& e) {
        EXPECT_STREQ(e.what(), "block 7: Floating point division by zero");
    }
    list = SmallBlocks();
    list[0] = MakeExpoBlock({5, 5, 5, 5, 5}, 8, 1, 0, "", 3);
    EXPECT_THROW(PlotBlocks("x", Settings(dvNorP), list), EExportError);
    EXPECT_THROW(PlotBlocks("x", Settings(dvReal), TExpoList{}), EExportError);
}

TEST(PlotBlocks, LongCaptionIsCut) {
    const std::string selection(300, '1');
    const TPlotExport plot = PlotBlocks(selection, Settings(dvReal), SmallBlocks());
    EXPECT_EQ(plot.Caption, selection.substr(0, 255));
    EXPECT_EQ(plot.ResultText, "Overlay " + selection.substr(0, 247));
}

TEST(PlotFrames, OneCurvePerEnabledFrame) {
    TExportOptions options;
    options.ExportBlockTime = 1; // s: the text export's choice, which the plot does not follow
    const TPlotExport plot = PlotFrames("1-2", FrameFixture(), FrameBlocks(), options);
    EXPECT_EQ(plot.Caption, "4 frames from 1-2 blocks");
    EXPECT_EQ(plot.ResultText, "Overlay 4 frames from 1-2 blocks");
    ASSERT_EQ(plot.Data.size(), 5u);
    // 10:00:00 and 10:01:30: s from the first block's start.
    EXPECT_EQ(Items(plot.Data[0]), (std::vector<double>{0, 90}));
    EXPECT_EQ(Items(plot.Data[1]), (std::vector<double>{500, -200}));
    EXPECT_EQ(Items(plot.Data[2]), (std::vector<double>{6.0 / 11 * 10, 8.0 / 11 * 10}));
    EXPECT_EQ(Items(plot.Data[4]), (std::vector<double>{-1450, -300}));

    options.ExportNegate = true;
    options.ExportBlockTime = 5; // NONE
    const TPlotExport negated = PlotFrames("1-2", FrameFixture(), FrameBlocks(), options);
    EXPECT_EQ(Items(negated.Data[0]), Items(plot.Data[0]));
    EXPECT_EQ(Items(negated.Data[1]), (std::vector<double>{-500, 200}));
    EXPECT_EQ(Items(negated.Data[2]), Items(plot.Data[2])); // latencies are not mirrored

    const TPlotExport numbers =
        PlotFrames("1-2", FrameFixture(), FrameBlocks(), options, {TPlotAxis::Number});
    EXPECT_EQ(Items(numbers.Data[0]), (std::vector<double>{1, 2}));
    EXPECT_EQ(numbers.Caption, "4 frames from 1-2 blocks against number");
}

// The x of a block is its exact start: sweeps within one second of each other stand apart, on
// the date and time when every block has one, else on the starts in their recordings.
TEST(PlotFrames, AgainstTheExactStartsOfTheBlocks) {
    const double ms = 1.0 / 86400000;
    TExpoList list = FrameBlocks();
    list.push_back(list[0]);
    list.push_back(list[1]);
    list[0].Time = DayTime(10, 0, 0) + 250 * ms;
    list[1].Time = DayTime(10, 0, 0) + 750 * ms;
    list[2].Time = DayTime(10, 0, 1) + 100 * ms;
    list[3].Time = DayTime(9, 59, 59); // before the first: a negative start
    const TPlotExport plot = PlotFrames("1-4", FrameFixture(), list, {});
    ASSERT_EQ(plot.Data[0].Count(), 4);
    const double expected[] = {0, 0.5, 0.85, -1.25};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plot.Data[0].Get(i), expected[i]) << i;
    // Across midnight the date goes on.
    list[1].Time = DayTime(23, 59, 59) + 500 * ms;
    list[2].Time = DayTime(23, 59, 59) + 500 * ms + 1; // the next day
    const TPlotExport days = PlotFrames("1-4", FrameFixture(), list, {});
    EXPECT_EQ(days.Data[0].Get(2) - days.Data[0].Get(1), 86400);

    // Without a date: the starts in the recording.
    for (TExpoBlock& b : list) b.Time = std::numeric_limits<double>::quiet_NaN();
    const double starts[] = {1000, 1333.25, 2000, 500};
    for (int i = 0; i < 4; ++i) list[i].StartMs = starts[i];
    const TPlotExport undated = PlotFrames("1-4", FrameFixture(), list, {});
    EXPECT_EQ(Items(undated.Data[0]), (std::vector<double>{0, 0.33325, 1, -0.5}));
    // A block with neither cannot be placed: the error names it.
    list[2].StartMs = std::numeric_limits<double>::quiet_NaN();
    list[2].NumberInBox = 9;
    try {
        PlotFrames("1-4", FrameFixture(), list, {});
        ADD_FAILURE();
    } catch (const EExportError& e) {
        EXPECT_STREQ(e.what(),
                     "block 9 has no start time to plot against: plot against the number");
    }
    EXPECT_NO_THROW(PlotFrames("1-4", FrameFixture(), list, {}, {TPlotAxis::Number}));
}

// Against a frame: its values are the x values, as the curves' values are found, and it is not a
// curve of its own; an I-V plot is the peak of one frame against the mean of another.
TEST(PlotFrames, AgainstAFrame) {
    TFrameSet set = FrameFixture();
    TExportOptions options;
    options.ExportNegate = true;
    const TPlotAgainst mean{TPlotAxis::Frame, 2};
    const TPlotExport plot = PlotFrames("1-2", set, FrameBlocks(), options, mean);
    EXPECT_EQ(plot.Caption, "3 frames from 1-2 blocks against frame 2");
    ASSERT_EQ(plot.Data.size(), 4u);
    EXPECT_EQ(Items(plot.Data[0]), (std::vector<double>{-500, 200})); // negated as its curve was
    EXPECT_EQ(Items(plot.Data[1]), (std::vector<double>{6.0 / 11 * 10, 8.0 / 11 * 10}));
    EXPECT_EQ(Items(plot.Data[3]), (std::vector<double>{1450, 300}));
    EXPECT_EQ(FramesPlotCurves(set, mean), (std::vector<int>{3, 5, 6}));

    // A frame that is off can be the x axis too.
    const TPlotExport off = PlotFrames("1-2", set, FrameBlocks(), {}, {TPlotAxis::Frame, 4});
    EXPECT_EQ(off.Caption, "4 frames from 1-2 blocks against frame 4");
    EXPECT_EQ(off.Data.size(), 5u);
    // A value that cannot be found leaves its point out of every curve: NaN x.
    set.Frame(4).Kind = 7; // Rise 10-90 over a window that does not hold the rise of block 1
    set.Frame(4).Span = MakeFrameSpan(6, 8);
    const TPlotExport gap = PlotFrames("1-2", set, FrameBlocks(), {}, {TPlotAxis::Frame, 4});
    EXPECT_TRUE(std::isnan(gap.Data[0].Get(0)));

    try {
        PlotFrames("1-2", set, FrameBlocks(), {}, {TPlotAxis::Frame, 7});
        ADD_FAILURE();
    } catch (const EExportError& e) {
        EXPECT_STREQ(e.what(), "There is no frame 7 to plot against: the frames are 0 to 6");
    }
}

// The units at the axes and the names of the legend.
TEST(PlotFrames, LabelsOfTheAxesAndCurves) {
    const TFramesPlotLabels time = FramesPlotLabels(FrameFixture(), "pA");
    EXPECT_EQ(time.XUnit, "s");
    EXPECT_EQ(time.YUnit, "pA, ms");
    EXPECT_EQ(time.Names, (std::vector<std::string>{"2 Mean (pA)", "3 MinLatency (ms)",
                                                    "5 Minimum (pA)", "6 MinInMax (pA)"}));
    EXPECT_EQ(FramesPlotLabels(FrameFixture(), "pA", {TPlotAxis::Number}).XUnit, "");
    // Against the latency of frame 3: x in ms, the curves all in pA.
    const TFramesPlotLabels latency = FramesPlotLabels(FrameFixture(), "pA", {TPlotAxis::Frame, 3});
    EXPECT_EQ(latency.XUnit, "ms");
    EXPECT_EQ(latency.YUnit, "pA");
    EXPECT_EQ(latency.Names.size(), 3u);
    const TFramesPlotLabels kinetics = FramesPlotLabels(KineticsFixture(), "");
    EXPECT_EQ(kinetics.Names[0], "2 Peak");
    EXPECT_EQ(kinetics.Names[2], "4 Rise 10-90 (ms)");
    // A type name of the set's own stands for its kind.
    TFrameSet named = FrameFixture();
    named.SetFrameTypes({"EPSC", "Maximum"});
    EXPECT_EQ(FramesPlotLabels(named, "mV").Names[0], "2 EPSC (mV)");
}

// More blocks than the old 10920-real limit of a series (which failed with "RData index out of
// bounds"): every block gets its point.
TEST(PlotFrames, PlotsMoreBlocksThanTheOldSeriesLimit) {
    TExpoList list;
    for (int i = 0; i < 20000; ++i)
        list.push_back(MakeExpoBlock({0, static_cast<std::int16_t>(i % 100), 0, 0, 0}, 8, 4096, 0,
                                     "", i + 1));
    const TPlotExport plot = PlotFrames("all", FrameFixture(), list, {}, {TPlotAxis::Number});
    ASSERT_GE(plot.Data.size(), 2u);
    ASSERT_EQ(plot.Data[0].Count(), 20000);
    EXPECT_EQ(plot.Data[0].Get(19999), 20000);
    EXPECT_EQ(plot.Data[1].Count(), 20000);
}

TEST(PlotFrames, MeterAndNoEnabledFrame) {
    TFrameSet set = FrameFixture();
    std::vector<std::int64_t> steps;
    std::string begun;
    TExportMeter meter;
    meter.Begin = [&](const std::string& caption, std::int64_t total) {
        begun = caption + " " + std::to_string(total);
    };
    meter.Step = [&](std::int64_t done) { steps.push_back(done); };
    PlotFrames("1-2", set, FrameBlocks(), {}, {}, meter);
    EXPECT_EQ(begun, "EXPORTING 6");
    EXPECT_EQ(steps, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));

    for (int k = 2; k < set.Count(); ++k) set.Frame(k).Enabled = false;
    const TPlotExport plot = PlotFrames("1-2", set, FrameBlocks(), {});
    EXPECT_EQ(plot.Caption, "0 frames from 1-2 blocks");
    EXPECT_EQ(plot.Data.size(), 1u);
}
