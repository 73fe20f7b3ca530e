// tervako-batch info, check and synth, run as a user would run them.
#include "core/base/ProgramVersion.h"
#include "core/datafiles/FileFormats.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// Runs the tervako-batch executable on small files made in a temporary folder and checks its exit
// code, standard output and standard error separately. The first tests cover info, check and
// synth; the later ones cover what the commands share: usage errors, the version, outputs that
// must not be replaced, inputs that must be refused, and signals. Throughout, 0 means success, 1 a
// file or output that failed and 2 a wrong command line. Commands go through the shell by way of
// RunCommand, except in the signal test, which forks because it needs the process id.
std::string Batch(const std::string& args) {
    return std::string(TERVAKO_BATCH_EXE) + " " + args;
}
std::string Q(const std::filesystem::path& p) {
    return ShellQuote(p.string());
}
} // namespace

TEST(BatchInfo, OneLinePerFileAndFailureWhenAnyFileCannotBeUsed) {
    TTempDir dir;
    WriteRecords(dir / "two.dat", {TOskanRecord{}, TOskanRecord{}});
    // Ten bytes are far less than the 1082 of one record.
    WriteFileBytes(dir / "ten.dat", std::string(10, 'x'));
    const auto good = RunCommand(Batch("info " + Q(dir / "two.dat")));
    EXPECT_EQ(good.ExitCode, 0);
    EXPECT_EQ(good.Out, (dir / "two.dat").string() + ": File contains 2 blocks\n");

    // The usable file stands first and the two faulty ones after it: each still gets its line, in
    // the order given, and one failure is enough for exit code 1.
    const auto mixed = RunCommand(
        Batch("info " + Q(dir / "two.dat") + " " + Q(dir / "ten.dat") + " " + Q(dir / "none.dat")));
    EXPECT_EQ(mixed.ExitCode, 1);
    EXPECT_EQ(mixed.Out, (dir / "two.dat").string() + ": File contains 2 blocks\n" +
                             (dir / "ten.dat").string() + ": Wrong format or file corrupted\n" +
                             (dir / "none.dat").string() + ": File not exists\n");
}

// An empty file, a text or a file cut before its first whole record is no recording: every
// command says so, naming the file and the formats there are, and fails.
TEST(BatchInfo, AFileOfNoKnownFormatIsNoRecordingForEveryCommand) {
    TTempDir dir;
    WriteFileBytes(dir / "empty.dat", "");
    WriteFileBytes(dir / "notes.txt", "ATF-like, but a text\n");
    WriteRecords(dir / "one.dat", {TOskanRecord{}});
    // 600 of the record's 1082 bytes, so not even the first record is whole.
    WriteFileBytes(dir / "half.dat", ReadFileBytes(dir / "one.dat").substr(0, 600));
    const std::string formats = "(" + FormatListText() + ")";
    for (const char* name : {"empty.dat", "notes.txt", "half.dat"}) {
        const std::string file = (dir / name).string();
        const std::string fault =
            "tervako-batch: " + file + ": not a recording of a known format " + formats + "\n";
        for (const std::string& command :
             std::vector<std::string>{"info", "info --json", "check", "check --repair", "blocks",
                                      "frames", "average --csv " + Q(dir / "avg.csv")}) {
            const auto r = RunCommand(Batch(command + " " + Q(file)));
            // Only the start of standard error is compared, because the average command adds a
            // line about its table.
            EXPECT_EQ(r.ExitCode, 1) << command << " " << name;
            // First; the table commands then say their table is not written.
            EXPECT_EQ(r.Err.substr(0, fault.size()), fault) << command << " " << name;
        }
        // Apart from the message on standard error, info keeps its short text on standard output.
        EXPECT_EQ(RunCommand(Batch("info " + Q(file))).Out,
                  file + ": Wrong format or file corrupted\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "avg.csv"));
}

TEST(BatchInfo, FilesThatCannotBeOpenedGiveTheSystemsReasonOnStandardError) {
    TTempDir dir;
    const auto r = RunCommand(Batch("info " + Q(dir.Path()) + " " + Q(dir / "none.dat")));
    EXPECT_EQ(r.ExitCode, 1);
    // Standard output keeps the window's own texts; the reason goes to standard error.
    EXPECT_EQ(r.Out, dir.Path().string() + ": Internal error\n" + (dir / "none.dat").string() +
                         ": File not exists\n");
    EXPECT_THAT(r.Err, HasSubstr(dir.Path().string() + ": Is a directory"));
    EXPECT_THAT(r.Err, HasSubstr((dir / "none.dat").string() + ": No such file or directory"));
}

TEST(BatchCheck, SummarisesEachFile) {
    TTempDir dir;
    TOskanRecord a, b;
    a.TimeText = "09:00:00";
    b.TimeText = "09:00:07";
    // Durations are stored in half milliseconds: 400 is 200 ms, against the default 200, which is
    // 100 ms. Two different values make check print a range.
    b.Duration2 = 400;
    WriteRecords(dir / "ab.dat", {a, b});
    const auto r = RunCommand(Batch("check " + Q(dir / "ab.dat")));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out,
              (dir / "ab.dat").string() +
                  ": 2 blocks, 501 samples, duration 100 - 200 ms, times 09:00:00 - 09:00:07\n");
}

TEST(BatchCheck, TrailingBytesNeedRepair) {
    TTempDir dir;
    // Ten bytes follow three whole records, too few for a fourth.
    WriteRecords(dir / "t.dat", {TOskanRecord{}, TOskanRecord{}, TOskanRecord{}}, "0123456789");
    WriteRecords(dir / "ok.dat", {TOskanRecord{}});
    // The refused file comes first, so the line for ok.dat shows that check went on after the
    // failure.
    const auto refused = RunCommand(Batch("check " + Q(dir / "t.dat") + " " + Q(dir / "ok.dat")));
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_THAT(refused.Err, HasSubstr((dir / "t.dat").string()));
    EXPECT_THAT(refused.Err, HasSubstr("--repair"));
    EXPECT_THAT(refused.Out,
                HasSubstr((dir / "ok.dat").string() + ": 1 block,")); // the others still run

    // With --repair the three whole records are summarised, the rest is reported with its size,
    // and the run counts as a success.
    const auto repaired = RunCommand(Batch("check --repair " + Q(dir / "t.dat")));
    EXPECT_EQ(repaired.ExitCode, 0);
    EXPECT_THAT(repaired.Out, HasSubstr(": 3 blocks, 501 samples"));
    EXPECT_THAT(repaired.Out, HasSubstr("10 trailing bytes ignored"));
}

TEST(BatchCheck, BadRecordsAndUnopenableFilesNameTheFile) {
    TTempDir dir;
    TOskanRecord bad;
    // A zero here makes the conversion of the samples divide by zero. Messages count records from
    // 1, so the second one is named as record 2.
    bad.G = 0;
    WriteRecords(dir / "g0.dat", {TOskanRecord{}, bad});
    const auto r = RunCommand(
        Batch("check " + Q(dir / "g0.dat") + " " + Q(dir / "missing.dat") + " " + Q(dir.Path())));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr((dir / "g0.dat").string() +
                                 ": record 2: Floating point division by zero"));
    EXPECT_THAT(r.Err, HasSubstr((dir / "missing.dat").string() + ": No such file or directory"));
    EXPECT_THAT(r.Err, HasSubstr(dir.Path().string() + ": Is a directory"));
    // The first record of g0.dat is good, but a file that fails later gets no partial summary.
    EXPECT_EQ(r.Out, "");
}

TEST(BatchCheck, PartsReadInParallelSumUpAsOnePass) {
    TTempDir dir;
    // Parts of several thousand records: the durations, and the times of the first and last.
    std::vector<TOskanRecord> records(20000);
    // One vector serves all three files, so the order of changes and writes matters: each file
    // holds the state at the moment it is written.
    records[0].TimeText = "01:02:03";
    // The longest duration lies well inside the file, where losing a middle part would lose it.
    // 401 half milliseconds are 200.5 ms, which the summary gives as 200.
    records[12000].Duration2 = 401;
    records[19999].TimeText = "23:00:01";
    WriteRecords(dir / "long.dat", records);
    // Index 17000 is record 17001 of the file. The number must count from the start of the file,
    // not from the start of the part that met the fault.
    records[17000].G = 0;
    WriteRecords(dir / "bad.dat", records);
    // Makes this record valid again, so that bad2.dat fails at index 9000 and nowhere else.
    records[17000].G = 100;
    records[9000].G = 0;
    WriteRecords(dir / "bad2.dat", records);
    const std::string files =
        " " + Q(dir / "long.dat") + " " + Q(dir / "bad.dat") + " " + Q(dir / "bad2.dat");
    // The run with one job is checked against fixed texts and then serves as the expected result
    // for the others.
    const auto one = RunCommand(Batch("check --jobs 1" + files));
    EXPECT_EQ(one.Out, (dir / "long.dat").string() +
                           ": 20000 blocks, 501 samples, duration 100 - 200 ms, times 01:02:03 - "
                           "23:00:01\n");
    EXPECT_EQ(one.Err, "tervako-batch: " + (dir / "bad.dat").string() +
                           ": record 17001: Floating point division by zero\ntervako-batch: " +
                           (dir / "bad2.dat").string() +
                           ": record 9001: Floating point division by zero\n");
    // The two bad files must be reported in command line order whatever the number of jobs, even
    // if the later file's fault is found first.
    for (const char* jobs : {"2", "5", "16"}) {
        const auto r = RunCommand(Batch("check --jobs " + std::string(jobs) + files));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Out, one.Out) << jobs;
        EXPECT_EQ(r.Err, one.Err) << jobs;
    }
}

TEST(BatchSynth, DeterministicAndReadable) {
    TTempDir dir;
    EXPECT_EQ(RunCommand(Batch("synth --blocks 7 --seed 3 " + Q(dir / "a.dat"))).ExitCode, 0);
    EXPECT_EQ(RunCommand(Batch("synth --blocks 7 --seed 3 " + Q(dir / "b.dat"))).ExitCode, 0);
    // The same block count and seed must give the same bytes, so nothing such as the current time
    // may enter the file.
    EXPECT_EQ(ReadFileBytes(dir / "a.dat"), ReadFileBytes(dir / "b.dat"));
    EXPECT_EQ(ReadFileBytes(dir / "a.dat").size(), 7u * 1082);
    const auto r = RunCommand(Batch("synth --blocks 3 --duration 250 " + Q(dir / "c.dat")));
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_THAT(RunCommand(Batch("check " + Q(dir / "c.dat"))).Out,
                HasSubstr("3 blocks, 501 samples, duration 250 ms"));
    EXPECT_THAT(RunCommand(Batch("synth --help")).Out, HasSubstr("SYNTHETIC"));
    // Numbers are decimal: a leading zero does not make them octal.
    EXPECT_EQ(RunCommand(Batch("synth --blocks 010 --seed 08 " + Q(dir / "d.dat"))).ExitCode, 0);
    // Read as octal, 010 would be 8 blocks, or 8656 bytes instead of 10820, and 08 would be no
    // number at all.
    EXPECT_EQ(ReadFileBytes(dir / "d.dat").size(), 10u * 1082);
}

TEST(BatchUsage, UsageErrorsExitWithTwo) {
    // The cases are no command, an unknown one, a missing file, values out of range, an unknown
    // option, and numbers that are not plain whole decimals. The files named need not exist: the
    // command line is judged before they are opened.
    for (const char* args :
         {"", "nosuchcommand", "info", "synth --blocks -3 x.dat", "synth --duration 0 x.dat",
          "check --bogus x", "synth --blocks 0x10 x.dat", "synth --seed -1 x.dat",
          "frames --jobs 2.5 x.dat"}) {
        EXPECT_EQ(RunCommand(Batch(args)).ExitCode, 2) << args;
    }
    // The message says what is wrong with the number, in plain words.
    for (const auto& [args, message] :
         {std::pair{"synth --blocks -3 x.dat", "--blocks: '-3' is below 0"},
          std::pair{"frames --jobs 0 x.dat", "--jobs: '0' is below 1"}}) {
        const auto r = RunCommand(Batch(args));
        EXPECT_EQ(r.ExitCode, 2) << args;
        EXPECT_THAT(r.Err, HasSubstr(message)) << args;
        // Catches numbers printed as floating point with six decimals, such as -3.000000.
        EXPECT_THAT(r.Err, ::testing::Not(HasSubstr("000000"))) << args;
    }
    EXPECT_EQ(RunCommand(Batch("--help")).ExitCode, 0);
    EXPECT_EQ(RunCommand(Batch("check --help")).ExitCode, 0);
}

TEST(BatchUsage, VersionIsTheProgramsAndNeedsNoCommand) {
    const auto r = RunCommand(Batch("--version"));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, BatchVersionText() + "\n");
    // The command, its package and the version, as the desktop program gives it.
    EXPECT_EQ(r.Out, "tervako-batch (tervako) " + VersionText().substr(8) + "\n");
    // The expression has to match the whole output, including the line end. It fixes the first
    // version number at 1, so a step to 2 needs a change here.
    EXPECT_THAT(r.Out,
                ::testing::MatchesRegex("tervako-batch \\(tervako\\) 1\\.[0-9]+\\.[0-9]+\n"));
}

TEST(BatchOutputs, AnOutputThatIsNoRegularFileIsNeverReplaced) {
    // A device, a pipe or a link to one (/dev/full, /dev/stdout) must not be renamed over.
    TTempDir dir;
    WriteRecords(dir / "in.dat", {TOskanRecord{}});
    // Nothing reads from this pipe, so a run that opened it for writing in the usual blocking way
    // would hang instead of failing. The assertion stops the test early because every case needs
    // the pipe.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "pipe", dir / "link");
    // Three ways of naming an output are tried: the plain argument of synth, -o and --csv. The
    // second goes through the link, which a rename would replace while leaving the pipe itself
    // intact.
    for (const std::string& args : {"synth --blocks 1 " + Q(dir / "pipe"),
                                    "frames -o " + Q(dir / "link") + " " + Q(dir / "in.dat"),
                                    "frames --csv " + Q(dir / "pipe") + " " + Q(dir / "in.dat")}) {
        const auto r = RunCommand(Batch(args));
        EXPECT_EQ(r.ExitCode, 1) << args;
        EXPECT_THAT(r.Err, HasSubstr("is not a regular file")) << args;
        EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe")) << args;
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "link")) << args;
    }
    // The three entries are in.dat, pipe and link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              3); // no temporary file left
}

TEST(BatchOutputs, AFullStandardOutputIsAFailure) {
    TTempDir dir;
    WriteRecords(dir / "in.dat", {TOskanRecord{}});
    for (const char* command : {"info", "check", "frames", "blocks"}) {
        // The inner shell carries the redirection, so only standard output goes to /dev/full,
        // where writes fail for lack of space; standard error still reaches RunCommand.
        const auto r =
            RunCommand("sh -c " + ShellQuote(Batch(std::string(command) + " " + Q(dir / "in.dat")) +
                                             " > /dev/full"));
        EXPECT_EQ(r.ExitCode, 1) << command;
        // The exports name the system's reason, and print no result text for what was not
        // written.
        const bool export_ = std::string(command) == "frames" || std::string(command) == "blocks";
        EXPECT_THAT(r.Err, HasSubstr(export_ ? "standard output: No space left on device"
                                             : "standard output: write error"))
            << command;
        EXPECT_THAT(r.Err, ::testing::Not(HasSubstr("exported"))) << command;
    }
}

TEST(BatchInputs, FilesThatAreNoRegularFileAreRefusedAtOnce) {
    // Each of these waited forever on the FIFO before: timeout ends such a run with 124.
    TTempDir dir;
    WriteRecords(dir / "in.dat", {TOskanRecord{}});
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string fifo = Q(dir / "fifo"), in = Q(dir / "in.dat");
    // The pipe takes each role a file can have here: recording, frames and settings. The last case
    // is a device that never ends, where reading to the end would not return.
    for (const std::string& args :
         {"info " + fifo, "check " + fifo, "check --repair " + fifo, "blocks " + fifo,
          "frames " + fifo, "frames --csv " + Q(dir / "t.csv") + " " + fifo,
          "blocks --frames " + fifo + " " + in, "frames --frames " + fifo + " " + in,
          "frames --settings " + fifo + " " + in, "blocks --settings " + fifo + " " + in,
          std::string("info /dev/zero")}) {
        const auto r = RunCommand("timeout 20 " + Batch(args));
        EXPECT_EQ(r.ExitCode, 1) << args;
        EXPECT_THAT(r.Err, HasSubstr(": not a regular file (a")) << args;
        // The word "zero" in the arguments decides which path the message must name, so a new case
        // with the pipe must not contain it.
        EXPECT_THAT(r.Err,
                    HasSubstr(args.find("zero") != std::string::npos ? std::string("/dev/zero")
                                                                     : (dir / "fifo").string()))
            << args;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "t.csv"));
}

TEST(BatchOutputs, ASignalRemovesTheUnfinishedOutputAndEndsTheRunAsItDoes) {
    // Every signal gets a fresh folder, so leftovers of one run cannot upset the count of entries
    // in the next.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TTempDir dir;
        const auto out = dir / "out.dat";
        WriteFileBytes(out, "old");
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Far more blocks than are written before the signal; a limit keeps a run that is
            // never signalled small.
            rlimit limit{64 << 20, 64 << 20};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // An ignored signal stays ignored across exec. Writing past the limit of 64 MiB then
            // fails as an ordinary write error, and the kernel does not end the process with
            // SIGXFSZ, which would be mistaken for the signal under test.
            std::signal(SIGXFSZ, SIG_IGN);
            ::execl(TERVAKO_BATCH_EXE, TERVAKO_BATCH_EXE, "synth", "--blocks", "100000000",
                    out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The temporary file beside the output shows that the write has begun.
        bool writing = false;
        // Waits in steps of 5 ms, about 10 seconds at most. Entries other than out.dat count only
        // once they hold data, so the signal arrives during the write and not before it.
        for (int i = 0; i < 2000 && !writing; ++i) {
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
                writing = writing || (entry.path() != out && std::filesystem::file_size(entry) > 0);
            if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // An expectation and not an assertion: the test must go on to signal and collect the child
        // even if no write was seen, or the child would be left running.
        EXPECT_TRUE(writing) << signal;
        ::kill(pid, signal);
        // The wait must come before the folder is looked at, since the child removes its temporary
        // file while it is ending.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The process must die of the signal itself. An ordinary exit with some code would hide
        // from the caller that the run was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << signal;
        // The old content survives because the new data went to the temporary file and never
        // reached out.dat.
        EXPECT_EQ(ReadFileBytes(out), "old") << signal;
    }
}
