// tervako-batch on recordings that cost: texts of countless columns, files of countless short
// sweeps, claims no memory holds, a block larger than the memory at hand; and what the commands
// tell of a file beside its blocks: warnings, comments, tags, sweep starts without a date, names
// with control characters.
#include "core/AbfFixture.h"
#include "core/datafiles/ReaderFor.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The address sanitizer reserves far more address space than the limits of these tests allow.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string Q(const std::filesystem::path& p) {
    return ShellQuote(p.string());
}

// The command under a limit of virtual memory (in KB) and of time (in s).
std::string Limited(int kilobytes, int seconds, const std::string& args) {
    return "ulimit -v " + std::to_string(kilobytes) + "; timeout " + std::to_string(seconds) + " " +
           TERVAKO_BATCH_EXE + " " + args;
}

std::string Batch(const std::string& args) {
    return std::string(TERVAKO_BATCH_EXE) + " " + args;
}

// An ATF text of columns data columns of one signal, two rows.
std::string WideAtf(int columns) {
    std::string text = "ATF\t1.0\n0\t" + std::to_string(columns + 1) + "\n\"Time (s)\"";
    for (int c = 0; c < columns; ++c) text += "\t\"c\"";
    for (const char* time : {"\n0", "\n0.001"})
        for (int c = 0; c <= columns; ++c) text += c == 0 ? time : "\t1";
    return text + "\n";
}

// An episodic ABF file of sweeps one-sample sweeps.
TAbfFixture ShortSweeps(int sweeps) {
    TAbfFixture f;
    f.Version = 1;
    f.Episodes = sweeps;
    f.Counts.assign(static_cast<std::size_t>(sweeps), 7);
    return f;
}

} // namespace

// The commands read such files in one pass each, or in parts that each read their part alone:
// memory does not grow with the blocks and time grows with them alone. Under these limits the
// commands once ran out of memory (check held every block) or time (blocks --csv reread the file
// for every 16 blocks).
TEST(BatchCostlyFiles, ManyBlocksCostLittleMemoryAndTime) {
    if (kAddressSanitizer) GTEST_SKIP() << "no limit of address space under the sanitizer";
    TTempDir dir;
    WriteFileBytes(dir / "wide.atf", WideAtf(600000));
    WriteAbfFixture(dir / "short.abf", ShortSweeps(300000));
    for (const char* name : {"wide.atf", "short.abf"}) {
        SCOPED_TRACE(name);
        const std::string file = Q(dir / name);
        const auto check = RunCommand(Limited(120000, 60, "check --jobs 1 " + file));
        EXPECT_EQ(check.ExitCode, 0) << check.Err;
        EXPECT_THAT(check.Out,
                    HasSubstr(std::string(name)[0] == 'w' ? ": 600000 blocks, 2 samples"
                                                          : ": 300000 blocks, 1 samples"));
        const auto info = RunCommand(Limited(120000, 60, "info --json " + file));
        EXPECT_EQ(info.ExitCode, 0) << info.Err;
        EXPECT_THAT(info.Out, HasSubstr("\"points\":"));
        const auto csv = RunCommand(
            Limited(120000, 60, "blocks --jobs 1 --csv " + Q(dir / "t.csv") + " " + file));
        EXPECT_EQ(csv.ExitCode, 0) << csv.Err;
        EXPECT_THAT(csv.Out, HasSubstr("blocks of 1 files exported in t.csv file"));
    }
}

// What a header claims is checked against the file and never reserved: 4 thousand million
// one-sample sweeps of a sparse file are counted in a few megabytes.
TEST(BatchCostlyFiles, AClaimOfCountlessSweepsReservesNothing) {
    if (kAddressSanitizer) GTEST_SKIP() << "no limit of address space under the sanitizer";
    TTempDir dir;
    TAbfFixture f;
    f.Counts = {1};
    std::string bytes = AbfFixtureBytes(f);
    constexpr std::uint32_t kSweeps = 4000000000U;
    Patch<std::uint32_t>(bytes, AbfOffsets::kEpisodes2, kSweeps);
    Patch<std::uint64_t>(bytes, AbfOffsets::kDataMap + 8, kSweeps);
    const auto path = dir / "countless.abf";
    WriteFileBytes(path, bytes);
    // The data section is the builder's fifth block.
    std::filesystem::resize_file(path, 4 * 512 + 2ULL * kSweeps);
    const auto info = RunCommand(Limited(120000, 60, "info " + Q(path)));
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_EQ(info.Out, path.string() + ": ABF 2.6, 1 channel, 4000000000 sweeps\n");
    // The program would have to hold them all: refused before a block is made.
    TBlockList list;
    try {
        ReaderFor(path)->ReadBlocks(path, list);
        FAIL() << "no exception";
    } catch (const ENotEnoughMemory& e) {
        EXPECT_EQ(std::string(e.what()), path.string() + ": not enough memory to read it "
                                                         "(4000000000 blocks, 4000000000 samples)");
    }
    EXPECT_TRUE(list.empty());
}

// A block larger than the memory at hand: every command names the file and what it holds.
TEST(BatchCostlyFiles, OutOfMemoryNamesTheFileAndWhatItHolds) {
    if (kAddressSanitizer) GTEST_SKIP() << "no limit of address space under the sanitizer";
    TTempDir dir;
    TAbfFixture f;
    f.Mode = 3;
    f.Counts = {1};
    std::string bytes = AbfFixtureBytes(f);
    constexpr std::uint64_t kSamples = 100000000;
    Patch<std::uint64_t>(bytes, AbfOffsets::kDataMap + 8, kSamples);
    const auto path = dir / "huge.abf";
    WriteFileBytes(path, bytes);
    std::filesystem::resize_file(path, 4 * 512 + 2 * kSamples);
    const std::string fault = "tervako-batch: " + path.string() +
                              ": not enough memory to read it (1 block, 100000000 samples)\n";
    for (const std::string& command : std::vector<std::string>{
             "check --jobs 1 --segment 0", "info --json --segment 0", "blocks --jobs 1 --segment 0",
             "frames --jobs 1 --segment 0", "blocks --segment 0 --csv " + Q(dir / "t.csv")}) {
        SCOPED_TRACE(command);
        const auto r = RunCommand(Limited(150000, 60, command + " " + Q(path)));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_THAT(r.Err, StartsWith(fault));
        EXPECT_THAT(r.Err, ::testing::Not(HasSubstr("bad_alloc")));
    }
}

TEST(BatchCostlyFiles, SweepsThatGoBackwardsReadWithAWarning) {
    TTempDir dir;
    TAbfFixture f;
    f.Mode = 1;
    f.SynchUnitUs = 1000.0F;
    f.Episodes = 2;
    f.Synch = {{5, 1}, {2, 1}};
    f.Counts = {1, 2};
    WriteAbfFixture(dir / "back.abf", f);
    const std::string warning = "tervako-batch: " + (dir / "back.abf").string() +
                                ": warning: sweep 2 starts at 2 ms, before sweep 1 at 5 ms\n";
    for (const char* command : {"check", "info", "info --json"}) {
        SCOPED_TRACE(command);
        const auto r = RunCommand(Batch(std::string(command) + " " + Q(dir / "back.abf")));
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Err, warning);
        EXPECT_THAT(r.Out, HasSubstr((dir / "back.abf").string()));
    }
    // Sweeps in order: no warning.
    f.Synch = {{1, 1}, {2, 1}};
    WriteAbfFixture(dir / "back.abf", f);
    EXPECT_EQ(RunCommand(Batch("check " + Q(dir / "back.abf"))).Err, "");
}

TEST(BatchCostlyFiles, InfoJsonGivesTheCommentTheTagsAndSweepStartsWithoutADate) {
    TTempDir dir;
    TAbfFixture f;
    f.Comment = "cell 3";
    f.SynchUnitUs = 10.0F;
    f.Tags = {{1000, "drug on"}, {2500, "wash"}};
    f.Counts = {1, 2};
    WriteAbfFixture(dir / "tagged.abf", f);
    const auto tagged = RunCommand(Batch("info --json " + Q(dir / "tagged.abf")));
    EXPECT_EQ(tagged.ExitCode, 0) << tagged.Err;
    EXPECT_THAT(tagged.Out, HasSubstr(",\"comment\":\"cell 3\",\"tags\":[{\"time_s\":0.01,\"text\":"
                                      "\"drug on\"},{\"time_s\":0.025,\"text\":\"wash\"}],"));

    // A file of no valid date: no start and no times of day, but every sweep's place.
    const auto undated = SampleRecording("f1_saved.abf");
    const auto r = RunCommand(Batch("info --json " + Q(undated)));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Out, HasSubstr("\"start\":null,\"comment\":\"\",\"tags\":[],"));
    EXPECT_THAT(r.Out, HasSubstr("\"blocks\":[{\"start_s\":0,\"points\":50000,"));
    EXPECT_THAT(r.Out, HasSubstr("{\"start_s\":22.5,\"points\":50000,"));
    EXPECT_THAT(r.Out, ::testing::Not(HasSubstr("\"start_s\":null")));
    const auto check = RunCommand(Batch("check " + Q(undated)));
    EXPECT_EQ(check.Out, undated.string() + ": 10 blocks, 50000 samples, duration 2499.95 ms\n");
}

// Control characters of a file reach neither the terminal nor a table raw.
TEST(BatchCostlyFiles, ControlCharactersAreWrittenOut) {
    TTempDir dir;
    WriteFileBytes(dir / "esc.atf",
                   "ATF\t1.0\n1\t2\n\"Signals=\"\t\"IN\x1b[2J\"\n\"Time (s)\"\t\"Trace #1 (pA)\"\n"
                   "0\t1\n0.001\t2\n");
    const auto csv =
        RunCommand(Batch("blocks --csv " + Q(dir / "t.csv") + " " + Q(dir / "esc.atf")));
    EXPECT_EQ(csv.ExitCode, 0) << csv.Err;
    const std::string table = ReadFileBytes(dir / "t.csv");
    EXPECT_THAT(table, HasSubstr(",IN\\x1b[2J,pA,1,0,"));
    EXPECT_EQ(table.find('\x1b'), std::string::npos);
    WriteFileBytes(dir / "bad.atf", "ATF\t1.0\n0\t2\n\"Time (s)\"\t\"A\"\n0\t1\x1b]0;owned\x07\n");
    const auto check = RunCommand(Batch("check " + Q(dir / "bad.atf")));
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_THAT(check.Err, HasSubstr("line 4, column 2: \"1\\x1b]0;owned\\x07\" is not a number"));
    EXPECT_EQ(check.Err.find('\x1b'), std::string::npos);
}
