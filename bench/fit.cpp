// Decay fit benchmarks: 100,000 single-decay fits of 200 samples, and two-decay fits of 1,000
// samples, each on noisy sweeps of their own; and the cost of two-decay fits that fail, on windows
// that do not decay.
#include "core/measure/fit/DecayFit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kSweeps = 1000; // different sweeps, fitted in turn

struct TSweep {
    std::vector<double> Samples;
    double Offset = 0.0; // what the baseline mean of the sweep's block would be
};

// Sweeps of count samples, dt ms apart: decays of varied amplitude, sign and time constants with
// an offset and Gaussian noise of 2 % of the amplitude.
std::vector<TSweep> Sweeps(int count, double dt, bool two) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<TSweep> sweeps(kSweeps, TSweep{std::vector<double>(count)});
    for (TSweep& sweep : sweeps) {
        const double sign = unit(random) < 0.5 ? -1.0 : 1.0;
        const double a1 = sign * (20.0 + 80.0 * unit(random));
        const double tau1 = 1.0 + 9.0 * unit(random);
        const double a2 = two ? a1 * (0.3 + 0.7 * unit(random)) : 0.0;
        const double tau2 = tau1 * (4.0 + 4.0 * unit(random));
        const double c = 10.0 * (unit(random) - 0.5);
        for (int i = 0; i < count; ++i) {
            const double t = i * dt;
            sweep.Samples[i] = a1 * std::exp(-t / tau1) + a2 * std::exp(-t / tau2) + c +
                               0.02 * std::abs(a1) * noise(random);
        }
        sweep.Offset = c;
    }
    return sweeps;
}

void BM_MonoFits100000(benchmark::State& state) {
    const double dt = 0.1; // 200 samples: a window of 19.9 ms
    const auto sweeps = Sweeps(200, dt, false);
    TDecayFitOptions options;
    int failed = 0;
    std::int64_t iterations = 0;
    for (auto _ : state) {
        for (int f = 0; f < 100000; ++f) {
            const TDecayFitResult result = FitDecay(sweeps[f % kSweeps].Samples, dt, 0.0, options);
            failed += result.Status != TFitStatus::Ok;
            iterations += result.Iterations;
            benchmark::DoNotOptimize(result.Tau1Ms);
        }
    }
    const double fits = 100000.0 * static_cast<double>(state.iterations());
    state.counters["failed"] = failed / fits;
    state.counters["steps"] = static_cast<double>(iterations) / fits;
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_MonoFits100000)->Unit(benchmark::kMillisecond);

void BM_BiFit1000(benchmark::State& state) {
    const double dt = 0.1; // 1,000 samples: a window of 99.9 ms
    const auto sweeps = Sweeps(1000, dt, true);
    TDecayFitOptions options;
    options.Model = TDecayModel::Bi;
    options.Offset = state.range(0) != 0 ? TFitOffset::Baseline : TFitOffset::Free;
    std::int64_t f = 0;
    int failed = 0;
    std::int64_t iterations = 0;
    for (auto _ : state) {
        const TSweep& sweep = sweeps[f++ % kSweeps];
        options.Baseline = sweep.Offset;
        const TDecayFitResult result = FitDecay(sweep.Samples, dt, 0.0, options);
        failed += result.Status != TFitStatus::Ok;
        iterations += result.Iterations;
        benchmark::DoNotOptimize(result.Tau1Ms);
    }
    state.counters["failed"] = benchmark::Counter(failed, benchmark::Counter::kAvgIterations);
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BiFit1000)->Arg(0)->Arg(1)->ArgName("baseline")->Unit(benchmark::kMicrosecond);

// Every start and then the grid run before the fit gives up: the most a fit costs.
void BM_BiFit1000NoDecay(benchmark::State& state) {
    const double dt = 0.1;
    std::mt19937 random(9);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> ramp(1000);
    for (int i = 0; i < 1000; ++i) ramp[i] = 2.0 + 0.05 * i + 0.5 * noise(random);
    TDecayFitOptions options;
    options.Model = TDecayModel::Bi;
    std::int64_t iterations = 0;
    for (auto _ : state) {
        const TDecayFitResult result = FitDecay(ramp, dt, 0.0, options);
        iterations += result.Iterations;
        benchmark::DoNotOptimize(result.Status);
    }
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BiFit1000NoDecay)->Unit(benchmark::kMicrosecond);

} // namespace
