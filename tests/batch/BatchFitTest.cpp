// tervako-batch fit, run as a user would run it: the table's rows equal the program's fits of the
// same blocks in input order whatever the jobs, the options reach the fits, and bad input fails
// with the file named and no table written.
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/datafiles/oskan/TOskanFileReader.h"
#include "core/export/FitsCsv.h"
#include "core/export/FramesExport.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Puts args into the command line as they stand, so a caller must have passed its paths through Q
// first.
std::string Batch(const std::string& args) {
    return std::string(TERVAKO_BATCH_EXE) + " fit " + args;
}
std::string Q(const fs::path& p) {
    return ShellQuote(p.string());
}

// Records of 100 ms (sample i at 0.2 i ms) over a baseline of 50 counts, from 20 ms on a decay
// of 2000 counts with a time constant of 3 + k ms in record k.
void WriteDecays(const fs::path& file, int count) {
    // Sample 100 (20 ms) holds the peak, 50 + 2000 = 2050 counts, well within int16. Record 0
    // falls to 50 + 2000/e, about 786, at sample 115, one time constant of 3 ms later. The samples
    // before 100 stay at exactly 50, which gives the baseline window a constant level.
    std::vector<TOskanRecord> records(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < static_cast<int>(kRecordSamples); ++i)
            records[static_cast<std::size_t>(k)].Samples[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(
                    50 +
                    (i < 100 ? 0 : std::lround(2000 * std::exp(-(i - 100) * 0.2 / (3.0 + k)))));
    WriteRecords(file, records);
}

// Baseline 1-15 ms; frames 2 Tau and 4 Tau weighted over 15-90 ms, 3 Mean disabled, 5 Peak over
// 18-40 ms (whatever its kind, an enabled frame is fitted).
TFrameSet DecayFrames() {
    // Frame 1 keeps whatever DefaultFrameSet gives it. The first test expects rows for frames 2, 4
    // and 5 alone, so a change here also changes its counts and row offsets.
    TFrameSet set = DefaultFrameSet();
    set.SetCount(6);
    set.Frame(0) = {MakeFrameSpan(1, 15), true, 0};
    set.Frame(2) = {MakeFrameSpan(15, 90), true, kTauKind};
    set.Frame(3) = {MakeFrameSpan(15, 90), false, 0};
    set.Frame(4) = {MakeFrameSpan(15, 90), true, kTauWeightedKind};
    set.Frame(5) = {MakeFrameSpan(18, 40), true, 5};
    return set;
}

// The table the program makes of the files' blocks.
std::string ProgramTable(const std::vector<fs::path>& files, const TFrameSet& frames,
                         const TMeasureOptions& options, TDecayModel model) {
    std::string table = FitsCsvHeader();
    for (const fs::path& file : files) {
        // The reader and box are new for each file, so block numbers start again at 1 instead of
        // running on across files.
        TOskanFileReader reader;
        TBlockList box;
        reader.ReadBlocks(file, box);
        // The path text goes into the table, so the files must be given here spelled as on the
        // command line for the bytes to match.
        const std::string name = file.string();
        for (std::size_t i = 0; i < box.size(); ++i)
            AppendFitsCsvRows(table,
                              CsvSourceOf(name, *box[i], static_cast<std::int64_t>(i) + 1, "mV"),
                              *box[i], frames, EnabledFrames(frames), options, model);
    }
    return table;
}

// Splits a table into rows of text fields without its header. It cuts at each comma and knows
// nothing of quotes, so the fields, the file path among them, must hold no comma.
std::vector<std::vector<std::string>> Rows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        // The table ends its lines with \r\n and getline removes only the \n; a \r left over would
        // make the status read "ok\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos;
             from = comma + 1)
            fields.push_back(line.substr(from, comma - from));
        // What follows the last comma is a field too, even when empty, so a complete row gives 17
        // fields.
        fields.push_back(line.substr(from));
        rows.push_back(fields);
    }
    return rows;
}

// The columns of a row.
enum {
    // Zero-based positions in the header's order. Columns 0 to 2 are file, channel and unit; the
    // jump from kTauW (12) to kIterations (15) passes over sse and r2. A column added to the table
    // shifts these numbers.
    kBlock = 3,
    kFrame,
    kModel,
    kT0,
    kA1,
    kTau1,
    kA2,
    kTau2,
    kC,
    kTauW,
    kIterations = 15,
    kStatus
};

} // namespace

TEST(BatchFit, OneRowPerBlockAndEnabledFrameAsTheProgramFitsThem) {
    TTempDir dir;
    WriteDecays(dir / "d.dat", 4);
    TSynthOptions synth;
    synth.Blocks = 300; // several parts of the table
    WriteSynthRecording(dir / "s.dat", synth);
    // The command reads its frames from this file while the expected table uses the set in memory,
    // so saving and loading must keep the frames intact for the two to agree.
    DecayFrames().SaveFrames(dir / "d.frs");
    const std::string inputs = " " + Q(dir / "s.dat") + " " + Q(dir / "d.dat");
    const std::string expected =
        ProgramTable({dir / "s.dat", dir / "d.dat"}, DecayFrames(), {}, TDecayModel::Mono);
    // Both runs are held to the same expected bytes, so rows that came out in the order the jobs
    // finished would fail with 4 jobs.
    for (const char* jobs : {"1", "4"}) {
        const auto r = RunCommand(Batch("--jobs " + std::string(jobs) + " --frames " +
                                        Q(dir / "d.frs") + " --csv " + Q(dir / "t.csv") + inputs));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        // 300 + 4 = 304 blocks with three fitted frames each (2, 4 and 5) make 912 fits.
        EXPECT_EQ(r.Out, "912 fits from 304 blocks of 2 files exported in t.csv file\n");
        EXPECT_EQ(ReadFileBytes(dir / "t.csv"), expected) << jobs;
    }
    // Each run replaces t.csv, so this is the table of the run with 4 jobs.
    const std::string table = ReadFileBytes(dir / "t.csv");
    EXPECT_EQ(table.substr(0, table.find('\n') + 1),
              "file,channel,unit,block,frame,model,t0_ms,A1,tau1_ms,A2,tau2_ms,C,tau_w_ms,sse,r2,"
              "iterations,status\r\n");
    const auto rows = Rows(table);
    ASSERT_EQ(rows.size(), 912u);
    // The decays of d.dat: from their peak at 20 ms, single decays of 3 + k ms.
    for (int k = 0; k < 4; ++k) {
        // s.dat comes first and takes 300 * 3 = 900 rows, so block k of d.dat starts at row 900 +
        // 3k with frame 2, followed by frames 4 and 5.
        const auto& row = rows[static_cast<std::size_t>(900 + 3 * k)];
        ASSERT_EQ(row.size(), 17u);
        EXPECT_EQ(row[0], (dir / "d.dat").string());
        EXPECT_EQ(row[kBlock], std::to_string(k + 1));
        EXPECT_EQ(row[kFrame], "2");
        EXPECT_EQ(row[kModel], "mono");
        // The frame opens at 15 ms, but by default the fit starts at the peak.
        EXPECT_EQ(row[kT0], "20");
        // The tolerance is 2 %, for example 6 ± 0.12 ms for k = 3.
        EXPECT_NEAR(std::stod(row[kTau1]), 3.0 + k, 0.02 * (3.0 + k));
        EXPECT_EQ(row[kA2], "");
        EXPECT_EQ(row[kTau2], "");
        EXPECT_EQ(row[kStatus], "ok");
        EXPECT_EQ(rows[static_cast<std::size_t>(901 + 3 * k)][kFrame], "4");
        EXPECT_EQ(rows[static_cast<std::size_t>(902 + 3 * k)][kFrame], "5");
    }
}

TEST(BatchFit, ModelOffsetAndStartReachTheFits) {
    TTempDir dir;
    WriteDecays(dir / "d.dat", 2);
    // The --frame options fill the set in order from frame 0, so this text and the set built below
    // must stay in step.
    const std::string frames = " --frame 1-15:Mean --frame 0-1:Mean --frame 15-90:Tau";
    // The same two choices as --offset baseline --from start, given as numbers in a settings file.
    WriteFileBytes(dir / "s.ini", "[Options]\r\nFitOffset=1\r\nFitFrom=1\r\n");
    TMeasureOptions fixedFromStart;
    fixedFromStart.FitOffset = TFitOffset::Baseline;
    fixedFromStart.FitFrom = TFitFrom::FrameStart;
    TMeasureOptions fixedFromPeak = fixedFromStart;
    fixedFromPeak.FitFrom = TFitFrom::Peak;
    TFrameSet set = DefaultFrameSet();
    set.SetCount(3);
    set.Frame(0) = {MakeFrameSpan(1, 15), true, 0};
    set.Frame(1) = {MakeFrameSpan(0, 1), true, 0};
    set.Frame(2) = {MakeFrameSpan(15, 90), true, kTauKind};
    // Each case pairs command line arguments with the options and model they should amount to.
    // Without --model the fit is mono, and in the last case --from on the command line overrides
    // the settings file while its offset stays in force.
    const struct {
        std::string Args;
        TMeasureOptions Options;
        TDecayModel Model;
    } cases[] = {
        {"--model bi", {}, TDecayModel::Bi},
        {"--model mono --offset baseline --from start", fixedFromStart, TDecayModel::Mono},
        {"--settings " + Q(dir / "s.ini"), fixedFromStart, TDecayModel::Mono},
        {"--settings " + Q(dir / "s.ini") + " --from peak", fixedFromPeak, TDecayModel::Mono},
    };
    for (const auto& c : cases) {
        const auto r = RunCommand(
            Batch(c.Args + frames + " --csv " + Q(dir / "t.csv") + " " + Q(dir / "d.dat")));
        EXPECT_EQ(r.ExitCode, 0) << c.Args << r.Err;
        EXPECT_EQ(ReadFileBytes(dir / "t.csv"),
                  ProgramTable({dir / "d.dat"}, set, c.Options, c.Model))
            << c.Args;
    }
    // From the frame's start with C at the baseline of 50 counts.
    TOskanFileReader reader;
    TBlockList box;
    reader.ReadBlocks(dir / "d.dat", box);
    const auto start = RunCommand(Batch("--offset baseline --from start" + frames + " --csv " +
                                        Q(dir / "t.csv") + " " + Q(dir / "d.dat")));
    ASSERT_EQ(start.ExitCode, 0) << start.Err;
    const auto fixed = Rows(ReadFileBytes(dir / "t.csv"));
    // Two blocks give two rows: of the three frames only the Tau frame is fitted, not the baseline
    // or the second Mean frame.
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_EQ(fixed[0][kT0], "15");
    // Sample 0 lies on the flat 50 counts, so its physical value equals the baseline mean over
    // 1-15 ms. The near exact comparison also needs the table to print C with enough digits to
    // read back the same double.
    EXPECT_DOUBLE_EQ(std::stod(fixed[0][kC]), box[0]->PhysicalValue(0));
    // Two decays fill the second amplitude and time constant.
    RunCommand(
        Batch("--model bi" + frames + " --csv " + Q(dir / "t.csv") + " " + Q(dir / "d.dat")));
    for (const auto& row : Rows(ReadFileBytes(dir / "t.csv"))) {
        EXPECT_EQ(row[kModel], "bi");
        // The data hold a single decay, so a fit of two need not succeed; rows with another status
        // are left unchecked.
        if (row[kStatus] == "ok") {
            EXPECT_FALSE(row[kA2].empty());
            EXPECT_FALSE(row[kTau2].empty());
        }
    }
}

TEST(BatchFit, BadInputFailsNamingItAndWritesNoTable) {
    TTempDir dir;
    WriteDecays(dir / "d.dat", 2);
    const std::string input = " " + Q(dir / "d.dat");
    const std::string csv = " --csv " + Q(dir / "t.csv");
    // Faults in the arguments themselves: exit code 2 and a message quoting the offending text.
    const struct {
        std::string Args;
        std::string Err;
    } usage[] = {
        {input, "--csv is required"},
        {"--model tri" + csv + input, "tri"},
        {"--offset none" + csv + input, "none"},
        {"--from middle" + csv + input, "middle"},
        {"--peak-points 4" + csv + input, "4: the peak points are an odd number from 1 to 99"},
        {"--frame 0-5:Nope" + csv + input, "\"Nope\" is no frame type"},
        {"--select 2-x" + csv + input, "2-x"},
        {"--csv ''" + input, "the path is empty"},
    };
    // These cases must run before t.csv is created below, since they check that no such file
    // exists.
    for (const auto& c : usage) {
        const auto r = RunCommand(Batch(c.Args));
        EXPECT_EQ(r.ExitCode, 2) << c.Args;
        EXPECT_THAT(r.Err, HasSubstr(c.Err)) << c.Args;
        EXPECT_FALSE(fs::exists(dir / "t.csv")) << c.Args;
    }

    // A file that cannot be read, a selection beyond a file, a baseline window that cannot be
    // measured: the file is named, the table that was there stays.
    TOskanRecord unreadable;
    // The zero G is what makes the reader reject record 1.
    unreadable.G = 0;
    WriteRecords(dir / "bad.dat", {unreadable});
    TFrameSet backwards = DefaultFrameSet();
    // A baseline window that ends before it starts, 20 to 10 ms. It passes as a frames file and
    // fails only when block 1 is measured.
    backwards.Frame(0).Span = MakeFrameSpan(20, 10);
    backwards.SaveFrames(dir / "back.frs");
    // Known content in the output's place, which shows whether a failed run touched it.
    WriteFileBytes(dir / "t.csv", "old");
    // Faults found in the files or the data: exit code 1. In the first case a good file precedes
    // the bad one, so its finished fits must not reach the table either. d.dat has two records,
    // which puts position 3 past its end. The last case names t.csv as both input and output.
    const struct {
        std::string Args;
        std::string Err;
    } failing[] = {
        {csv + input + " " + Q(dir / "bad.dat"), (dir / "bad.dat").string() + ": record 1:"},
        {"--select 3" + csv + input,
         (dir / "d.dat").string() + ": Selection \"3\": position 3 is past the end"},
        {"--frames " + Q(dir / "back.frs") + csv + input, (dir / "d.dat").string() + ": block 1:"},
        {csv + " " + Q(dir / "t.csv"), "would replace the input"},
    };
    for (const auto& c : failing) {
        const auto r = RunCommand(Batch(c.Args));
        EXPECT_EQ(r.ExitCode, 1) << c.Args;
        EXPECT_THAT(r.Err, HasSubstr(c.Err)) << c.Args;
        EXPECT_EQ(ReadFileBytes(dir / "t.csv"), "old") << c.Args;
        // The summary line belongs to success alone; a failed run prints nothing to standard
        // output.
        EXPECT_TRUE(r.Out.empty()) << c.Args;
    }
}
