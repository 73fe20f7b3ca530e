// The batch tool's fit --csv over 10,000 synthetic Oskan blocks, run in-process: the decay after
// the negative peak and the slower wave fitted with one decay and with two, on 1, 4 and 15 jobs.
#include "batch/BatchCommands.h"
#include "core/datafiles/oskan/SynthRecording.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kBlocks = 10000;

// The recording, made once in a folder of its own.
const fs::path& Folder() {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("tervako-bench-fit-" + std::to_string(getpid()));
        fs::create_directories(d);
        TSynthOptions options;
        options.Blocks = kBlocks;
        WriteSynthRecording(d / "synth.dat", options);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("tervako-bench-fit-" + std::to_string(getpid())), ec);
        });
        return d;
    }();
    return dir;
}

void FitCsv(benchmark::State& state, const char* model) {
    const fs::path& dir = Folder();
    const std::string jobs = std::to_string(state.range(0));
    // Two measurement frames a block: the fast decay after the peak and the slow wave.
    const std::vector<std::string> args = {"tervako-batch",
                                           "fit",
                                           "--model",
                                           model,
                                           "--jobs",
                                           jobs,
                                           "--frame",
                                           "0-1:Mean",
                                           "--frame",
                                           "0-1:Mean",
                                           "--frame",
                                           "2-30:Tau",
                                           "--frame",
                                           "10-90:Tau",
                                           "--csv",
                                           (dir / "t.csv").string(),
                                           (dir / "synth.dat").string()};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    for (auto _ : state) {
        // The result line goes to standard output; the benchmark's own table goes there too.
        if (RunBatch(static_cast<int>(argv.size()), argv.data()) != 0)
            state.SkipWithError("fit --csv failed");
    }
    state.SetItemsProcessed(state.iterations() * kBlocks * 2);
}

void BM_FitCsvMono(benchmark::State& state) {
    FitCsv(state, "mono");
}
BENCHMARK(BM_FitCsvMono)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitCsvBi(benchmark::State& state) {
    FitCsv(state, "bi");
}
BENCHMARK(BM_FitCsvBi)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
