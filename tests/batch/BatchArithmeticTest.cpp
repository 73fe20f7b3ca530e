// tervako-batch average, subtract-baseline and subtract: the table holds the program's results
// to the bit; blocks that do not match and bad options leave no table.
#include "core/boxes/BlockArithmetic.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/datafiles/oskan/TOskanFileReader.h"
#include "core/export/CsvTables.h"
#include "core/export/ExportPreparation.h"
#include "core/frames/TFrameSet.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Runs the arithmetic commands of tervako-batch as separate processes and holds their exit codes,
// texts and CSV tables against what the core functions give in this process. A case's arguments go
// through the shell command that Batch and Q build; for the expected table, ReadBox loads the same
// recording, a core function computes the result blocks and ProgramTable turns them into text. The
// cases of a test share one temporary folder and mostly one t.csv, so each must check that file
// before the next one runs.
std::string Batch(const std::string& args) {
    return std::string(TERVAKO_BATCH_EXE) + " " + args;
}
std::string Q(const fs::path& p) {
    return ShellQuote(p.string());
}

// The blocks are read first because the selection text is parsed against their number. Selecting
// drops nothing from the list: a caller can still reach block 5 as box[4] after selecting "1-2".
TBlockList ReadBox(const fs::path& file, const std::string& select = "") {
    TOskanFileReader reader;
    TBlockList box;
    reader.ReadBlocks(file, box);
    if (!select.empty())
        SelectPositions(box, ParseSelectionText(select, static_cast<std::int64_t>(box.size())));
    return box;
}

// The table of result blocks as the program makes them.
std::string ProgramTable(const fs::path& file, const TBlockList& results) {
    std::string table(kBlocksCsvHeader);
    // Rows are numbered by the place among the results, from 1, and not by the place in the
    // recording: the results of blocks 1 and 5 become 1 and 2.
    for (std::size_t i = 0; i < results.size(); ++i)
        AppendBlocksCsvRows(
            table, CsvSourceOf(file.string(), *results[i], static_cast<std::int64_t>(i) + 1, "mV"),
            *results[i]);
    return table;
}

} // namespace

TEST(BatchArithmetic, TablesHoldTheProgramsResults) {
    TTempDir dir;
    const fs::path file = dir / "sweep.dat";
    TSynthOptions options;
    // Six blocks are the fewest that the cases allow, since one of them selects 2-4,6.
    options.Blocks = 6;
    WriteSynthRecording(file, options);
    TFrameSet frames = DefaultFrameSet();
    // The span differs from the 1 to 10 expected when no frames are given, so a run that ignored
    // --frames would yield another table.
    frames.Frame(0).Span = MakeFrameSpan(40, 60);
    frames.SaveFrames(dir / "base.frs");

    // Each Program runs only in the loop below, and it captures by reference, so file must outlive
    // the loop.
    const struct {
        std::string Args;
        std::function<TBlockList()> Program;
        std::string Out;
    } cases[] = {
        {"average", [&] { return AverageBlocks(ReadBox(file), false); },
         "1 blocks of 1 files written in t.csv file\n"},
        {"average --deviation --select 2-4,6",
         [&] { return AverageBlocks(ReadBox(file, "2-4,6"), true); },
         "2 blocks of 1 files written in t.csv file\n"},
        {"subtract-baseline --select 1,5",
         [&] { return SubtractBaselines(ReadBox(file, "1,5"), MakeFrameSpan(1, 10)); },
         "2 blocks of 1 files written in t.csv file\n"},
        {"subtract-baseline --frames " + Q(dir / "base.frs"),
         [&] { return SubtractBaselines(ReadBox(file), MakeFrameSpan(40, 60)); },
         "6 blocks of 1 files written in t.csv file\n"},
        {"subtract-baseline --frame 40-60.5:Mean",
         [&] { return SubtractBaselines(ReadBox(file), MakeFrameSpan(40, 60.5)); },
         "6 blocks of 1 files written in t.csv file\n"},
        // The reference stands after the blocks it is taken from.
        {"subtract --reference 5 --select 1-2",
         [&] {
             // The selection covers blocks 1 and 2 only, yet the reference is block 5. It is found
             // at index 4, while the number handed on counts from 1.
             const TBlockList box = ReadBox(file, "1-2");
             return SubtractReferenceFrom(box, *box[4], 5);
         },
         "2 blocks of 1 files written in t.csv file\n"},
    };
    for (const auto& c : cases) {
        const auto r = RunCommand(Batch(c.Args + " --csv " + Q(dir / "t.csv") + " " + Q(file)));
        EXPECT_EQ(r.ExitCode, 0) << c.Args << r.Err;
        EXPECT_EQ(r.Out, c.Out) << c.Args;
        // The whole file is compared, header included. Program and command must be given the same
        // path, because the path goes into the source that the rows are made from.
        EXPECT_EQ(ReadFileBytes(dir / "t.csv"), ProgramTable(file, c.Program())) << c.Args;
    }
}

TEST(BatchArithmetic, BlocksThatDoNotMatchLeaveNoTable) {
    TTempDir dir;
    // All four records carry the same samples, so the duration changed below is the only thing
    // that can set a block apart.
    std::vector<TOskanRecord> records(4, RecordWithSamples({1, 2, 3}));
    records[2].Duration2 = 300; // the 3rd block lasts 150 ms, the others 100 ms
    WriteRecords(dir / "mixed.dat", records);
    // Five equal blocks keep this file valid in every case, also for --reference 5 and --select 5.
    // So exactly one of the two files fails, as the expected summary says.
    WriteRecords(dir / "good.dat", std::vector<TOskanRecord>(5, records[0]));
    // Reference 1 with no selection trips over block 3 among the blocks themselves. With --select
    // 1-2 the blocks agree and only reference 3 differs, which has a message of its own.
    const struct {
        std::string Args;
        std::string Message;
    } cases[] = {
        {"average", "3rd block have a different Size from others"},
        {"subtract --reference 1", "3rd block have a different Size from others"},
        {"subtract --reference 3 --select 1-2", kReferenceSizeText},
        {"subtract --reference 5", "--reference 5 is past the end of MIXED.DAT (4 blocks)"},
        {"average --select 5", "past the end"},
    };
    for (const auto& c : cases) {
        // Restored for each case, so finding "old" afterwards shows that this very run left the
        // table alone.
        WriteFileBytes(dir / "t.csv", "old");
        // The good file comes first: its results alone must not be enough to replace the table.
        const auto r = RunCommand(Batch(c.Args + " --csv " + Q(dir / "t.csv") + " " +
                                        Q(dir / "good.dat") + " " + Q(dir / "mixed.dat")));
        EXPECT_EQ(r.ExitCode, 1) << c.Args;
        EXPECT_THAT(r.Err, HasSubstr("mixed.dat")) << c.Args;
        EXPECT_THAT(r.Err, HasSubstr(c.Message)) << c.Args;
        EXPECT_THAT(r.Err, HasSubstr("t.csv: not written, 1 of 2 files failed")) << c.Args;
        EXPECT_EQ(ReadFileBytes(dir / "t.csv"), "old") << c.Args;
    }
    // Blocks 1, 2 and 4 share their size, and so does the reference 4.
    const auto r = RunCommand(Batch("subtract --reference 4 --select 1,2,4 --csv " +
                                    Q(dir / "t.csv") + " " + Q(dir / "mixed.dat")));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
}

TEST(BatchArithmetic, UsageErrors) {
    TTempDir dir;
    WriteRecords(dir / "a.dat", {RecordWithSamples({1})});
    const std::string a = " " + Q(dir / "a.dat");
    // In order: no --csv, no --reference, a reference below 1, an empty table name, and a
    // selection and a frame whose ends are reversed.
    for (const std::string& args :
         {"average" + a, "subtract --csv t.csv" + a, "subtract --reference 0 --csv t.csv" + a,
          "subtract-baseline --csv ''" + a, "average --select 2-1 --csv t.csv" + a,
          "subtract-baseline --frame 9-1:Mean --csv t.csv" + a}) {
        // The cases name t.csv without a folder, so the command has to run inside the temporary
        // one; elsewhere the check that no table exists would look in the wrong place.
        const auto r = RunCommand("cd " + Q(dir.Path()) + " && " + Batch(args));
        EXPECT_EQ(r.ExitCode, 2) << args;
        EXPECT_FALSE(fs::exists(dir / "t.csv")) << args;
    }
    // The table may not replace its input.
    const auto r = RunCommand(Batch("average --csv" + a + a));
    // The command line itself is well formed, hence 1 for a failed run and not 2 for wrong usage.
    EXPECT_EQ(r.ExitCode, 1);
    // 1082 bytes are one whole record, the size the file was written with.
    EXPECT_EQ(ReadFileBytes(dir / "a.dat").size(), 1082u);
}
