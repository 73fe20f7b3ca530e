// The two text exports: cells, golden layouts, result texts and the error paths.
#include "core/base/Errors.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/datafiles/oskan/TOskanFileReader.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/export/TCellWriter.h"
#include "core/model/TimeOfDay.h"
#include "support/ExportFixtures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// The two spans are in ms. With 5 samples over 8 ms, sample i lies at 2i ms, so 0 to 2 covers
// samples 0 and 1, whose mean is the zero line, and 4 to 8 covers samples 2 to 4, where the
// normalised views look for their extreme.
TViewSettings Settings(TViewType view) {
    return {view, MakeFrameSpan(0, 2), MakeFrameSpan(4, 8)};
}

// Checks the result text as well as returning the file text, so each caller also verifies the
// block count and the name. The list is fixed at SmallBlocks(), hence the constant 3.
std::string Blocks(TViewType view, const TExportOptions& options, const TTextFormat& format = {}) {
    std::ostringstream out;
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(ExportBlocks(out, "B.DAT", Settings(view), SmallBlocks(), options, format),
              "3 blocks exported in B.DAT file");
    return out.str();
}

// As the expected texts below show, blockTime 0 gives ms, 1 sec, 2 the row number, 3 min, 4 hours
// and 5 no time column. frameTitle 1 heads a column with the kind of measurement, 0 with the
// frame's number.
TExportOptions FrameOptions(int blockTime, int frameTitle = 1, bool negate = false) {
    TExportOptions o;
    o.ExportBlockTime = blockTime;
    o.ExportFrameTitle = frameTitle;
    o.ExportNegate = negate;
    return o;
}

// The default x of 3000 makes the factor 3000 / X equal to 1, so values come out as measured. The
// default set is built anew on each call, so a change to one copy cannot reach another.
std::string Frames(const TExportOptions& options, double x = 3000,
                   const TFrameSet& set = FrameFixture()) {
    std::ostringstream out;
    ExportFrames(out, "F.DAT", set, FrameBlocks(), options, x);
    return out.str();
}

// Counts the direct entries of the folder, subfolders included, without descending. A count of 1
// after a failed export shows that nothing but the target is left there.
std::size_t FilesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

} // namespace

// A cell is right-aligned in 10 characters with two decimals. 1234567.89 just fills it, while
// -1000000.00 needs 11 and is written whole rather than cut. A negative value that rounds to zero
// loses its sign, so -0.004 reads 0.00.
TEST(TCellWriter, RealCells) {
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0.0, "      0.00"},
        {-0.0, "      0.00"},
        {-0.004, "      0.00"},
        {-0.005, "     -0.01"}, // the double just above -0.005 in magnitude
        {0.125, "      0.13"},  // exact halves go away from zero, as a written number is rounded
        {0.375, "      0.38"},
        {0.625, "      0.63"}, // a raw 256 at Scale 10
        {-0.625, "     -0.63"},
        {-0.875, "     -0.88"},
        {1024.125, "   1024.13"},
        {1.005, "      1.00"}, // not a half: the double lies below 1.005
        {-1.5, "     -1.50"},
        {1234567.891, "1234567.89"},
        {-1000000.0, "-1000000.00"},
        {std::numeric_limits<double>::infinity(), "       inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatRealCell(c.Value), c.Text) << c.Value;
    EXPECT_EQ(FormatRealCell(-2.5, {",", "%H:%M:%S"}), "     -2,50");
    // The sign must also go when the separator is not a point: a check for zero that looked for
    // "0.00" would miss "0,00".
    EXPECT_EQ(FormatRealCell(-0.001, {",", "%H:%M:%S"}), "      0,00");
    // This separator is one character but two bytes in UTF-8. The six blanks show that the width
    // counts characters: 6 + 1 + 1 + 2 = 10, though the cell is 11 bytes long.
    EXPECT_EQ(FormatRealCell(3.25, {"\u066B", "%H:%M:%S"}), "      3\u066B25");
}

// Short cells are padded on the left to 10 characters, longer ones run over without being cut, and
// no blank is put between cells. A line ends with CR LF.
TEST(TCellWriter, TextAndIntegerCellsOverflowWhole) {
    std::ostringstream out;
    TCellWriter cells(out, {});
    cells.TextCell("ms");
    // Exactly 10 characters, so no blank remains before it. The frame headings below therefore
    // read "MeanMinLatency" where these two columns meet.
    cells.TextCell("MinLatency");
    cells.TextCell("LongerThanTen");
    cells.IntegerCell(-42);
    cells.IntegerCell(12345678901);
    cells.EndLine();
    cells.Flush();
    EXPECT_EQ(out.str(), "        msMinLatencyLongerThanTen       -4212345678901\r\n");
}

// The first column is the end of each sample's share of the duration: 8 ms / 5 samples = 1.60, up
// to 8.00. dvLine subtracts the mean of the first span, here (0 + 1) / 2 = 0.5. dvNorP then
// divides by the maximum in the second span: -0.5 / 9.5 = -0.05. dvNorN divides by the negated
// minimum: -0.5 / 1.5 = -0.33. A positive minimum therefore turns the curve over, as in the second
// block.
TEST(ExportBlocks, GoldenLayoutsOfTheFourViews) {
    // The view changes the values but not the title line, so the four cases share it. The third
    // block reads 0.00 in dvReal because its values are below half a hundredth; the normalised
    // views show that they are not zero.
    const std::string timeTitle = "        ms  10:00:00  10:00:05  23:59:59\r\n";
    const struct {
        TViewType View;
        const char* Rows;
    } cases[] = {
        {dvReal, "      1.60      0.00     -0.24      0.00\r\n"
                 "      3.20      1.00      0.49      0.00\r\n"
                 "      4.80     -1.00      0.73      0.00\r\n"
                 "      6.40     10.00      0.98      0.00\r\n"
                 "      8.00      0.24      1.22      0.00\r\n"},
        {dvLine, "      1.60     -0.50     -0.37      0.00\r\n"
                 "      3.20      0.50      0.37      0.00\r\n"
                 "      4.80     -1.50      0.61      0.00\r\n"
                 "      6.40      9.50      0.85      0.00\r\n"
                 "      8.00     -0.26      1.10      0.00\r\n"},
        {dvNorP, "      1.60     -0.05     -0.33     -0.20\r\n"
                 "      3.20      0.05      0.33      0.20\r\n"
                 "      4.80     -0.16      0.56      0.60\r\n"
                 "      6.40      1.00      0.78      1.00\r\n"
                 "      8.00     -0.03      1.00     -0.60\r\n"},
        {dvNorN, "      1.60     -0.33      0.60     -0.33\r\n"
                 "      3.20      0.33     -0.60      0.33\r\n"
                 "      4.80     -1.00     -1.00      1.00\r\n"
                 "      6.40      2.00     -1.40      1.67\r\n"
                 "      8.00     -0.17     -1.80     -1.00\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Blocks(c.View, DecodeExportOptions("011130")), timeTitle + c.Rows) << c.View;
}

TEST(ExportBlocks, TitlesAndRowTitles) {
    TExportOptions o = DecodeExportOptions("101130"); // Number in Box, row numbers
    // The titles 3, 4 and 7 are the blocks' positions in the box, not their places in the exported
    // list. Rows count from 0 here, whereas the row numbers of the frames export start at 1.
    EXPECT_EQ(Blocks(dvReal, o), "        NN         3         4         7\r\n"
                                 "         0      0.00     -0.24      0.00\r\n"
                                 "         1      1.00      0.49      0.00\r\n"
                                 "         2     -1.00      0.73      0.00\r\n"
                                 "         3     10.00      0.98      0.00\r\n"
                                 "         4      0.24      1.22      0.00\r\n");
    o = DecodeExportOptions("211130"); // Comment: 9 characters at most, no padding
    // 25 characters are the 10 of the ms cell, 13 of comments run together and 2 of the line end.
    // Without padding, these titles do not line up with the columns below them.
    EXPECT_EQ(Blocks(dvReal, o).substr(0, 25), "        msctrldrug A lo\r\n");
    // An out-of-range title takes the default, the time of day.
    o.ExportBlockTitle = 9;
    // 42 is one whole line: four cells of 10 characters and CR LF.
    EXPECT_EQ(Blocks(dvReal, o).substr(0, 42), "        ms  10:00:00  10:00:05  23:59:59\r\n");
    // The locale's separator and time format serve the whole file.
    const std::string local = Blocks(dvReal, DecodeExportOptions("011130"), {",", "%H.%M.%S"});
    // 84 is two lines of 42, so the title shows the time format and the first row the decimal
    // comma.
    EXPECT_EQ(local.substr(0, 84), "        ms  10.00.00  10.00.05  23.59.59\r\n"
                                   "      1,60      0,00     -0,24      0,00\r\n");
    // A time text of 9 characters (15 bytes of UTF-8) still gets its one blank.
    const std::string wide = Blocks(dvReal, DecodeExportOptions("011130"), {".", "%H時%M分%S秒"});
    // Cut at the line end and not at a fixed length, because substr counts bytes and each of these
    // times has 15 bytes for 9 characters.
    EXPECT_EQ(wide.substr(0, wide.find("\r\n")),
              "        ms 10時00分00秒 10時00分05秒 23時59分59秒");
}

TEST(ExportBlocks, ExampleOfTwoBlocksOf501Samples) {
    TExpoList list;
    for (const int position : {3, 4}) {
        std::vector<std::int16_t> samples(501, 0);
        // A raw count becomes value = raw * Scale / 4096, so 410 at Scale 10 is 1.00098 and prints
        // as 1.00. The other 500 samples stay 0.
        samples[0] = 410;
        list.push_back(
            MakeExpoBlock(samples, 100, 10, DayTime(10, 0, 5 * (position - 3)), "", position));
    }
    std::ostringstream out;
    ExportBlocks(out, "X", Settings(dvReal), list, DecodeExportOptions("111130"));
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, 32), "        ms         3         4\r\n");
    // The first row's time is 100 ms / 501 = 0.1996, printed as 0.20. The last is 501 * 100 / 501,
    // which must end on the full duration, 100.00.
    EXPECT_EQ(text.substr(32, 32), "      0.20      1.00      1.00\r\n");
    EXPECT_EQ(text.substr(text.size() - 32), "    100.00      0.00      0.00\r\n");
    // The title and 501 rows, each with three cells of 10 characters and CR LF, make 32 bytes a
    // line and 16064 in all.
    EXPECT_EQ(text.size(), 32u * 502);
}

// This entry point answers with a fixed text instead of throwing, and it must not create even an
// empty file.
TEST(ExportBlocks, LongEntryWritesNothing) {
    TTempDir dir;
    EXPECT_EQ(ExportBlocksLong(dir / "x.dat", Settings(dvReal), SmallBlocks()), "Not Work");
    EXPECT_EQ(FilesIn(dir.Path()), 0u);
}

TEST(ExportBlocks, ZeroDenominatorNamesTheBlock) {
    TExpoList list = SmallBlocks();
    // Five equal samples become zero everywhere once their own mean is subtracted, so the maximum
    // and the minimum of the second span are both 0. The block is at index 1, but the message
    // names it by its position, 4.
    list[1] = MakeExpoBlock({5, 5, 5, 5, 5}, 8, 1, 0, "", 4);
    for (const TViewType view : {dvNorP, dvNorN}) {
        std::ostringstream out;
        try {
            ExportBlocks(out, "B", Settings(view), list, {});
            ADD_FAILURE();
        } catch (const EExportError& e) {
            EXPECT_STREQ(e.what(), "block 4: Floating point division by zero");
        }
        // The block before the bad one is valid, yet not even the title line has been written: the
        // denominators are found before any output starts.
        EXPECT_TRUE(out.str().empty());
    }
    std::ostringstream out;
    // dvLine subtracts the mean but does not divide, so the same flat block is exported without an
    // error.
    EXPECT_NO_THROW(ExportBlocks(out, "B", Settings(dvLine), list, {}));
    EXPECT_THROW(ExportBlocks(out, "B", Settings(dvReal), TExpoList{}, {}), EExportError);
    // Three samples against five in the others. The rows are shared by all blocks, so unequal
    // sizes cannot be laid out; the message again gives the position, 7, and not the index, 2.
    list[2] = MakeExpoBlock({1, 2, 3}, 8, 1, 0, "", 7);
    try {
        ExportBlocks(out, "B", Settings(dvReal), list, {});
        ADD_FAILURE();
    } catch (const EExportError& e) {
        EXPECT_STREQ(e.what(), "7th block have a different Size from others");
    }
}

// An export to a path either replaces the target completely or leaves its old bytes, whether the
// failure comes from the calculation or in the middle of the rows.
TEST(ExportBlocks, FailingExportLeavesTheTargetAsItWas) {
    TTempDir dir;
    const auto target = dir / "SWEEP0-N.DAT";
    WriteFileBytes(target, "previous contents");
    TExpoList bad = SmallBlocks();
    bad[0] = MakeExpoBlock({5, 5, 5, 5, 5}, 8, 1, 0, "", 3);
    EXPECT_THROW(ExportBlocks(target, Settings(dvNorP), bad, {}), EExportError);
    EXPECT_EQ(ReadFileBytes(target), "previous contents");
    // One entry means that the failed export left no temporary file beside the target.
    EXPECT_EQ(FilesIn(dir.Path()), 1u);

    // A cancel from the meter in the middle of the rows.
    TExportMeter cancel;
    // The meter's callback cancels by throwing. At 3 the export of five rows is under way, and the
    // exception must reach the caller after the cleaning up.
    cancel.Step = [](std::int64_t done) {
        if (done == 3) throw std::runtime_error("cancelled");
    };
    EXPECT_THROW(ExportBlocks(target, Settings(dvReal), SmallBlocks(), {}, {}, cancel),
                 std::runtime_error);
    EXPECT_EQ(ReadFileBytes(target), "previous contents");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);

    // The same target can still be written after the two failures. The result text gives the file
    // name alone, without its folder.
    EXPECT_EQ(ExportBlocks(target, Settings(dvReal), SmallBlocks(), DecodeExportOptions("011130")),
              "3 blocks exported in SWEEP0-N.DAT file");
    // The path and the stream versions must produce identical bytes, including the CR LF line
    // ends.
    EXPECT_EQ(ReadFileBytes(target), Blocks(dvReal, DecodeExportOptions("011130")));
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
    // A missing folder is an error and is not created.
    EXPECT_THROW(ExportBlocks(dir / "no" / "x.dat", Settings(dvReal), SmallBlocks(), {}),
                 EInOutError);
}

// A disk that fills up in the middle of an export: the size limit stops writes even for root.
TEST(ExportBlocks, FullDiskLeavesTheOldFileAndNamesIt) {
    TTempDir dir;
    const auto target = dir / "full.dat";
    WriteFileBytes(target, "old");
    TExpoList list;
    for (int position = 1; position <= 4; ++position)
        list.push_back(MakeExpoBlock(std::vector<std::int16_t>(5000, 7), 100, 10, 0, "", position));
    // Both stay empty if nothing is thrown, so the comparisons below also fail when an export
    // wrongly succeeds.
    std::string message, framesMessage;
    {
        // The limit, in bytes, lives until the closing brace, so the checks that follow run after
        // it has ended.
        const TFileSizeLimit limit(4096);
        try {
            // 5001 lines of five cells and CR LF are 52 bytes each, 260052 in all, far beyond the
            // 4096 allowed.
            ExportBlocks(target, Settings(dvReal), list, {}); // about 250 kB
        } catch (const EInOutError& e) {
            message = e.what();
        }
        TFrameSet frames = DefaultFrameSet();
        frames.SetCount(600); // about 360 kB
        TExpoList many;
        // The same block 60 times over: the frames export writes one row for each list entry and
        // accepts equal positions.
        for (int position = 1; position <= 60; ++position) many.push_back(list.front());
        try {
            ExportFrames(target, frames, many, {}, kDefaultX);
        } catch (const EInOutError& e) {
            framesMessage = e.what();
        }
    }
    // The size limit's reason; a full disk gives "No space left on device" the same way.
    EXPECT_EQ(message, "Unable to write to " + target.string() + ": File too large");
    EXPECT_EQ(framesMessage, "Unable to write to " + target.string() + ": File too large");
    // Neither of the two failed exports touched the target.
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(ExportFrames, GoldenLayout) {
    std::ostringstream out;
    // Four frames are the enabled measurement frames, not the whole set. The times are seconds
    // since midnight: 10:00:00 is 36000 and 10:01:30 is 36090.
    EXPECT_EQ(ExportFrames(out, "F.DAT", FrameFixture(), FrameBlocks(), FrameOptions(1), 3000),
              "4 frames from 2 blocks exported in F.DAT file");
    EXPECT_EQ(out.str(), "       sec      MeanMinLatency   Minimum  MinInMax\r\n"
                         "  36000.00    500.00      5.45   -800.00  -1450.00\r\n"
                         "  36090.00   -200.00      7.27   -700.00   -300.00\r\n");
}

// Each value is multiplied by 3000 / X before rounding: at 1500 the latency 5.4545 doubles to
// 10.91, not to 10.90. Negating turns amplitudes over but leaves latencies alone. 36090 s are
// 601.50 min and 10.025 hours, printed as 10.03. Out-of-range options fall back to defaults
// without an error.
TEST(ExportFrames, OptionsAndFactor) {
    const struct {
        const char* Name;
        TExportOptions Options;
        double X;
        const char* Text;
    } cases[] = {
        {"negate", FrameOptions(1, 1, true), 3000,
         "       sec      MeanMinLatency   Minimum  MinInMax\r\n"
         "  36000.00   -500.00      5.45    800.00   1450.00\r\n"
         "  36090.00    200.00      7.27    700.00    300.00\r\n"},
        {"X 1500 doubles latencies too", FrameOptions(1), 1500,
         "       sec      MeanMinLatency   Minimum  MinInMax\r\n"
         "  36000.00   1000.00     10.91  -1600.00  -2900.00\r\n"
         "  36090.00   -400.00     14.55  -1400.00   -600.00\r\n"},
        {"number and frame numbers", FrameOptions(2, 0), 6000,
         "        NN         2         3         5         6\r\n"
         "         1    250.00      2.73   -400.00   -725.00\r\n"
         "         2   -100.00      3.64   -350.00   -150.00\r\n"},
        {"ms overflows its cell", FrameOptions(0), 3000,
         "        ms      MeanMinLatency   Minimum  MinInMax\r\n"
         "36000000.00    500.00      5.45   -800.00  -1450.00\r\n"
         "36090000.00   -200.00      7.27   -700.00   -300.00\r\n"},
        {"min", FrameOptions(3), 3000,
         "       min      MeanMinLatency   Minimum  MinInMax\r\n"
         "    600.00    500.00      5.45   -800.00  -1450.00\r\n"
         "    601.50   -200.00      7.27   -700.00   -300.00\r\n"},
        {"hours", FrameOptions(4), 3000,
         "       hrs      MeanMinLatency   Minimum  MinInMax\r\n"
         "     10.00    500.00      5.45   -800.00  -1450.00\r\n"
         "     10.03   -200.00      7.27   -700.00   -300.00\r\n"},
        {"none", FrameOptions(5), 3000,
         "      MeanMinLatency   Minimum  MinInMax\r\n"
         "    500.00      5.45   -800.00  -1450.00\r\n"
         "   -200.00      7.27   -700.00   -300.00\r\n"},
        {"out of range is min and Type", FrameOptions(8, 7), 3000,
         "       min      MeanMinLatency   Minimum  MinInMax\r\n"
         "    600.00    500.00      5.45   -800.00  -1450.00\r\n"
         "    601.50   -200.00      7.27   -700.00   -300.00\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Frames(c.Options, c.X), c.Text) << c.Name;
}

// The kinds after MinLatency: their headings fit a cell, what cannot be found is a blank cell, the
// times and SD take neither "Multiply -1" nor 3000 / X, Peak and Area both, MinLatency the factor.
TEST(ExportFrames, KineticsKinds) {
    const std::string heading =
        "       sec      Peak   PeakLat Rise10-90  Decay50%        SD      AreaMinLatency\r\n";
    // The second block has no Decay50%. Its cell is ten blanks, so the columns after it stay under
    // their headings.
    EXPECT_EQ(
        Frames(FrameOptions(1), 3000, KineticsFixture()),
        heading +
            "  36000.00    800.00      3.00      1.60      0.80    264.58   1150.00      5.45\r\n"
            "  36090.00   -700.00      8.00      5.60              100.00   -400.00      7.27\r\n");
    // X of 1500 doubles and the option negates: Peak goes from 800 to -1600 and Area from 1150 to
    // -2300. MinLatency is doubled but keeps its sign, 5.45 to 10.91.
    EXPECT_EQ(
        Frames(FrameOptions(1, 1, true), 1500, KineticsFixture()),
        heading +
            "  36000.00  -1600.00      3.00      1.60      0.80    264.58  -2300.00     10.91\r\n"
            "  36090.00   1400.00      8.00      5.60              100.00    800.00     14.55\r\n");
    const std::vector<double> values =
        MeasureFrames(FrameBlocks()[1], KineticsFixture(), FrameOptions(1, 1, true), 2.0);
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(values.size(), 7u);
    // NaN stands for a value that could not be found, and the text export turns it into the blank
    // cell. Test it with isnan, since NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(values[3]));
    EXPECT_EQ(values[0], 1400.0);
}

TEST(ExportFrames, NoEnabledMeasurementFrame) {
    TFrameSet set = FrameFixture();
    // Starts at 2 because frames 0 and 1 are not measurement frames: they give no column, whatever
    // their Enabled flag.
    for (int k = 2; k < set.Count(); ++k) set.Frame(k).Enabled = false;
    // With no time column and no frames, the heading and the two rows are bare line ends. This
    // counts as a valid export of 0 frames, not as an error.
    EXPECT_EQ(Frames(FrameOptions(5), 3000, set), "\r\n\r\n\r\n");
    EXPECT_EQ(Frames(FrameOptions(2), 3000, set), "        NN\r\n         1\r\n         2\r\n");
    std::ostringstream out;
    EXPECT_EQ(ExportFrames(out, "F", set, FrameBlocks(), FrameOptions(2), 3000),
              "0 frames from 2 blocks exported in F file");
}

TEST(ExportFrames, MeasureFramesGivesTheWrittenValues) {
    const TFrameSet set = FrameFixture();
    const TExpoList list = FrameBlocks();
    // These are indices into the set, the same numbers that head the columns when frame numbers
    // are chosen as titles.
    EXPECT_EQ(EnabledFrames(set), (std::vector<int>{2, 3, 5, 6}));
    const std::vector<double> values = MeasureFrames(list[0], set, TExportOptions{}, 1.0);
    // The values are not rounded to two decimals, and == on the vectors compares them exactly. The
    // latency is therefore written as a calculation, 6 / 11 * 10, and not as 5.45.
    EXPECT_EQ(values, (std::vector<double>{500.0, 6.0 / 11 * 10, -800.0, -1450.0}));
    TExportOptions negated;
    negated.ExportNegate = true;
    // The factor for 1500 is 2: with the sign turned, -200 gives 400 and -700 gives 1400, while
    // the latency is doubled to 14.55 and stays positive.
    const std::vector<double> twice = MeasureFrames(list[1], set, negated, FrameFactor(1500));
    EXPECT_EQ(twice, (std::vector<double>{400.0, 8.0 / 11 * 10 * 2, 1400.0, 600.0}));
}

TEST(ExportFrames, XIsCheckedBeforeAnythingIsWritten) {
    TTempDir dir;
    const auto target = dir / "f.dat";
    WriteFileBytes(target, "old");
    EXPECT_THROW(ExportFrames(target, FrameFixture(), FrameBlocks(), {}, 0.0), EDivisionByZero);
    EXPECT_THROW(ExportFrames(target, FrameFixture(), FrameBlocks(), {},
                              std::numeric_limits<double>::quiet_NaN()),
                 EExportError);
    // An X so small that 3000 / X overflows: every value would be written as "inf".
    for (const double tiny : {1e-320, -1e-320, 4.9e-324})
        EXPECT_THROW(ExportFrames(target, FrameFixture(), FrameBlocks(), {}, tiny), EXTooSmall)
            << tiny;
    // A factor that is finite, but not once it multiplies a value, names the block.
    EXPECT_EQ(FrameFactor(2e-305), 1.5e308);
    try {
        ExportFrames(target, FrameFixture(), FrameBlocks(), {}, 2e-305);
        ADD_FAILURE();
    } catch (const EExportError& e) {
        EXPECT_STREQ(e.what(), "block 1: X is too small: the value times 3000 / X overflows");
    }
    std::ostringstream out;
    EXPECT_THROW(ExportFrames(out, "f", FrameFixture(), FrameBlocks(), {}, 0.0), EDivisionByZero);
    EXPECT_THROW(ExportFrames(out, "f", FrameFixture(), FrameBlocks(), {}, 1e-320), EXTooSmall);
    EXPECT_TRUE(out.str().empty());

    // A failing measurement (a baseline frame that runs backwards) names its block.
    TFrameSet set = FrameFixture();
    // The start, 5 ms, lies after the end, 1 ms, so no baseline mean can be formed. The error
    // carries the position of the first block measured.
    set.Frame(0).Span = MakeFrameSpan(5, 1);
    try {
        ExportFrames(target, set, FrameBlocks(), {}, 3000);
        ADD_FAILURE();
    } catch (const EExportError& e) {
        EXPECT_STREQ(e.what(), "block 1: Internal Block Calculations Error");
    }
    // Checked once for all the failed exports to this path above: none replaced the file or left
    // another beside it.
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
    EXPECT_EQ(ExportFrames(target, FrameFixture(), FrameBlocks(), {}, 3000),
              "4 frames from 2 blocks exported in f.dat file");
    EXPECT_EQ(ReadFileBytes(target), Frames({}));
}

// Blanks around the number, a sign and an exponent are accepted, with only the given decimal
// separator. Trailing text, "inf", "nan" and hexadecimal are refused, although strtod would take
// them. "0" parses, and the export itself rejects it later.
TEST(ParseX, Texts) {
    const struct {
        const char* Text;
        const char* Separator;
        std::optional<double> X;
    } cases[] = {
        {"3000", ".", 3000.0},
        {" 1500 ", ".", 1500.0},
        {"2.5", ".", 2.5},
        {"+4", ".", 4.0},
        {"-6e2", ".", -600.0},
        {"2,5", ",", 2.5},
        {"0", ".", 0.0},
        {"2.5", ",", std::nullopt},
        {"abc", ".", std::nullopt},
        {"", ".", std::nullopt},
        {"3000x", ".", std::nullopt},
        {"inf", ".", std::nullopt},
        {"nan", ".", std::nullopt},
        {"++1", ".", std::nullopt},
        {"0x10", ".", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseX(c.Text, c.Separator), c.X) << c.Text;
    EXPECT_EQ(FrameFactor(kDefaultX), 1.0);
}

// A time is in days: the whole days are dropped and the rest is cut to full seconds. 45000 days
// and 01:02:03 give 3723 s, or 3723000 ms, and 0.7 s after 10:00:00 still gives 36000000.
TEST(TimeToMs, WholeSecondsOfTheTimeOfDay) {
    const struct {
        double Time;
        double Ms;
    } cases[] = {
        {0.0, 0.0},
        {DayTime(10, 0, 0), 36000000.0},
        {DayTime(23, 59, 59), 86399000.0},
        {DayTime(10, 0, 0) + 0.7 / 86400, 36000000.0},
        {45000.0 + DayTime(1, 2, 3), 3723000.0},
        {1.0, 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeToMs(c.Time), c.Ms) << c.Time;
}

// A recorded time of whole seconds is a fraction of a day that lies just below its second for many
// seconds (00:00:11 is 10999.99... ms): the export's time column must not drop to the one before.
TEST(TimeToMs, EveryWholeSecondOfTheDayIsThatSecond) {
    int wrong = 0;
    for (int second = 0; second < 86400; ++second) {
        char text[16];
        // Splits the second into its parts: 3723 gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60
        // = 3, so "01:02:03".
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60,
                      second % 60);
        // wrong goes up on each mismatch, but only the first five are reported one by one, so a
        // general failure does not flood the output with 86400 messages.
        if (TimeToMs(ParseTimeOfDay(text).value()) != second * 1000.0 && wrong++ < 5)
            ADD_FAILURE() << text << " gives " << TimeToMs(ParseTimeOfDay(text).value());
    }
    EXPECT_EQ(wrong, 0);

    TExpoList list = FrameBlocks();
    list[0].Time = ParseTimeOfDay("00:00:11").value();
    list[1].Time = ParseTimeOfDay("23:59:59").value();
    // 11 s are 0.183 min and 0.003 hours; 86399 s are 1439.983 min and 23.9997 hours, which rounds
    // to 24.00.
    const struct {
        int BlockTime;
        const char* First;
        const char* Second;
    } columns[] = {{0, "  11000.00", "86399000.00"},
                   {1, "     11.00", "  86399.00"},
                   {3, "      0.18", "   1439.98"},
                   {4, "      0.00", "     24.00"}};
    for (const auto& c : columns) {
        std::ostringstream out;
        ExportFrames(out, "F.DAT", FrameFixture(), list, FrameOptions(c.BlockTime), 3000);
        std::istringstream lines(out.str());
        std::string heading, first, second;
        std::getline(lines, heading);
        std::getline(lines, first);
        std::getline(lines, second);
        // Compares as many characters as the expected text has, since a time in ms can overflow
        // its cell: "86399000.00" has 11. The CR that getline leaves at the end of the line does
        // not matter to a comparison of the start.
        EXPECT_EQ(first.substr(0, std::strlen(c.First)), c.First) << c.BlockTime;
        EXPECT_EQ(second.substr(0, std::strlen(c.Second)), c.Second) << c.BlockTime;
    }
}

// The whole path: a recording is written, read into a box, copied to an export list, then exported
// by frames and by blocks.
TEST(ExportFrames, OneFileFromStartToEnd) {
    TTempDir dir;
    TSynthOptions synth;
    synth.Blocks = 12;
    WriteSynthRecording(dir / "SWEEP01.DAT", synth);
    TBlockList box;
    TOskanFileReader().ReadBlocks(dir / "SWEEP01.DAT", box);
    TExpoList list;
    // Nothing has been selected yet, so the export takes the whole box. The returned text lists
    // the positions exported.
    EXPECT_EQ(PrepareExport(box, list), "1-12");

    TFrameSet frames = DefaultFrameSet();
    // Of the five default frames, 2 to 4 are for measurement. Without frame 4 two columns remain;
    // enabling it again below brings back the third.
    frames.Frame(4).Enabled = false;
    const auto target = dir / ProposedExportName("SWEEP01.DAT", kFramesExportSuffix, "DAT");
    EXPECT_EQ(ExportFrames(target, frames, list, DecodeExportOptions("011130"), kDefaultX),
              "2 frames from 12 blocks exported in SWEEP0-f.DAT file");
    frames.Frame(4).Enabled = true;
    std::ostringstream out;
    EXPECT_EQ(ExportFrames(out, "SWEEP0-F.DAT", frames, list, {}, kDefaultX),
              "3 frames from 12 blocks exported in SWEEP0-F.DAT file");
    EXPECT_EQ(out.str().substr(0, 42), "       min      Mean      Mean      Mean\r\n");
    // A heading and 12 rows, each of four cells and CR LF: 13 lines of 42 bytes.
    EXPECT_EQ(out.str().size(), 42u * 13);

    SelectPositions(box, ParseSelectionText("2-3,12", static_cast<std::int64_t>(box.size())));
    // The list still holds the 12 blocks of the first call. PrepareExport replaces them rather
    // than adding to them, as the count of 3 blocks below confirms.
    EXPECT_EQ(PrepareExport(box, list), "2-3,12");
    // The spans of frames 0 and 1 serve as the two spans of the view settings, the first of them
    // giving the zero line that dvLine subtracts.
    const std::string result =
        ExportBlocks(dir / "b.dat", {dvLine, frames.Frame(0).Span, frames.Frame(1).Span}, list,
                     DecodeExportOptions("111130"));
    EXPECT_EQ(result, "3 blocks exported in b.dat file");
    // The titles are still positions in the box, so the third column is headed 12 and not 3.
    EXPECT_EQ(ReadFileBytes(dir / "b.dat").substr(0, 42),
              "        ms         2         3        12\r\n");
}
