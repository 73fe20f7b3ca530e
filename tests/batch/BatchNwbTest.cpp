// tervako-batch on NWB files built here: the open dialog's line, the JSON summary with a box
// per electrode and kind, check, the CSV tables of samples and frames, and a damaged NWB file
// among other inputs.
#include "core/base/Utils.h"
#include "core/datafiles/nwb/TNwbFileReader.h"
#include "support/NwbFixture.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// Splits at "\n" alone, so the "\r" that ends a CSV row stays in the string and the expected rows
// must end with it too. A final newline adds no empty line: a table of a header and 16 rows gives
// 17 lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One electrode: two responses in int16 counts of 1 mV, two stimuli in float32 pA, 4 samples
// at 1 kHz, a second apart.
void WriteCell(const std::filesystem::path& path) {
    TNwbFixture fixture;
    // Drops the fixture's default series so that the file holds just the four added below; its
    // other defaults stay as they are.
    fixture.Series.clear();
    const auto add = [&](const char* name, bool stimulus, double start, std::vector<double> v) {
        TNwbFixtureSeries s;
        s.Name = name;
        s.Stimulus = stimulus;
        s.Type = stimulus ? "CurrentClampStimulusSeries" : "CurrentClampSeries";
        s.Unit = stimulus ? "amperes" : "volts";
        s.Stored = stimulus ? H5T_IEEE_F32LE : H5T_STD_I16LE;
        // Stored value times conversion gives the SI unit, which the reader shows in mV or pA:
        // count 8 is 8 * 1e-3 V = 8 mV, and 200 is 200 * 1e-12 A = 200 pA.
        s.Conversion = stimulus ? 1e-12 : 1e-3;
        s.StartS = start;
        s.RateHz = 1000;
        s.Values = std::move(v);
        fixture.Series.push_back(s);
    };
    // Added ahead of sweep_1 although it starts a second later; the tables below must still give
    // it as block 2.
    add("sweep_2", false, 1, {5, 6, 7, 8});
    add("sweep_1", false, 0, {1, 2, 3, 4});
    add("stim_1", true, 0, {0, 100, 100, 0});
    add("stim_2", true, 1, {0, 200, 200, 0});
    WriteNwbFixture(path, fixture);
}

} // namespace

TEST(BatchNwb, InfoJsonAndCheckDescribeTheBoxesOfAnNwbFile) {
    TTempDir dir;
    const auto cell = dir / "cell.nwb";
    WriteCell(cell);
    // The multi-file open dialog's line.
    const auto info = RunCommand(Batch("info " + Q(cell)));
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    // Four series but 2 sweeps: a response and its stimulus share a sweep and go to separate
    // boxes.
    EXPECT_EQ(info.Out, cell.string() + ": NWB 2.4.0, 2 boxes, 2 sweeps\n");

    const auto json = RunCommand(Batch("info --json " + Q(cell)));
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    // The scale is not exactly 1 because 1e-3 is held in single precision: 0.0010000000474974513 V
    // per count, times 1000 for mV. float_samples describes the whole file and is true although
    // the responses are int16. The text stops before the stimulus's scale, which is left
    // unchecked.
    EXPECT_THAT(json.Out, HasSubstr("{\"file\":\"" + cell.string() +
                                    "\",\"format\":\"NWB\",\"version\":\"2.4.0\",\"mode\":\"\","
                                    "\"start\":\"2021-03-04T05:06:07.250\",\"comment\":\"\","
                                    "\"tags\":[],\"float_samples\":true,"
                                    "\"channels\":[{\"name\":\"Electrode 1\",\"unit\":\"mV\","
                                    "\"rate_hz\":1000,\"units_per_count\":1.0000000474974513,"
                                    "\"offset\":0},{\"name\":\"Electrode 1 stimulus\",\"unit\":"
                                    "\"pA\",\"rate_hz\":1000,\"units_per_count\":"));
    // The duration runs from the first sample to the last, (4 - 1) / 1000 Hz = 3 ms. Both boxes
    // share this text since each stimulus starts with its response.
    const std::string blocks = "\"blocks\":[{\"start_s\":0,\"points\":4,\"duration_ms\":3},"
                               "{\"start_s\":1,\"points\":4,\"duration_ms\":3}]}";
    EXPECT_THAT(json.Out,
                HasSubstr("\"boxes\":[{\"name\":\"CELL.NWB Electrode 1\",\"channel\":\"Electrode "
                          "1\",\"unit\":\"mV\"," +
                          blocks +
                          ",{\"name\":\"CELL.NWB Electrode 1 stimulus\",\"channel\":\"Electrode "
                          "1 stimulus\",\"unit\":\"pA\"," +
                          blocks + "]}"));

    const auto check = RunCommand(Batch("check " + Q(cell)));
    EXPECT_EQ(check.ExitCode, 0) << check.Err;
    // Both boxes are counted together here: 2 responses and 2 stimuli. The second block starts at
    // 05:06:07.250 + 1 s, shown without its fraction.
    EXPECT_EQ(check.Out,
              cell.string() + ": 4 blocks, 4 samples, duration 3 ms, times 05:06:07 - 05:06:08\n");
}

TEST(BatchNwb, CsvTablesGiveEachBoxsChannelUnitAndValues) {
    TTempDir dir;
    const auto cell = dir / "cell.nwb";
    WriteCell(cell);
    const auto samples = RunCommand(Batch("blocks --csv " + Q(dir / "s.csv") + " " + Q(cell)));
    EXPECT_EQ(samples.ExitCode, 0) << samples.Err;
    const std::vector<std::string> rows = Lines(ReadFileBytes(dir / "s.csv"));
    // A header and 4 blocks of 4 samples.
    ASSERT_EQ(rows.size(), 17U);
    // The expected texts come from the reader's own values, because the single precision scale
    // makes count 1 slightly more than 1 mV and a literal "1" would not match.
    TBlockList blocks;
    TNwbFileReader().ReadBlocks(cell, blocks);
    ASSERT_EQ(blocks.size(), 4U);
    // The responses in time order, then the stimuli.
    EXPECT_EQ(rows[1], cell.string() + ",Electrode 1,mV,1,0," +
                           ShortestText(blocks[0]->PhysicalValue(0)) + "\r");
    // Sample s of block b, both counted from 0, is in row 1 + 4b + s: here 1 + 4 * 1 + 3 = 8.
    EXPECT_EQ(rows[8], cell.string() + ",Electrode 1,mV,2,3," +
                           ShortestText(blocks[1]->PhysicalValue(3)) + "\r");
    // Row 1 + 4 * 2 + 1 = 10 is in the third block of the list, but its block number is 1 again,
    // since numbering restarts in each box.
    EXPECT_EQ(rows[10], cell.string() + ",Electrode 1 stimulus,pA,1,1," +
                            ShortestText(blocks[2]->PhysicalValue(1)) + "\r");
    // The rows above would agree with a wrongly scaled reader, so these two lines tie its values
    // to the numbers written by WriteCell.
    EXPECT_NEAR(blocks[1]->PhysicalValue(3), 8.0, 1e-6);
    EXPECT_NEAR(blocks[3]->PhysicalValue(1), 200.0, 1e-3);

    const auto frames = RunCommand(Batch("frames --csv " + Q(dir / "f.csv") + " " + Q(cell)));
    EXPECT_EQ(frames.ExitCode, 0) << frames.Err;
    const std::vector<std::string> table = Lines(ReadFileBytes(dir / "f.csv"));
    // A header and one row per block.
    ASSERT_EQ(table.size(), 5U);
    EXPECT_THAT(table[1], StartsWith(cell.string() + ",Electrode 1,mV,1,05:06:07,0,sweep_1,"));
    EXPECT_THAT(table[4],
                StartsWith(cell.string() + ",Electrode 1 stimulus,pA,2,05:06:08,1,stim_2,"));

    // A damaged NWB file among the inputs: it is named with its fault, and no table is written.
    const auto bad = dir / "bad.nwb";
    // Removing the electrode's group leaves the link inside sweep_1 pointing at nothing, while the
    // file itself remains readable HDF5.
    WriteNwbFixture(bad, TNwbFixture{},
                    [](THdf5Writer& w) { w.Remove("/general/intracellular_ephys/Electrode 1"); });
    const auto failed =
        RunCommand(Batch("blocks --csv " + Q(dir / "t.csv") + " " + Q(cell) + " " + Q(bad)));
    // The table would hold the rows of both inputs, so one bad input fails the run even though
    // cell.nwb reads well.
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_THAT(failed.Err, HasSubstr(bad.string() + ": /acquisition/sweep_1/electrode is a link "
                                                     "to /general/intracellular_ephys/Electrode 1, "
                                                     "which does not exist"));
    EXPECT_FALSE(std::filesystem::exists(dir / "t.csv"));
    // Unlike the table, info goes on past a bad input: it gets a line of its own on the standard
    // output, and the exit code still tells of the failure.
    const auto described = RunCommand(Batch("info " + Q(cell) + " " + Q(bad)));
    EXPECT_EQ(described.ExitCode, 1);
    EXPECT_THAT(described.Out, HasSubstr(bad.string() + ": Wrong format or file corrupted\n"));
}
