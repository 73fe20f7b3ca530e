// Reading speed of the Oskan, ABF and ATF readers (MB/s), the time to open a recording as the
// program does (choose the reader, count, read), and the speed of the block measurements and
// GetCurve (blocks/s).
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/datafiles/oskan/TOskanFileReader.h"
#include "core/measure/WindowStatistics.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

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
                                "model_vc_step.atf"};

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
BENCHMARK(BM_ReadSample)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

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
