// Reading speed of the Oskan reader (MB/s) and of the block measurements and GetCurve (blocks/s).
#include "core/datafiles/SynthRecording.h"
#include "core/datafiles/TOskanFileReader.h"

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

void BM_WindowStatistics(benchmark::State& state) {
    const auto& blocks = Blocks();
    const TFrameSpan base = MakeFrameSpan(0, 0.8), frame = MakeFrameSpan(3, 15);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& b : blocks)
            sum += b->Mean(base) + b->MaxValue(frame) + b->MinValue(frame) + b->MinInMax(frame);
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
