// tervako-batch on real recordings of other formats (ABF, ATF, HEKA), alone and mixed with Oskan
// files: descriptions, the JSON summary, one output per box of a multi-channel file, the CSV
// tables' channel and unit columns, the segment length and damaged files.
#include "core/base/Utils.h"
#include "core/boxes/TBox.h"
#include "core/datafiles/ReaderFor.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/frames/TFrameSet.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string Batch(const std::string& args) {
    return std::string(TERVAKO_BATCH_EXE) + " " + args;
}
std::string Q(const std::filesystem::path& p) {
    return ShellQuote(p.string());
}

// 2 channels (IN 0 in pA, IN 1 in A), 3 episodic sweeps of 20000 samples at 20 kHz.
const std::filesystem::path kRamp = SampleRecording("18702001-ramp.abf");

// Keeps the "\r" of CSV rows and adds no empty line after the last newline, so the sizes checked
// below are a header plus the data rows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

TEST(BatchRecordings, InfoDescribesEveryFormatInOneRun) {
    TTempDir dir;
    WriteRecords(dir / "two.dat", {TOskanRecord{}, TOskanRecord{}});
    const auto atf = SampleRecording("model_vc_step.atf");
    const auto f1 = SampleRecording("f1.abf");
    const auto r = RunCommand(
        Batch("info " + Q(kRamp) + " " + Q(atf) + " " + Q(f1) + " " + Q(dir / "two.dat")));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // The lines follow the order of the command line, not the format. An Oskan file is described
    // by its block count instead of a version and sweeps.
    EXPECT_EQ(r.Out, kRamp.string() + ": ABF 2.6, 2 channels, 3 sweeps\n" + atf.string() +
                         ": ATF 1.0, 1 channel, 20 sweeps\n" + f1.string() +
                         ": ABF 1.83, 4 channels, 10 sweeps\n" + (dir / "two.dat").string() +
                         ": File contains 2 blocks\n");
}

TEST(BatchRecordings, InfoJsonGivesChannelsBoxesAndBlocksAndAnErrorObjectForAFailingFile) {
    TTempDir dir;
    // The cut leaves the header whole, so the fault is found in the data: 2 channels * 3 sweeps *
    // 20000 = 120000 samples of 2 bytes from byte 6656 would end at byte 246656, far past 10000.
    WriteFileBytes(dir / "cut.abf", ReadFileBytes(kRamp).substr(0, 10000));
    const auto r = RunCommand(Batch("info --json " + Q(kRamp) + " " + Q(dir / "cut.abf")));
    EXPECT_EQ(r.ExitCode, 1);
    const std::vector<std::string> lines = Lines(r.Out);
    // The array has its brackets on lines of their own and one object per input between them, so
    // two inputs give four lines even when one fails.
    ASSERT_EQ(lines.size(), 4u) << r.Out;
    EXPECT_EQ(lines[0], "[");
    EXPECT_EQ(lines[3], "]");
    const std::string& ramp = lines[1];
    EXPECT_THAT(ramp,
                StartsWith("{\"file\":\"" + kRamp.string() +
                           "\",\"format\":\"ABF\",\"version\":\"2.6\",\"mode\":\"episodic\","
                           "\"start\":\"2018-07-02T09:29:21.735\",\"comment\":\"\",\"tags\":[],"
                           "\"float_samples\":false,"));
    // Stops after the second channel's unit; its scale is not checked here.
    EXPECT_THAT(ramp,
                HasSubstr("\"channels\":[{\"name\":\"IN 0\",\"unit\":\"pA\",\"rate_hz\":20000,"
                          "\"units_per_count\":0.12207030670197155,\"offset\":0},"
                          "{\"name\":\"IN 1\",\"unit\":\"A\""));
    // 20000 samples at 20 kHz put the last one at 19999 / 20 = 999.95 ms. The sweeps start a
    // second apart, counted from the start of the recording.
    const std::string blocks =
        "\"blocks\":[{\"start_s\":0,\"points\":20000,\"duration_ms\":999.95},"
        "{\"start_s\":1,\"points\":20000,\"duration_ms\":999.95},"
        "{\"start_s\":2,\"points\":20000,\"duration_ms\":999.95}]}";
    // The same blocks text stands in both boxes, because the two channels are sampled over the
    // same sweeps.
    EXPECT_THAT(ramp, HasSubstr("\"boxes\":[{\"name\":\"18702001-RAMP.ABF IN 0\",\"channel\":\"IN "
                                "0\",\"unit\":\"pA\"," +
                                blocks +
                                ",{\"name\":\"18702001-RAMP.ABF IN 1\",\"channel\":\"IN "
                                "1\",\"unit\":\"A\"," +
                                blocks + "]}"));
    // For a failing file the error takes the place of the description. Its message begins with the
    // path again, so the path appears twice. The expected text puts the path in unescaped, which
    // holds as long as the temporary folder's name has no quote or backslash.
    EXPECT_EQ(lines[2],
              "{\"file\":\"" + (dir / "cut.abf").string() + "\",\"error\":\"" +
                  (dir / "cut.abf").string() +
                  ": the data (120000 samples from byte 6656) run past the end of the file "
                  "(10000 bytes)\"}");
    // The fault goes to the standard error as well, so a caller that does not parse the JSON still
    // sees it.
    EXPECT_THAT(r.Err, HasSubstr((dir / "cut.abf").string() + ": the data"));
}

TEST(BatchRecordings, EachBoxOfAMultiChannelFileGetsItsOwnExport) {
    TTempDir dir;
    // With several boxes to write, -o has to name a folder that is already there; the last part of
    // this test shows what happens otherwise.
    std::filesystem::create_directory(dir / "out");
    WriteRecords(dir / "a.dat", {TOskanRecord{}, TOskanRecord{}});
    const auto r =
        RunCommand(Batch("frames -o " + Q(dir / "out") + " " + Q(kRamp) + " " + Q(dir / "a.dat")));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // The recording's two boxes get _ch1 and _ch2 so that they don't overwrite each other, while
    // the one box of a.dat needs no suffix. The frame count does not depend on the blocks: it is 3
    // for 3 blocks and for 2.
    EXPECT_EQ(r.Out, "3 frames from 3 blocks exported in 187020-f_ch1.dat file\n"
                     "3 frames from 3 blocks exported in 187020-f_ch2.dat file\n"
                     "3 frames from 2 blocks exported in A-f.dat file\n");
    // Each output holds the program's export of that box.
    const std::vector<TBox> boxes = LoadBoxes(kRamp, {});
    // Stops the test if the boxes are not two; with an empty list the loop below would compare
    // nothing and pass.
    ASSERT_EQ(boxes.size(), 2u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        TExpoList list;
        // Builds the expected text in memory by the same export functions, with the default
        // frames, options and X that apply when the command line gives none.
        PrepareExport(boxes[i].List, list);
        std::ostringstream expected;
        ExportFrames(expected, "x", DefaultFrameSet(), list, TExportOptions{}, kDefaultX);
        // Boxes are indexed from 0 but the files are numbered from 1, so boxes[0] is compared with
        // 187020-f_ch1.dat.
        EXPECT_EQ(ReadFileBytes(dir / "out" / ("187020-f_ch" + std::to_string(i + 1) + ".dat")),
                  expected.str())
            << i;
    }
    // One output file cannot hold two boxes; the other inputs still go through.
    const auto one = RunCommand(Batch("frames -o " + Q(dir / "one.dat") + " " + Q(kRamp)));
    // This counts as a failed input, with exit code 1, and not as a usage error, which gives 2 in
    // the segment length test.
    EXPECT_EQ(one.ExitCode, 1);
    EXPECT_THAT(one.Err, HasSubstr("2 channels; -o must name an existing folder"));
    EXPECT_FALSE(std::filesystem::exists(dir / "one.dat"));
}

TEST(BatchRecordings, CsvTablesNameChannelUnitAndTheBlockWithinItsBox) {
    TTempDir dir;
    WriteRecords(dir / "a.dat", {RecordWithSamples({4096, -4096})});
    const auto frames = RunCommand(
        Batch("frames --csv " + Q(dir / "f.csv") + " " + Q(kRamp) + " " + Q(dir / "a.dat")));
    EXPECT_EQ(frames.ExitCode, 0) << frames.Err;
    const std::vector<std::string> rows = Lines(ReadFileBytes(dir / "f.csv"));
    // A header, 2 channels of 3 sweeps, and one row for the Oskan record.
    ASSERT_EQ(rows.size(), 8u);
    // start_s: each sweep's start in the recording; an Oskan record gives none.
    EXPECT_THAT(rows[1], StartsWith(kRamp.string() + ",IN 0,pA,1,09:29:21,0,sweep 1,"));
    // The third sweep starts 2 s into the recording, which moves both the time of day and start_s
    // by 2.
    EXPECT_THAT(rows[3], StartsWith(kRamp.string() + ",IN 0,pA,3,09:29:23,2,sweep 3,"));
    // The second channel's rows follow the whole first channel, and the block number starts again
    // at 1.
    EXPECT_THAT(rows[4], StartsWith(kRamp.string() + ",IN 1,A,1,09:29:21,0,sweep 1,"));
    // The Oskan record has neither a channel nor a sweep name, so those columns stay empty but
    // keep their commas and the later columns stay in place.
    EXPECT_THAT(rows[7], StartsWith((dir / "a.dat").string() + ",,mV,1,12:00:00,,"));

    // The samples table: --select picks positions in every box; values as the reader gives them.
    const auto samples =
        RunCommand(Batch("blocks --select 2 --csv " + Q(dir / "s.csv") + " " + Q(kRamp)));
    EXPECT_EQ(samples.ExitCode, 0) << samples.Err;
    // Block 2 is taken from each channel's box, so a selection of one position gives 2 blocks from
    // one file.
    EXPECT_EQ(samples.Out, "2 blocks of 1 files exported in s.csv file\n");
    const std::vector<std::string> lines = Lines(ReadFileBytes(dir / "s.csv"));
    ASSERT_EQ(lines.size(), 1u + 2 * 20000);
    EXPECT_EQ(lines[0], "file,channel,unit,block,time_ms,value\r");
    TBlockList blocks;
    ReaderFor(kRamp)->ReadBlocks(kRamp, blocks);
    // The reader lists the first channel's sweeps before the second's, so index 1 is sweep 2 of IN
    // 0.
    const TBlock& second = *blocks[1];
    EXPECT_EQ(lines[1],
              kRamp.string() + ",IN 0,pA,2,0," + ShortestText(second.PhysicalValue(0)) + "\r");
    // The step is 1 / 20 kHz = 0.05 ms. The time is written in its shortest form, without padding
    // zeros.
    EXPECT_EQ(lines[2],
              kRamp.string() + ",IN 0,pA,2,0.05," + ShortestText(second.PhysicalValue(1)) + "\r");
    EXPECT_EQ(lines[20000], kRamp.string() + ",IN 0,pA,2,999.95," +
                                ShortestText(second.PhysicalValue(19999)) + "\r");
    // The next line begins the second box: the time returns to 0 and the block number is 2 again,
    // as it counts within the box.
    EXPECT_THAT(lines[20001], StartsWith(kRamp.string() + ",IN 1,A,2,0,"));

    // The fixed-width table times each row as the CSV table does: the sample's own time.
    const auto table = RunCommand(Batch("blocks --select 2 --row-title time " + Q(kRamp)));
    EXPECT_EQ(table.ExitCode, 0) << table.Err;
    // A table per channel's box, one after the other.
    const std::vector<std::string> rowsOfTable = Lines(table.Out);
    // Each table has a title line of its own before its 20000 rows, unlike the CSV file, which has
    // one header for both boxes.
    ASSERT_EQ(rowsOfTable.size(), 2 * (1u + 20000));
    // The time fills a column of ten characters, aligned to the right with two decimals.
    EXPECT_EQ(rowsOfTable[1].substr(0, 10), "      0.00");
    EXPECT_EQ(rowsOfTable[2].substr(0, 10), "      0.05");
    EXPECT_EQ(rowsOfTable[20000].substr(0, 10), "    999.95");
}

TEST(BatchRecordings, SegmentLengthCutsContinuousRecordings) {
    const auto gapFree = SampleRecording("File_axon_1.abf"); // 1912832 samples at 10 kHz
    // 1912832 samples in pieces of 10000 make 191 full blocks and one of 2832, so 192 in all;
    // --segment 500 means 500 ms, 5000 samples at 10 kHz, and gives 382 full blocks and the same
    // remainder. A segment of 0 leaves the recording uncut. A block of n samples lasts (n - 1) /
    // 10 ms, so 2832 give 283.1 ms.
    const auto cases = std::vector<std::pair<std::string, std::string>>{
        {"", "192 blocks, 2832 - 10000 samples, duration 283.1 - 999.9 ms"},
        {"--segment 500 ", "383 blocks, 2832 - 5000 samples, duration 283.1 - 499.9 ms"},
        {"--segment 0 ", "1 block, 1912832 samples, duration 191283.1 ms"}};
    for (const auto& [option, summary] : cases) {
        const auto r = RunCommand(Batch("check " + option + Q(gapFree)));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        // Compared up to the first block's time; what follows it is left open.
        EXPECT_THAT(r.Out, StartsWith(gapFree.string() + ": " + summary + ", times 14:47:33 - "))
            << option;
    }
    // A negative length and a word are both refused as usage errors, with exit code 2 instead of
    // the 1 of a failed input.
    EXPECT_EQ(RunCommand(Batch("check --segment -1 " + Q(gapFree))).ExitCode, 2);
    EXPECT_EQ(RunCommand(Batch("frames --segment x " + Q(gapFree))).ExitCode, 2);
}

TEST(BatchRecordings, DamagedRecordingsNameFileAndFaultAndLeaveNoOutput) {
    TTempDir dir;
    // Here the cut falls inside the samples: 193344 bytes, or 96672 of the 120000 samples, remain
    // after byte 6656. A partly present recording must be refused, not shortened.
    WriteFileBytes(dir / "cut.abf", ReadFileBytes(kRamp).substr(0, 200000));
    // The header announces 2 columns, and the last row has one value. That row is the fifth line
    // of the file, which is the number the message must give.
    WriteFileBytes(dir / "ragged.atf",
                   "ATF\t1.0\n0\t2\n\"Time (s)\"\t\"Trace #1 (pA)\"\n0\t1\n0.1\n");
    const std::string fault =
        (dir / "cut.abf").string() +
        ": the data (120000 samples from byte 6656) run past the end of the file (200000 bytes)";
    const auto check =
        RunCommand(Batch("check " + Q(dir / "cut.abf") + " " + Q(dir / "ragged.atf")));
    EXPECT_EQ(check.ExitCode, 1);
    // Failed files leave the standard output empty in check, while info below still prints a short
    // line for one.
    EXPECT_EQ(check.Out, "");
    EXPECT_THAT(check.Err, HasSubstr("tervako-batch: " + fault + "\n"));
    // The second file's fault is reported too, so the first failure does not end the run.
    EXPECT_THAT(check.Err, HasSubstr((dir / "ragged.atf").string() + ": line 5"));
    const auto info = RunCommand(Batch("info " + Q(dir / "cut.abf")));
    // The standard output gets the short verdict and the standard error the exact fault.
    EXPECT_EQ(info.Out, (dir / "cut.abf").string() + ": Wrong format or file corrupted\n");
    EXPECT_THAT(info.Err, HasSubstr(fault));
    const auto csv = RunCommand(
        Batch("frames --csv " + Q(dir / "t.csv") + " " + Q(kRamp) + " " + Q(dir / "cut.abf")));
    // The intact recording comes first, yet its rows must not be left behind in a partial table.
    EXPECT_EQ(csv.ExitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "t.csv"));
}

TEST(BatchRecordings, ABundleIsDescribedCheckedAndExportedAsItsBoxes) {
    // One group, one series of 50 sweeps of "Vmon-1" (volts, shown in mV), 25000 samples at 25 kHz.
    const auto bundle = SampleRecording("test_singleFP.dat");
    // The name ends in .dat like the Oskan files above, so the format must be told from the
    // content and not from the extension.
    const auto info = RunCommand(Batch("info " + Q(bundle)));
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_EQ(info.Out, bundle.string() + ": HEKA 2x90.3, 1 series, 50 sweeps\n");

    const auto json = RunCommand(Batch("info --json " + Q(bundle)));
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    // With a single channel the box is named after the file alone, without the channel that the
    // boxes of the two-channel recording carry. The scale is already per mV, not per volt. Of the
    // 50 blocks the text checks the first, whose last sample lies at 24999 / 25 = 999.96 ms.
    EXPECT_THAT(json.Out,
                HasSubstr("\"format\":\"HEKA\",\"version\":\"2x90.3\",\"mode\":\"\","
                          "\"start\":\"2021-07-02T21:56:08.210\",\"comment\":\"\",\"tags\":[],"
                          "\"float_samples\":false,"
                          "\"channels\":[{\"name\":\"1.1 Vmon-1\",\"unit\":\"mV\","
                          "\"rate_hz\":25000,\"units_per_count\":0.03126413331388561,"
                          "\"offset\":0}],\"boxes\":[{\"name\":\"TEST_SINGLEFP.DAT\","
                          "\"channel\":\"1.1 Vmon-1\",\"unit\":\"mV\",\"blocks\":["
                          "{\"start_s\":168.4324,\"points\":25000,\"duration_ms\":999.96},"));

    const auto check = RunCommand(Batch("check " + Q(bundle)));
    EXPECT_EQ(check.ExitCode, 0) << check.Err;
    // Both times are the recording's start plus the sweep's own: 21:56:08.210 + 168.43 s is
    // 21:58:56, and + 223.45 s is 21:59:51.
    EXPECT_EQ(check.Out, bundle.string() + ": 50 blocks, 25000 samples, duration 999.96 ms, times "
                                           "21:58:56 - 21:59:51\n");

    TTempDir dir;
    const auto frames = RunCommand(Batch("frames --csv " + Q(dir / "f.csv") + " " + Q(bundle)));
    EXPECT_EQ(frames.ExitCode, 0) << frames.Err;
    const std::vector<std::string> rows = Lines(ReadFileBytes(dir / "f.csv"));
    // A header and one row per sweep.
    ASSERT_EQ(rows.size(), 51u);
    // start_s from the root's time, 168 s before the first sweep.
    EXPECT_THAT(rows[1], StartsWith(bundle.string() +
                                    ",1.1 Vmon-1,mV,1,21:58:56,168.43239974975586,sweep 1,"));
    // The table gives start_s with the full digits of its double, where the JSON summary rounds
    // it, as in 168.4324 for the first sweep.
    EXPECT_THAT(rows[50], StartsWith(bundle.string() +
                                     ",1.1 Vmon-1,mV,50,21:59:51,223.45051956176758,sweep 50,"));

    // The samples in mV as the reader gives them; the independent reader has -0.0625595 V and
    // -0.0630285 V for the first and last of sweep 50.
    const auto samples =
        RunCommand(Batch("blocks --select 50 --csv " + Q(dir / "s.csv") + " " + Q(bundle)));
    EXPECT_EQ(samples.ExitCode, 0) << samples.Err;
    const std::vector<std::string> lines = Lines(ReadFileBytes(dir / "s.csv"));
    ASSERT_EQ(lines.size(), 1u + 25000);
    TBlockList blocks;
    ReaderFor(bundle)->ReadBlocks(bundle, blocks);
    ASSERT_EQ(blocks.size(), 50u);
    const TBlock& last = *blocks[49];
    // The tolerance of 0.001 mV is far below one count, about 0.031 mV, so a value that is off by
    // a single count fails.
    EXPECT_NEAR(last.PhysicalValue(0), -62.5595, 1e-3);
    EXPECT_NEAR(last.PhysicalValue(24999), -63.0285, 1e-3);
    EXPECT_EQ(lines[1], bundle.string() + ",1.1 Vmon-1,mV,50,0," +
                            ShortestText(last.PhysicalValue(0)) + "\r");
    EXPECT_EQ(lines[25000], bundle.string() + ",1.1 Vmon-1,mV,50,999.96," +
                                ShortestText(last.PhysicalValue(24999)) + "\r");
}

TEST(BatchRecordings, ADamagedBundleNamesFileAndFaultAndLeavesNoOutput) {
    TTempDir dir;
    const auto cut = dir / "cut.dat";
    // The 50 sweeps of 25000 two-byte samples are kept whole and the cut leaves 44 bytes of the
    // pulse tree, which starts at byte 2500256. The samples alone are not enough: without the tree
    // nothing tells how they divide into sweeps.
    WriteFileBytes(cut, ReadFileBytes(SampleRecording("test_singleFP.dat")).substr(0, 2500300));
    const std::string fault = cut.string() + ": the pulse tree (46152 bytes from byte 2500256) "
                                             "lies outside the file (2500300 bytes)";
    const auto info = RunCommand(Batch("info " + Q(cut)));
    EXPECT_EQ(info.ExitCode, 1);
    // The file is still named as damaged and not taken for an Oskan recording, which has the same
    // extension.
    EXPECT_EQ(info.Out, cut.string() + ": Wrong format or file corrupted\n");
    EXPECT_THAT(info.Err, HasSubstr(fault));
    const auto check = RunCommand(Batch("check " + Q(cut)));
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_THAT(check.Err, HasSubstr("tervako-batch: " + fault + "\n"));
    const auto csv = RunCommand(Batch("frames --csv " + Q(dir / "t.csv") + " " + Q(cut)));
    // The bundle is the one input here, and its failure must not leave even an empty table with a
    // header.
    EXPECT_EQ(csv.ExitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "t.csv"));
}
