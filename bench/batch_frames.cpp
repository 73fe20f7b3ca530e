// The batch tool's frames --csv over 100,000 synthetic Oskan blocks, run in-process: five "Mean"
// frames against all sixteen kinds, on one thread and on four (--jobs).
#include "batch/BatchCommands.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/frames/TFrameSet.h"
#include "core/measure/TMeasureKind.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kBlocks = 100000;

// The recording and the two frames files, made once in a folder of their own.
const fs::path& Folder() {
    // Runs once, on the first call, which FramesCsv makes ahead of its timed loop. The process
    // number in the name keeps two runs at the same time out of each other's folder.
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("tervako-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        TSynthOptions options;
        options.Blocks = kBlocks;
        WriteSynthRecording(d / "synth.dat", options);
        // The first pass writes five.frs and the second sixteen.frs. Both start with the same two
        // frames and measure the same span, so they differ only in the number and kinds of the
        // frames after those.
        for (const bool all : {false, true}) {
            TFrameSet frames = DefaultFrameSet();
            std::vector<TFrame> list = {{MakeFrameSpan(1, 8), true, 0},
                                        {MakeFrameSpan(11, 20), true, 0}};
            // With all false, five frames of kind 0 follow; with all true, one for each kind,
            // numbered 0 to size - 1.
            const int count = all ? static_cast<int>(MeasureKinds().size()) : 5;
            for (int k = 0; k < count; ++k)
                list.push_back(
                    {MakeFrameSpan(8, 60), true, static_cast<std::uint8_t>(all ? k : 0)});
            frames.SetFrames(list);
            frames.SaveFrames(d / (all ? "sixteen.frs" : "five.frs"));
        }
        // The handler is registered before dir is complete, so at exit dir is destroyed before the
        // handler runs. It must therefore build the path again, in the same way as above, and not
        // use dir. The error code keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("tervako-bench-" + std::to_string(getpid())), ec);
        });
        return d;
    }();
    return dir;
}

void FramesCsv(benchmark::State& state, const char* framesFile) {
    const fs::path& dir = Folder();
    const std::string jobs = std::to_string(state.range(0));
    const std::vector<std::string> args = {"tervako-batch",
                                           "frames",
                                           "--jobs",
                                           jobs,
                                           "--frames",
                                           (dir / framesFile).string(),
                                           "--csv",
                                           (dir / "t.csv").string(),
                                           (dir / "synth.dat").string()};
    // Holds pointers into the strings of args, which must stay alive and unchanged until the last
    // RunBatch.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    for (auto _ : state) {
        // The result line goes to standard output; the benchmark's own table goes there too.
        if (RunBatch(static_cast<int>(argv.size()), argv.data()) != 0)
            state.SkipWithError("frames --csv failed");
    }
    // Counts blocks, not cells, so the rates of the two frames files compare directly for the same
    // recording.
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_FramesCsvFiveMeans(benchmark::State& state) {
    FramesCsv(state, "five.frs");
}
// The argument becomes the value of --jobs. Real time is used because the processor time of the
// calling thread alone would leave out work done on other threads.
BENCHMARK(BM_FramesCsvFiveMeans)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramesCsvSixteenKinds(benchmark::State& state) {
    FramesCsv(state, "sixteen.frs");
}
BENCHMARK(BM_FramesCsvSixteenKinds)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
