// Decay fits of seeded noisy sweeps: the same minimum as an independent least-squares fit of the
// same samples, from the estimated start and from a start five times too long.
#include "core/measure/fit/DecayFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

// splitmix64: the same numbers on every machine and compiler, unlike the standard library's
// distributions.
class TSplitMix {
public:
    explicit TSplitMix(std::uint64_t seed) : m_State(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in (0, 1]: never 0, so that its log is finite.
    double Uniform() { return static_cast<double>((Next() >> 11) + 1) * 0x1.0p-53; }
    // Standard normal, Box-Muller (its cosine half).
    double Gaussian() {
        const double u = Uniform();
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

private:
    std::uint64_t m_State;
};

struct TNoisyCase {
    const char* Name;
    std::uint64_t Seed;
    TDecayModel Model;
    TFitOffset Offset; // with Baseline, B is the true C
    double Dt;         // ms
    int Count;
    // The sweep: A1 exp(-t/Tau1) + A2 exp(-t/Tau2) + C + Noise x a standard normal, t = i x Dt
    // (A2 0 for one decay).
    double A1, Tau1, A2, Tau2, C, Noise;
    // The reference fit of the same samples (A2 and Tau2 0 for one decay, C the baseline when it
    // is fixed).
    double RefA1, RefTau1, RefA2, RefTau2, RefC, RefSse;
    bool NeedsGrid = false; // the log-linear starts find no fit
};

std::vector<double> NoisySamples(const TNoisyCase& c) {
    TSplitMix random(c.Seed);
    std::vector<double> samples(c.Count);
    for (int i = 0; i < c.Count; ++i) {
        const double t = i * c.Dt;
        samples[i] = c.A1 * std::exp(-t / c.Tau1) + c.A2 * std::exp(-t / c.Tau2) + c.C +
                     c.Noise * random.Gaussian();
    }
    return samples;
}

// The reference values: scipy.optimize.least_squares, method 'lm', ftol=xtol=gtol=1e-15, on the
// samples NoisySamples writes (printed with 17 digits), the model in (A1, tau1[, A2, tau2][, C])
// with t = i x dt, started from the sweep's true parameters; with a fixed offset the fit is of the
// samples less B.
const TNoisyCase kNoisyCases[] = {
    {"MonoFree", 11, TDecayModel::Mono, TFitOffset::Free, 0.1, 400, -40, 6, 0, 1, 2.5, 1.5,
     -39.69394322, 6.07168827378, 0, 0, 2.36752729997, 889.385721966},
    {"MonoBaseline", 12, TDecayModel::Mono, TFitOffset::Baseline, 0.2, 300, 25, 12, 0, 1, -1, 2,
     25.3013499423, 11.6036116891, 0, 0, -1, 1151.00152067},
    {"MonoWeak", 13, TDecayModel::Mono, TFitOffset::Free, 0.25, 200, 5, 20, 0, 1, 0.3, 1,
     4.91272238951, 19.3158664874, 0, 0, 0.355797721756, 195.806547998},
    {"BiFree", 14, TDecayModel::Bi, TFitOffset::Free, 0.05, 1500, -60, 1.5, -25, 15, 4, 1,
     -60.0670949673, 1.50196358074, -24.8667978261, 14.8659231686, 3.93537339422, 1565.71621618},
    {"BiBaseline", 15, TDecayModel::Bi, TFitOffset::Baseline, 0.1, 1000, 30, 3, 12, 25, 0.5, 0.8,
     29.9237430744, 2.94338024512, 12.0708588199, 25.2521219438, 0.5, 662.500750884},
    {"BiOppositeSigns", 16, TDecayModel::Bi, TFitOffset::Free, 0.1, 800, -50, 2, 35, 10, -3, 0.5,
     -49.9980610284, 2.02543236425, 35.3046942146, 9.9597861849, -3.01603648876, 196.044030425},
    // A small fast decay against a large slow one of the other sign, in noise: the log-linear
    // starts lead nowhere, the grid of starts does.
    {"BiOppositeSignsNoisyBaseline", 17, TDecayModel::Bi, TFitOffset::Baseline, 0.15, 3000, 30, 6,
     -130, 50, -1.5, 4, 33.0093561499, 7.6279055005, -133.217157757, 49.2716638925, -1.5,
     48908.6236732, true},
};

// Failures name the case, not its bytes.
void PrintTo(const TNoisyCase& c, std::ostream* out) {
    *out << c.Name;
}

class FitDecayNoise : public testing::TestWithParam<TNoisyCase> {};

TDecayFitOptions OptionsOf(const TNoisyCase& c) {
    TDecayFitOptions options;
    options.Model = c.Model;
    options.Offset = c.Offset;
    options.Baseline = c.C;
    return options;
}

void ExpectNear(double value, double reference, double relative, const char* what) {
    EXPECT_NEAR(value, reference, relative * std::abs(reference)) << what;
}

TEST_P(FitDecayNoise, FindsTheMinimumOfAnIndependentFit) {
    const TNoisyCase& c = GetParam();
    const std::vector<double> samples = NoisySamples(c);
    const TDecayFitResult fit = FitDecay(samples, c.Dt, 0.0, OptionsOf(c));
    ASSERT_EQ(fit.Status, TFitStatus::Ok);
    ExpectNear(fit.Tau1Ms, c.RefTau1, 1e-4, "tau1");
    ExpectNear(fit.A1, c.RefA1, 1e-4, "A1");
    if (c.Model == TDecayModel::Bi) {
        ExpectNear(fit.Tau2Ms, c.RefTau2, 1e-4, "tau2");
        ExpectNear(fit.A2, c.RefA2, 1e-4, "A2");
    }
    EXPECT_NEAR(fit.C, c.RefC, 1e-4 * std::abs(c.RefA1)) << "C";
    // The same minimum: its sum of squares is flat in the parameters.
    ExpectNear(fit.Sse, c.RefSse, 1e-9, "sse");
}

TEST_P(FitDecayNoise, AStartFiveTimesTooLongReachesTheSameFit) {
    const TNoisyCase& c = GetParam();
    const std::vector<double> samples = NoisySamples(c);
    const TDecayFitResult estimated = FitDecay(samples, c.Dt, 0.0, OptionsOf(c));
    TDecayFitOptions options = OptionsOf(c);
    options.StartTau1Ms = 5.0 * c.RefTau1;
    options.StartTau2Ms = 5.0 * c.RefTau2;
    // From that start alone; where the search needs the grid, the other starts follow it.
    options.OtherStarts = c.NeedsGrid;
    const TDecayFitResult fit = FitDecay(samples, c.Dt, 0.0, options);
    ASSERT_EQ(fit.Status, TFitStatus::Ok);
    ExpectNear(fit.Tau1Ms, estimated.Tau1Ms, 1e-8, "tau1");
    ExpectNear(fit.A1, estimated.A1, 1e-8, "A1");
    if (c.Model == TDecayModel::Bi) {
        ExpectNear(fit.Tau2Ms, estimated.Tau2Ms, 1e-8, "tau2");
        ExpectNear(fit.A2, estimated.A2, 1e-8, "A2");
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, FitDecayNoise, testing::ValuesIn(kNoisyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
