// Export to plot: the series, captions and result texts of the overlay and frames plots.
#include "core/export/PlotExport.h"
#include "core/export/ExportPreparation.h"
#include "support/ExportFixtures.h"

#include <gtest/gtest.h>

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
    options.ExportBlockTime = 1; // s
    const TPlotExport plot = PlotFrames("1-2", FrameFixture(), FrameBlocks(), options);
    EXPECT_EQ(plot.Caption, "4 frames from 1-2 blocks");
    EXPECT_EQ(plot.ResultText, "Overlay 4 frames from 1-2 blocks");
    ASSERT_EQ(plot.Data.size(), 5u);
    EXPECT_EQ(Items(plot.Data[0]), (std::vector<double>{36000, 36090}));
    EXPECT_EQ(Items(plot.Data[1]), (std::vector<double>{500, -200}));
    EXPECT_EQ(Items(plot.Data[2]), (std::vector<double>{6.0 / 11 * 10, 8.0 / 11 * 10}));
    EXPECT_EQ(Items(plot.Data[4]), (std::vector<double>{-1450, -300}));

    options.ExportNegate = true;
    options.ExportBlockTime = 5; // NONE plots against minutes
    const TPlotExport negated = PlotFrames("1-2", FrameFixture(), FrameBlocks(), options);
    EXPECT_EQ(Items(negated.Data[0]), (std::vector<double>{600, 601.5}));
    EXPECT_EQ(Items(negated.Data[1]), (std::vector<double>{-500, 200}));
    EXPECT_EQ(Items(negated.Data[2]), Items(plot.Data[2])); // latencies are not mirrored

    options.ExportBlockTime = 2; // number
    EXPECT_EQ(Items(PlotFrames("1-2", FrameFixture(), FrameBlocks(), options).Data[0]),
              (std::vector<double>{1, 2}));
}

// More blocks than the old 10920-real limit of a series (which failed with "RData index out of
// bounds"): every block gets its point.
TEST(PlotFrames, PlotsMoreBlocksThanTheOldSeriesLimit) {
    TExpoList list;
    for (int i = 0; i < 20000; ++i)
        list.push_back(MakeExpoBlock({0, static_cast<std::int16_t>(i % 100), 0, 0, 0}, 8, 4096, 0,
                                     "", i + 1));
    TExportOptions options;
    options.ExportBlockTime = 2; // number
    const TPlotExport plot = PlotFrames("all", FrameFixture(), list, options);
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
    PlotFrames("1-2", set, FrameBlocks(), {}, meter);
    EXPECT_EQ(begun, "EXPORTING 6");
    EXPECT_EQ(steps, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));

    for (int k = 2; k < set.Count(); ++k) set.Frame(k).Enabled = false;
    const TPlotExport plot = PlotFrames("1-2", set, FrameBlocks(), {});
    EXPECT_EQ(plot.Caption, "0 frames from 1-2 blocks");
    EXPECT_EQ(plot.Data.size(), 1u);
}
