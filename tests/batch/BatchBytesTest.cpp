// The outputs of tervako-batch held against those of the first build of the program that wrote
// them: blocks, frames, both CSV tables and check, over made-up, tied, huge, refused and damaged
// recordings, small and large, with one and several jobs.
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "support/ByteDigest.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteSynth(const fs::path& file, std::int64_t blocks, std::uint64_t seed) {
    TSynthOptions options;
    options.Blocks = blocks;
    options.Seed = seed;
    WriteSynthRecording(file, options);
}

TOskanRecord Ramp(int from, std::int16_t a, std::int16_t g) {
    TOskanRecord r;
    for (int i = 0; i < kRecordSamples; ++i) r.Samples[i] = static_cast<std::int16_t>(from + i);
    r.A = a;
    r.G = g;
    return r;
}

// The recordings of the cases, in dir.
void WriteRecordings(const fs::path& dir) {
    WriteSynth(dir / "sweep.dat", 4, 1);
    WriteSynth(dir / "mid.dat", 3000, 2);
    WriteSynth(dir / "big.dat", 10000, 5);
    // Scale 512: odd samples are exact halves of a hundredth.
    std::vector<TOskanRecord> ties = {Ramp(-250, 256, 100), Ramp(-32768, 256, 100),
                                      Ramp(32266, -256, 100)};
    for (auto& r : ties) r.Duration2 = 161;
    WriteRecords(dir / "ties.dat", ties);
    WriteRecords(dir / "huge.dat",
                 {Ramp(-32768, 32767, 1), Ramp(32266, -32768, 1), Ramp(-100, 1, -1)});
    std::vector<TOskanRecord> sizes(6, Ramp(-10, 5, 100));
    sizes[2].Duration2 = 300;
    sizes[4].Duration2 = 300;
    WriteRecords(dir / "sizes.dat", sizes);
    std::vector<TOskanRecord> flat(4, Ramp(-200, 5, 100));
    flat[1].Samples.fill(7);
    WriteRecords(dir / "flat.dat", flat);
    std::vector<TOskanRecord> bad(5, Ramp(0, 5, 100));
    bad[3].G = 0;
    WriteRecords(dir / "bad.dat", bad);
    WriteRecords(dir / "trailing.dat", std::vector<TOskanRecord>(3, Ramp(3, 5, 100)), "xyz");
    WriteRecords(dir / "empty.dat", {});
    std::vector<TOskanRecord> times(3, Ramp(1, 5, 100));
    times[0].TimeText = "        ";
    times[1].TimeText = "23:59:59";
    times[1].Comment = "a, \"quoted\" comment!";
    times[2].TimeText = "7:8:9";
    times[2].Comment = "\xe9l\xe8ve";
    WriteRecords(dir / "times.dat", times);
}

// The bytes of a case's output: standard output, a file, or the files of a folder by name.
std::string OutputBytes(const fs::path& dir, const std::string& output, const std::string& out) {
    if (output.empty()) return out;
    const fs::path path = dir / output;
    if (!fs::exists(path)) return "(none)";
    if (!fs::is_directory(path)) return ReadFileBytes(path);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(path)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string all;
    for (const auto& file : files)
        all += file.filename().string() + "\n" + ReadFileBytes(file) + "\n";
    return all;
}

} // namespace

TEST(BatchBytes, EqualTheFirstBuildsOutputs) {
    TTempDir dir;
    WriteRecordings(dir.Path());
    const struct {
        const char* Args;
        const char* Output; // "": standard output; a name ending in "/": that folder's files
        int ExitCode;
        const char* Digest;
        const char* Err;
    } cases[] = {
#include "BatchBytes.inc"
    };
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove(dir / "t.csv", ec);
        fs::remove(dir / "out.dat", ec);
        fs::remove_all(dir / "outdir", ec);
        fs::create_directory(dir / "outdir");
        const auto r = RunCommand("cd " + ShellQuote(dir.Path().string()) + " && " +
                                  TERVAKO_BATCH_EXE + " " + c.Args);
        const std::string digest = ByteDigest(OutputBytes(dir.Path(), c.Output, r.Out));
        std::string err; // as a C++ literal, for the table
        for (const char ch : r.Err)
            err += ch == '\n'                ? std::string("\\n")
                   : ch == '"' || ch == '\\' ? std::string("\\") + ch
                                             : std::string(1, ch);
        std::string expectedErr = c.Err;
        const std::string mark = "@NOT_A_RECORDING@";
        for (std::size_t at; (at = expectedErr.find(mark)) != std::string::npos;)
            expectedErr.replace(at, mark.size(), NotARecordingText());
        EXPECT_TRUE(r.ExitCode == c.ExitCode && digest == c.Digest && r.Err == expectedErr)
            << "{\"" << c.Args << "\", \"" << c.Output << "\", " << r.ExitCode << ", \"" << digest
            << "\", \"" << err << "\"},";
    }
}
