// Sweep arithmetic benchmarks: the average (with and without the deviation) and the baseline
// subtraction of a box of 1,000 blocks of 20,000 samples.
#include "core/boxes/BlockArithmetic.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kBlocks = 1000;
constexpr int kSamples = 20000;

// Both benchmarks share this box. It is built on the first call, which each of them makes before
// its timed loop, so the building is never measured. The seed is fixed, so the samples repeat from
// run to run.
const TBlockList& LongBox() {
    static const TBlockList box = [] {
        TBlockList list;
        std::mt19937 random(1);
        // The range stays inside 16 bits (-32768 to 32767), so the cast below loses nothing.
        std::uniform_int_distribution<int> noise(-30000, 30000);
        std::vector<std::int16_t> samples(kSamples);
        for (int b = 0; b < kBlocks; ++b) {
            for (auto& s : samples) s = static_cast<std::int16_t>(noise(random));
            auto block = std::make_unique<TBlock>();
            block->AddValues(samples);
            // Runs from 0.5 for b = 0 to 1.499 for b = 999.
            block->Scale = 0.5 + b * 0.001; // a scale of each block's own
            block->Offset = 0.25;
            block->Duration = 2000;
            list.push_back(std::move(block));
        }
        return list;
    }();
    return box;
}

void BM_Average(benchmark::State& state) {
    const TBlockList& box = LongBox();
    const bool withDeviation = state.range(0) != 0;
    for (auto _ : state) {
        // The result is freed at the end of each pass, so its release is part of the time.
        TBlockList result = AverageBlocks(box, withDeviation);
        benchmark::DoNotOptimize(result.front()->Items());
    }
    // iterations() is 64-bit and comes first, so the whole product is. At 20 million samples a
    // pass, an int would overflow from the 108th.
    state.SetItemsProcessed(state.iterations() * kBlocks * kSamples);
}
BENCHMARK(BM_Average)->Arg(0)->Arg(1)->ArgName("deviation")->Unit(benchmark::kMillisecond);

void BM_SubtractBaselines(benchmark::State& state) {
    const TBlockList& box = LongBox();
    for (auto _ : state) {
        TBlockList result = SubtractBaselines(box, MakeFrameSpan(1, 100));
        benchmark::DoNotOptimize(result.front()->Items());
    }
    state.SetItemsProcessed(state.iterations() * kBlocks * kSamples);
}
BENCHMARK(BM_SubtractBaselines)->Unit(benchmark::kMillisecond);

} // namespace
