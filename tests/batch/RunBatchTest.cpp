// RunBatch run several times in one process, one command line after another and on several
// threads at once: each run sees only its own options.
#include "batch/BatchCommands.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sends what this process writes to its standard output and error (the streams and the
// descriptors both) into files, for the life of the object.
class TCapturedOutput {
public:
    // Flushes first, so that text still waiting in the buffers goes to the real output and not
    // into the files. The original descriptors are duplicated before they are replaced, since the
    // destructor needs them to undo the redirection.
    explicit TCapturedOutput(const fs::path& dir) : m_Out(dir / "out"), m_Err(dir / "err") {
        Flush();
        m_SavedOut = ::dup(STDOUT_FILENO);
        m_SavedErr = ::dup(STDERR_FILENO);
        Redirect(m_Out, STDOUT_FILENO);
        Redirect(m_Err, STDERR_FILENO);
    }
    // Flushes while the files are still in place; otherwise buffered captured text would come out
    // on the restored terminal. Then the saved descriptors go back to their numbers and the
    // duplicates are closed.
    ~TCapturedOutput() {
        Flush();
        ::dup2(m_SavedOut, STDOUT_FILENO);
        ::dup2(m_SavedErr, STDERR_FILENO);
        ::close(m_SavedOut);
        ::close(m_SavedErr);
    }
    // A copy would restore and close the same saved descriptors a second time.
    TCapturedOutput(const TCapturedOutput&) = delete;
    TCapturedOutput& operator=(const TCapturedOutput&) = delete;

    // Can be called while the capture is still on: the flush brings the file up to date before it
    // is read.
    std::string Out() const {
        Flush();
        return ReadFileBytes(m_Out);
    }
    std::string Err() const {
        Flush();
        return ReadFileBytes(m_Err);
    }

private:
    // The C++ streams and the C library buffer text separately, so both are emptied;
    // fflush(nullptr) covers all open C output streams.
    static void Flush() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
    }
    static void Redirect(const fs::path& file, int fd) {
        // After dup2 the number fd refers to the file, so the first descriptor can be closed.
        // O_CLOEXEC applies to that one alone: the duplicate does not inherit it, and child
        // processes still write to the file.
        const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(to, fd);
        ::close(to);
    }

    fs::path m_Out, m_Err;
    int m_SavedOut = -1, m_SavedErr = -1;
};

// Puts a program name in front, as main would get it. The pointers belong to the strings in args,
// which must stay unchanged until RunBatch returns.
int RunArgs(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"tervako-batch"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return RunBatch(static_cast<int>(argv.size()), argv.data());
}

// One run of RunBatch in this process.
TCommandResult RunInProcess(const std::vector<std::string>& args) {
    // The capture is declared after the folder and so destroyed first: the descriptors are
    // restored before the folder's destructor runs.
    TTempDir dir;
    TCapturedOutput captured(dir.Path());
    const int exitCode = RunArgs(args);
    // Both texts are read while the capture still stands; the braces evaluate them from left to
    // right, after the run.
    return {exitCode, captured.Out(), captured.Err()};
}

// The same command line run by the program in a process of its own.
TCommandResult RunAlone(const std::vector<std::string>& args) {
    std::string line = TERVAKO_BATCH_EXE;
    for (const std::string& arg : args) line += " " + ShellQuote(arg);
    return RunCommand(line);
}

// The marker keeps a file that was not written apart from one written empty.
std::string BytesOrNone(const fs::path& file) {
    return fs::exists(file) ? ReadFileBytes(file) : std::string("(none)");
}

void WriteSynth(const fs::path& file, std::int64_t blocks, std::uint64_t seed) {
    TSynthOptions options;
    options.Blocks = blocks;
    options.Seed = seed;
    WriteSynthRecording(file, options);
}

} // namespace

TEST(RunBatch, ASecondCommandLineDoesNotSeeTheOptionsOfTheFirst) {
    TTempDir dir;
    const std::string a = (dir / "a.dat").string(), trailing = (dir / "trailing.dat").string();
    WriteSynth(a, 5, 3);
    WriteRecords(trailing, std::vector<TOskanRecord>(2), "xyz");
    const fs::path out = dir / "out.txt", csv = dir / "t.csv", synth = dir / "synth.dat";
    const std::string o = out.string(), c = csv.string(), s = synth.string();
    // In each pair the first line sets options that the second leaves out or gives another value.
    // If one of them stayed behind, the second run would print or write something else than a new
    // process does. The failing "--x 0" line covers a run that ends before its work begins.
    const struct {
        std::vector<std::string> First, Second;
    } cases[] = {
        {{"info", "--json", "--segment", "0", a}, {"info", a}},
        {{"check", "--repair", "--jobs", "1", trailing}, {"check", trailing}},
        {{"frames", "--select", "1", "--negate", "--x", "1500", "--block-time", "ms",
          "--frame-title", "number", "--ext", "txt", "-o", o, a},
         {"frames", "-o", o, a}},
        {{"frames", "--csv", c, a}, {"frames", "-o", o, a}},
        {{"frames", "--x", "0", a}, {"frames", "-o", o, a}}, // a usage error first
        {{"blocks", "--view", "norp", "--base", "1,5", "--norm", "10,20", "--title", "number",
          "--row-title", "number", "-o", o, a},
         {"blocks", "-o", o, a}},
        {{"blocks", "--long", "-o", o, a}, {"blocks", "-o", o, a}},
        {{"blocks", "--csv", c, "--select", "2-3", a}, {"blocks", "-o", o, a}},
        {{"average", "--deviation", "--select", "1,4", "--csv", c, a}, {"average", "--csv", c, a}},
        {{"subtract", "--reference", "3", "--repair", "--csv", c, trailing},
         {"subtract", "--reference", "1", "--csv", c, trailing}},
        {{"synth", "--blocks", "3", "--seed", "9", "--duration", "50", s}, {"synth", s}},
    };
    // Removing a file that does not exist is no error for fs::remove, so this can run whichever
    // outputs a line has written.
    const auto removeOutputs = [&] {
        for (const fs::path& file : {out, csv, synth}) fs::remove(file);
    };
    for (const auto& k : cases) {
        std::string trace;
        for (const std::string& arg : k.First) trace += arg + " ";
        trace += "then";
        for (const std::string& arg : k.Second) trace += " " + arg;
        SCOPED_TRACE(trace);
        removeOutputs();
        // The result is ignored, since what matters is the state it may leave in the process, and
        // at least one first line is meant to fail.
        RunInProcess(k.First);
        // Clears the first run's files; one left here could pass for output of the second.
        removeOutputs();
        const TCommandResult second = RunInProcess(k.Second);
        // Read before the files are removed for the lone run. Both runs use the same paths, so
        // messages that name a file can be compared as they are.
        const std::string secondBytes = BytesOrNone(out) + BytesOrNone(csv) + BytesOrNone(synth);
        removeOutputs();
        const TCommandResult alone = RunAlone(k.Second);
        EXPECT_EQ(second.ExitCode, alone.ExitCode);
        EXPECT_EQ(second.Out, alone.Out);
        EXPECT_EQ(second.Err, alone.Err);
        EXPECT_EQ(secondBytes, BytesOrNone(out) + BytesOrNone(csv) + BytesOrNone(synth));
    }
}

TEST(RunBatch, RunsOnSeveralThreadsAtOnceEachWithItsOwnOptions) {
    TTempDir dir;
    const std::string a = (dir / "a.dat").string();
    WriteSynth(a, 40, 4);
    // Each line writes a file of its own; pairs of one command with different options.
    const auto out = [&](int k) { return (dir / ("out" + std::to_string(k))).string(); };
    const std::vector<std::vector<std::string>> lines = {
        {"frames", "--select", "2-30", "--negate", "--block-time", "s", "-o", out(0), a},
        {"frames", "--jobs", "2", "-o", out(1), a},
        {"blocks", "--view", "line", "--title", "number", "-o", out(2), a},
        {"blocks", "--select", "5", "-o", out(3), a},
        {"average", "--deviation", "--csv", out(4), a},
        {"average", "--select", "1-3", "--csv", out(5), a},
    };
    // Each line runs once by itself to give the bytes its file must have. The threads later
    // overwrite the same files and compare with these copies.
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        ASSERT_EQ(RunInProcess(lines[k]).ExitCode, 0) << k;
        expected.push_back(ReadFileBytes(out(static_cast<int>(k))));
    }
    constexpr int kRounds = 5;
    std::vector<int> exitCodes(lines.size() * kRounds, -1);
    // Chars rather than bools, because std::vector<bool> packs neighbours into one byte and
    // threads writing to them would race.
    std::vector<char> same(lines.size() * kRounds, 0);
    {
        // The order of these three matters: they are destroyed in reverse, so the threads are
        // joined first, then the output is restored, then the folder goes. One capture surrounds
        // all the threads, because the descriptors belong to the whole process and RunInProcess on
        // each thread would redirect them under the others.
        TTempDir logs;
        const TCapturedOutput captured(logs.Path());
        std::vector<std::jthread> threads;
        for (std::size_t k = 0; k < lines.size(); ++k)
            threads.emplace_back([&, k] {
                for (int round = 0; round < kRounds; ++round) {
                    const std::size_t at = k * kRounds + static_cast<std::size_t>(round);
                    exitCodes[at] = RunArgs(lines[k]);
                    same[at] = ReadFileBytes(out(static_cast<int>(k))) == expected[k];
                }
            });
    }
    // Checked after the capture has ended, so that a failure is printed on the real output and not
    // into the log.
    for (std::size_t at = 0; at < exitCodes.size(); ++at) {
        EXPECT_EQ(exitCodes[at], 0) << "line " << at / kRounds;
        EXPECT_TRUE(same[at]) << "line " << at / kRounds;
    }
}

// A run with streams of its own tells them what the program prints, and nothing reaches the
// process's standard output or error; runs on several threads keep their texts apart.
TEST(RunBatch, RunsWithStreamsOfItsOwn) {
    TTempDir dir;
    const std::string a = (dir / "a.dat").string(), b = (dir / "b.dat").string();
    WriteSynth(a, 12, 1);
    WriteSynth(b, 30, 2);
    const std::string missing = (dir / "missing.dat").string();
    // A plain description, a JSON one, a missing file among the inputs and a usage error, so that
    // both streams and failing exit codes are compared.
    const std::vector<std::vector<std::string>> lines = {
        {"info", a}, {"info", "--json", b}, {"check", a, missing}, {"frames", "--x", "abc", a}};
    std::vector<TCommandResult> alone;
    // Run before the capture begins, each in a process of its own, to give the expected texts.
    for (const auto& line : lines) alone.push_back(RunAlone(line));

    TTempDir logs;
    const TCapturedOutput captured(logs.Path());
    // Sized before the threads start, so that each can fill its own element without moving the
    // others.
    std::vector<TCommandResult> own(lines.size());
    {
        // The inner block ends by joining the threads, so own is complete before it is read below.
        std::vector<std::jthread> threads;
        for (std::size_t k = 0; k < lines.size(); ++k)
            threads.emplace_back([&, k] {
                std::ostringstream out, err;
                // This form takes the arguments without a program name in front, unlike the argv
                // form used by RunArgs.
                const int code = RunBatch(lines[k], out, err);
                own[k] = {code, out.str(), err.str()};
            });
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k].front());
        EXPECT_EQ(own[k].ExitCode, alone[k].ExitCode);
        EXPECT_EQ(own[k].Out, alone[k].Out);
        EXPECT_EQ(own[k].Err, alone[k].Err);
    }
    // Catches text that bypasses the given streams, which the comparisons above would miss if it
    // were printed in addition to the right text.
    EXPECT_EQ(captured.Out(), "");
    EXPECT_EQ(captured.Err(), "");
}
