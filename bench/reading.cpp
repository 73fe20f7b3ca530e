// Reading speed of the Oskan, ABF, ATF and HEKA readers (MB/s), the time to open a recording as the
// program does (choose the reader, count, read), the NWB sample's reading on one and several
// threads with the memory its blocks hold, and the speed of the block measurements and GetCurve
// (blocks/s).
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/datafiles/oskan/TOskanFileReader.h"
#include "core/measure/WindowStatistics.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::filesystem::path& SynthFile() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("tervako-bench-" + std::to_string(::getpid()) + ".dat");
        TSynthOptions options;
        options.Blocks = 20000;
        WriteSynthRecording(p, options);
        std::atexit([] { std::filesystem::remove(SynthFile()); });
        return p;
    }();
    return path;
}

const TBlockList& Blocks() {
    static const TBlockList blocks = [] {
        TBlockList list;
        TOskanFileReader().ReadBlocks(SynthFile(), list);
        return list;
    }();
    return blocks;
}

void BM_ReadBlocks(benchmark::State& state) {
    const auto& path = SynthFile();
    TOskanFileReader reader;
    for (auto _ : state) {
        TBlockList list;
        reader.ReadBlocks(path, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadBlocks)->Unit(benchmark::kMillisecond);

// The sample recordings of the tests.
std::filesystem::path SampleFile(const char* name) {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "data" / name;
}

const char* const kSamples[] = {"File_axon_1.abf", "f1.abf", "model_vc_step.abf",
                                "model_vc_step.atf", "test_singleFP.dat"};

// ReadBlocks of a sample, in MB of the file per second.
void BM_ReadSample(benchmark::State& state) {
    const auto path = SampleFile(kSamples[state.range(0)]);
    const auto reader = ReaderFor(path);
    for (auto _ : state) {
        TBlockList list;
        reader->ReadBlocks(path, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    state.SetLabel(kSamples[state.range(0)]);
}
BENCHMARK(BM_ReadSample)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Opening a recording into blocks as a box is made: the reader chosen by content, the blocks
// counted, then read.
void BM_OpenSample(benchmark::State& state) {
    const auto path = SampleFile(kSamples[state.range(0)]);
    for (auto _ : state) {
        const auto reader = ReaderFor(path);
        benchmark::DoNotOptimize(reader->CountBlocks(path));
        TBlockList list;
        reader->ReadBlocks(path, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetLabel(kSamples[state.range(0)]);
}
BENCHMARK(BM_OpenSample)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The NWB sample beside the project's folder (not on every machine).
const std::filesystem::path kNwbSample =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "shared" /
    "formats" / "samples" / "nwb" / "BluePyEfe_99111002.nwb";

// Opening the NWB sample into blocks (counted, then read, as a box is made), with the bytes its
// blocks hold per byte of their 16-bit samples (held_per_sample_bytes: target 1.5 at most).
void BM_OpenNwbSample(benchmark::State& state) {
    if (!std::filesystem::exists(kNwbSample)) {
        state.SkipWithError("the NWB sample is not on this machine");
        return;
    }
    double held = 0, sampleBytes = 0;
    for (auto _ : state) {
        const std::size_t before = ::mallinfo2().uordblks;
        TBlockList list;
        {
            const auto reader = ReaderFor(kNwbSample);
            benchmark::DoNotOptimize(reader->CountBlocks(kNwbSample));
            reader->ReadBlocks(kNwbSample, list);
        }
        state.PauseTiming();
        held = static_cast<double>(::mallinfo2().uordblks) - static_cast<double>(before);
        sampleBytes = 0;
        for (const auto& block : list) sampleBytes += 2.0 * block->Count();
        state.ResumeTiming();
    }
    state.counters["sample_MB"] = sampleBytes / 1e6;
    state.counters["held_per_sample_bytes"] = held / sampleBytes;
}
BENCHMARK(BM_OpenNwbSample)->Unit(benchmark::kMillisecond);

// The NWB sample's blocks walked in parts on 1, 2 and 4 threads at once, each part its own
// ForEachBlock: what the one lock around the HDF5 library costs.
void BM_WalkNwbSampleInParts(benchmark::State& state) {
    if (!std::filesystem::exists(kNwbSample)) {
        state.SkipWithError("the NWB sample is not on this machine");
        return;
    }
    const auto threads = static_cast<std::int64_t>(state.range(0));
    const auto reader = ReaderFor(kNwbSample);
    const std::int64_t blocks = reader->CountBlocks(kNwbSample);
    for (auto _ : state) {
        std::vector<std::thread> running;
        for (std::int64_t t = 0; t < threads; ++t)
            running.emplace_back([&, t] {
                reader->ForEachBlock(
                    kNwbSample, blocks * t / threads, blocks * (t + 1) / threads,
                    [](std::int64_t, TBlock& block) { benchmark::DoNotOptimize(block.Items()); });
            });
        for (std::thread& thread : running) thread.join();
    }
}
BENCHMARK(BM_WalkNwbSampleInParts)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WindowStatistics(benchmark::State& state) {
    const auto& blocks = Blocks();
    const TFrameSpan base = MakeFrameSpan(0, 0.8), frame = MakeFrameSpan(3, 15);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& b : blocks)
            sum += Mean(*b, base) + MaxValue(*b, frame) + MinValue(*b, frame) + MinInMax(*b, frame);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks.size()));
    state.SetLabel("blocks (Mean + Max + Min + MinInMax)");
}
BENCHMARK(BM_WindowStatistics)->Unit(benchmark::kMillisecond);

void BM_GetCurve(benchmark::State& state) {
    const auto& blocks = Blocks();
    const auto view = static_cast<TViewType>(state.range(0));
    TData curve;
    for (auto _ : state) {
        for (const auto& b : blocks)
            b->GetCurve(view, 1.0, MakeFrameSpan(0, 0.8), MakeFrameSpan(3, 15), 50, &curve);
        benchmark::DoNotOptimize(curve.Items());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks.size()));
    state.SetLabel("blocks");
}
BENCHMARK(BM_GetCurve)->Arg(dvReal)->Arg(dvNorP)->Unit(benchmark::kMillisecond);

} // namespace
