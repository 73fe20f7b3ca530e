// tervako-batch on recordings read in parts on several threads: the faults come in the order of
// one pass from the start, and a full disk leaves the old output.
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/frames/TFrameSet.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string Batch(const std::string& args) {
    return std::string(TERVAKO_BATCH_EXE) + " " + args;
}
std::string Q(const fs::path& p) {
    return ShellQuote(p.string());
}

void WriteFixture(const fs::path& file, std::int64_t blocks) {
    TSynthOptions options;
    options.Blocks = blocks;
    WriteSynthRecording(file, options);
}

std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

TEST(BatchFramesCsv, FaultsOfLargeFilesComeInTheOrderOfOnePass) {
    TTempDir dir;
    // Every block but 3000 cannot be measured (Duration 0 with a baseline from 0 ms): the first
    // one selected is named; in read.dat record 4500 cannot be read either, which wins however
    // the parts are cut.
    std::vector<TOskanRecord> records(5000);
    for (auto& r : records) r.Duration2 = 0;
    records[2999].Duration2 = 200;
    WriteRecords(dir / "measure.dat", records);
    records[4499].G = 0;
    WriteRecords(dir / "read.dat", records);
    WriteFixture(dir / "good.dat", 5000);
    TFrameSet frames = DefaultFrameSet();
    frames.Frame(0).Span = MakeFrameSpan(0, 10);
    frames.SaveFrames(dir / "zero.frs");
    WriteFileBytes(dir / "t.csv", "old");
    WriteFileBytes(dir / "t.csv", "old");
    std::string one;
    for (const char* jobs : {"1", "3", "8"}) {
        const auto r = RunCommand(Batch("frames --frames " + Q(dir / "zero.frs") + " --jobs " +
                                        jobs + " --csv " + Q(dir / "t.csv") + " " +
                                        Q(dir / "good.dat") + " " + Q(dir / "read.dat") + " " +
                                        Q(dir / "measure.dat") + " --select 2999-5000"));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "tervako-batch: " + (dir / "read.dat").string() +
                             ": record 4500: Floating point division by zero\ntervako-batch: " +
                             (dir / "measure.dat").string() +
                             ": block 2999: Floating point division by zero\ntervako-batch: " +
                             (dir / "t.csv").string() + ": not written, 2 of 3 files failed\n");
        EXPECT_EQ(ReadFileBytes(dir / "t.csv"), "old");
        // The good file alone, the same table whatever the jobs.
        const auto good =
            RunCommand(Batch("blocks --jobs " + std::string(jobs) + " --csv " + Q(dir / "g.csv") +
                             " --select 4990-5000 " + Q(dir / "good.dat")));
        EXPECT_EQ(good.ExitCode, 0) << good.Err;
        if (one.empty()) one = ReadFileBytes(dir / "g.csv");
        EXPECT_EQ(ReadFileBytes(dir / "g.csv"), one) << jobs;
        EXPECT_EQ(FilesIn(dir.Path()), 6u); // no temporary file left
    }
}

TEST(BatchBlocks, AFullDiskLeavesTheOldOutputAndNamesIt) {
    TTempDir dir;
    WriteFixture(dir / "big.dat", 3000); // a table of 15 MB, written in two bands
    WriteFileBytes(dir / "out.dat", "old");
    for (const char* jobs : {"1", "4"}) {
        // Writes past a few MB fail as on a full disk.
        const auto r = RunCommand("trap '' XFSZ; ulimit -f 4096; " +
                                  Batch("blocks --jobs " + std::string(jobs) + " -o " +
                                        Q(dir / "out.dat") + " " + Q(dir / "big.dat")));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "tervako-batch: " + (dir / "big.dat").string() + ": Unable to write to " +
                             (dir / "out.dat").string() + ": File too large\n");
        EXPECT_EQ(ReadFileBytes(dir / "out.dat"), "old");
        EXPECT_EQ(FilesIn(dir.Path()), 2u); // no temporary file left
    }
}
