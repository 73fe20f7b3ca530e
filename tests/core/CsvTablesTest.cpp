// The frames table in CSV form: the headings with kinds and units, the sweep's start, the cells of
// measurements that cannot be found, and the frames plot built from the same values.
#include "core/export/CsvTables.h"

#include "core/export/FramesExport.h"
#include "core/export/PlotExport.h"
#include "core/export/TPlotRanges.h"
#include "support/ExportFixtures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TBlockList BoxOf(const TExpoList& list) {
    TBlockList box;
    for (const TExpoBlock& block : list) {
        box.push_back(std::make_unique<TBlock>());
        box.back()->Assign(block);
    }
    return box;
}

} // namespace

TEST(FramesCsv, HeadingsStartAndEmptyCells) {
    TTempDir dir;
    TBlockList box = BoxOf(FrameBlocks());
    box[0]->StartMs = 1234.5678; // a sweep 1.2345678 s into its recording; the other has none
    TExportOptions options;
    options.ExportNegate = true;
    EXPECT_EQ(ExportFramesCsv(dir / "t.csv", "rec.abf", box, KineticsFixture(), options,
                              FrameFactor(1500), "pA"),
              "7 frames from 2 blocks exported in t.csv file");
    EXPECT_EQ(
        ReadFileBytes(dir / "t.csv"),
        "file,channel,unit,block,time,start_s,comment,2 Peak (unit),3 Peak latency (ms),"
        "4 Rise 10-90 (ms),5 Decay 50% (ms),6 SD (unit),7 Area (unit*ms),8 MinLatency (ms)\r\n"
        // Full precision: the interpolated times as the arithmetic leaves them.
        "rec.abf,,pA,1,10:00:00,1.2345678,a,-1600,3,1.5999999999999999,0.7999999999999998,"
        "264.5751311064591,-2300,10.909090909090908\r\n"
        "rec.abf,,pA,2,10:01:30,,b,1400,8,5.6,,100,800,14.545454545454547\r\n");

    EXPECT_EQ(FramesCsvHeading(DefaultFrameSet(), 2), "2 Mean (unit)");
    TFrameSet set = DefaultFrameSet();
    set.Frame(3).Kind = 10;
    EXPECT_EQ(FramesCsvHeading(set, 3), "3 Max rise slope (unit/ms)");
    set.Frame(3).Kind = 200; // beyond the table: its type name, which is none
    EXPECT_EQ(FramesCsvHeading(set, 3), "3 ");
}

// A value that cannot be found leaves a gap in its curve; the plot's ranges are those of the
// values there are.
TEST(FramesPlot, GapsAndUnits) {
    const TPlotExport plot = PlotFrames("2", KineticsFixture(), FrameBlocks(), TExportOptions{});
    ASSERT_EQ(plot.Data.size(), 8u);
    const TPlotData& decay = plot.Data[4];
    EXPECT_DOUBLE_EQ(decay.Get(0), 0.8);
    EXPECT_TRUE(std::isnan(decay.Get(1)));
    const std::vector<TPlotData> curves(plot.Data.begin() + 4, plot.Data.begin() + 5);
    const TPlotRanges ranges = PlotRangesOf(plot.Data[0], curves);
    EXPECT_DOUBLE_EQ(ranges.YMin, 0.8);
    EXPECT_EQ(ranges.YRange, 0.0);

    EXPECT_EQ(FramesPlotUnit(KineticsFixture(), "pA"), "pA, ms, pA*ms");
    EXPECT_EQ(FramesPlotUnit(FrameFixture(), "mV"), "mV, ms");
    TFrameSet slopes = DefaultFrameSet();
    for (int k = 2; k < slopes.Count(); ++k) slopes.Frame(k).Kind = 11;
    EXPECT_EQ(FramesPlotUnit(slopes, "mV"), "mV/ms");
}
