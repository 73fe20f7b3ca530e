// Measurement benchmarks: every frame of 10,000 synthetic blocks measured in memory, by five
// "Mean" frames, by all sixteen kinds and by each kind alone.
#include "core/datafiles/oskan/OskanRecord.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/export/FramesExport.h"
#include "core/frames/TFrameSet.h"
#include "core/measure/TMeasureKind.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

TBlockList SynthBlocks(std::int64_t blocks) {
    TSynthOptions options;
    options.Blocks = blocks;
    TBlockList list;
    std::uint8_t bytes[kRecordSize];
    for (std::int64_t i = 0; i < blocks; ++i) {
        EncodeOskanRecord(SynthRecord(options, i), bytes);
        list.push_back(std::make_unique<TBlock>());
        DecodeOskanRecord(bytes, *list.back());
    }
    return list;
}

// Baseline (1, 8) ms, then count frames over the response (8, 60) ms: all "Mean", or kinds 0, 1,
// ... of the table.
TFrameSet ResponseFrames(int count, bool allKinds) {
    TFrameSet frames = DefaultFrameSet();
    std::vector<TFrame> list = {{MakeFrameSpan(1, 8), true, 0}, {MakeFrameSpan(11, 20), true, 0}};
    for (int k = 0; k < count; ++k)
        list.push_back({MakeFrameSpan(8, 60), true, static_cast<std::uint8_t>(allKinds ? k : 0)});
    frames.SetFrames(list);
    return frames;
}

void MeasureAll(benchmark::State& state, const TFrameSet& frames) {
    const TBlockList blocks = SynthBlocks(10000);
    const std::vector<int> enabled = EnabledFrames(frames);
    std::vector<double> values(enabled.size());
    const TExportOptions options;
    for (auto _ : state) {
        for (std::size_t b = 0; b < blocks.size(); ++b)
            MeasureFramesInto(*blocks[b], static_cast<std::int64_t>(b) + 1, frames, enabled,
                              options, 1.0, values.data());
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_MeasureFiveMeans(benchmark::State& state) {
    MeasureAll(state, ResponseFrames(5, false));
}
BENCHMARK(BM_MeasureFiveMeans)->Unit(benchmark::kMillisecond);

void BM_MeasureSixteenKinds(benchmark::State& state) {
    MeasureAll(state, ResponseFrames(static_cast<int>(MeasureKinds().size()), true));
}
BENCHMARK(BM_MeasureSixteenKinds)->Unit(benchmark::kMillisecond);

// One frame of one kind (the argument), for the cost of each row of the table.
void BM_MeasureOneKind(benchmark::State& state) {
    TFrameSet frames = DefaultFrameSet();
    frames.SetFrames({{MakeFrameSpan(1, 8), true, 0},
                      {MakeFrameSpan(11, 20), true, 0},
                      {MakeFrameSpan(8, 60), true, static_cast<std::uint8_t>(state.range(0))}});
    MeasureAll(state, frames);
    state.SetLabel(MeasureKindOf(static_cast<int>(state.range(0)))->Name);
}
BENCHMARK(BM_MeasureOneKind)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

} // namespace
