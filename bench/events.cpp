// Event detection benchmarks: 10 minutes of a gap-free recording at 20 kHz (12 million samples in
// 1 s segments) with events of 5 to 20 SDs of the noise, searched by the template fit, by
// deconvolution and (on a spike train of the same length) by threshold, each on one core.
#include "core/measure/events/DetectEvents.h"

#include "tests/support/SyntheticEvents.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kDt = 0.05;
constexpr std::int64_t kSamples = 12'000'000;
constexpr std::int64_t kSegment = 20'000;

const TBlockList& Recording() {
    static const TBlockList blocks = [] {
        const auto events = SyntheticOnsets(1, kSamples, 600, 1400, 5, 20, true);
        return SegmentBlocks(SyntheticTrace(kSamples, kDt, 0.5, 5.0, events, 1.0, 2), kDt, kSegment,
                             0.01);
    }();
    return blocks;
}

// Spikes of 100 mV every 20 to 120 ms on -65 mV with 0.5 mV of noise.
const TBlockList& SpikeTrain() {
    static const TBlockList blocks = [] {
        std::vector<double> y = SyntheticTrace(kSamples, kDt, 0.5, 5.0, {}, 0.5, 3, -65);
        const std::vector<double> spike{0, 4, 15, 40, 75, 100, 90, 60, 30, 10, -3, -6, -5, -3, -1};
        for (const TSyntheticEvent& e : SyntheticOnsets(4, kSamples, 400, 2000, 1, 1, false))
            for (std::size_t k = 0; k < spike.size(); ++k)
                y[static_cast<std::size_t>(e.Onset) + k] += spike[k];
        return SegmentBlocks(y, kDt, kSegment, 0.01);
    }();
    return blocks;
}

void Detect(benchmark::State& state, const TBlockList& blocks, TEventMethod method) {
    TEventOptions options;
    options.Method = method;
    std::size_t events = 0;
    for (auto _ : state) {
        const TEventSearch search = DetectEvents(blocks, options);
        events = search.Events.size();
        benchmark::DoNotOptimize(search.Events.data());
    }
    state.counters["events"] = static_cast<double>(events);
    state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_TemplateEvents(benchmark::State& state) {
    Detect(state, Recording(), TEventMethod::Template);
}
BENCHMARK(BM_TemplateEvents)->Unit(benchmark::kMillisecond);

void BM_DeconvolutionEvents(benchmark::State& state) {
    Detect(state, Recording(), TEventMethod::Deconvolution);
}
BENCHMARK(BM_DeconvolutionEvents)->Unit(benchmark::kMillisecond);

void BM_ThresholdSpikes(benchmark::State& state) {
    Detect(state, SpikeTrain(), TEventMethod::Threshold);
}
BENCHMARK(BM_ThresholdSpikes)->Unit(benchmark::kMillisecond);

} // namespace
