// The kinetics over sampled values: closed forms of analytic waveforms, piecewise linear shapes
// with their vertices on and between samples, the polarity, the peak's averaging, the slopes' fit
// and every result that cannot be found.
#include "core/measure/Kinetics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Values y(i x dt) for i = 0 .. n - 1.
std::vector<double> Sampled(int n, double dt, const std::function<double(double)>& y) {
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = y(i * dt);
    return values;
}

// The piecewise linear function through the vertices (t, y), constant before the first and
// after the last.
std::function<double(double)> Polyline(std::vector<std::pair<double, double>> vertices) {
    return [vertices](double t) {
        if (t <= vertices.front().first) return vertices.front().second;
        for (std::size_t k = 1; k < vertices.size(); ++k) {
            const auto [t0, y0] = vertices[k - 1];
            const auto [t1, y1] = vertices[k];
            if (t <= t1) return y0 + (y1 - y0) * (t - t0) / (t1 - t0);
        }
        return vertices.back().second;
    };
}

TSampleWindow Whole(const std::vector<double>& y) {
    return {0, static_cast<int>(y.size()) - 1};
}

struct TKinetics {
    double Peak, Latency, Rise1090, Rise2080, HalfWidth, Decay, Onset, RiseSlope, DecaySlope;
};

TKinetics Measure(const std::vector<double>& y, TSampleWindow w, double baseline, double dt,
                  const TMeasureOptions& options = {}) {
    const TPeak p = FindPeak(y, w, baseline, options);
    return {PeakValue(p),
            PeakLatency(p, dt),
            RiseTime(y, w, baseline, p, 0.1, 0.9, dt),
            RiseTime(y, w, baseline, p, 0.2, 0.8, dt),
            HalfWidth(y, baseline, p, dt),
            Decay50(y, baseline, p, dt),
            Onset(y, w, baseline, p, dt),
            MaxRiseSlope(y, w, p, options.SlopePoints, dt),
            MaxDecaySlope(y, w, p, options.SlopePoints, dt)};
}

} // namespace

// The values the literature gives, in units of the time constant; the fine sampling puts the
// linear interpolation well inside the six decimals.
TEST(Kinetics, ClosedFormsOfAnalyticWaveforms) {
    const double dt = 0.001;
    const int n = 40001; // 40 ms
    {
        // Alpha function from 1 ms, tau 2 ms: its peak 1 lies on the sample at 3 ms.
        const double tau = 2;
        const auto y = Sampled(n, dt, [&](double t) {
            const double x = (t - 1) / tau;
            return x <= 0 ? 0.0 : x * std::exp(1 - x);
        });
        const TKinetics k = Measure(y, Whole(y), 0, dt);
        EXPECT_DOUBLE_EQ(k.Peak, 1.0);
        EXPECT_NEAR(k.Latency, 3.0, 1e-12);
        EXPECT_NEAR(k.Rise1090 / tau, 0.570120, 2e-6);
        EXPECT_NEAR(k.HalfWidth / tau, 2.446386, 2e-6);
        EXPECT_NEAR(k.Decay / tau, 1.678347, 2e-6);
        EXPECT_NEAR(Area(y, Whole(y), 0, dt), std::exp(1.0) * tau * k.Peak, 1e-5);
    }
    {
        // Difference of exponentials, tau_d = 2 tau_r, from 0.5 ms.
        const double tauD = 2;
        const auto y = Sampled(n, dt, [&](double t) {
            const double s = t - 0.5;
            return s <= 0 ? 0.0 : 3 * (std::exp(-s / tauD) - std::exp(-s / (tauD / 2)));
        });
        const TKinetics k = Measure(y, Whole(y), 0, dt);
        EXPECT_NEAR(k.Rise1090 / tauD, 0.392384, 2e-6);
        EXPECT_NEAR(k.HalfWidth / tauD, 1.762747, 2e-6);
        EXPECT_NEAR(k.Latency, 0.5 + tauD * std::log(2.0), 1e-3);
    }
    {
        // A downward Gaussian pulse over a baseline of -3: Auto finds it going down.
        const double sigma = 1.5;
        const auto y = Sampled(n, dt, [&](double t) {
            return -3 - 7 * std::exp(-(t - 20) * (t - 20) / (2 * sigma * sigma));
        });
        const TKinetics k = Measure(y, Whole(y), -3, dt);
        EXPECT_NEAR(k.Peak, -7, 1e-12);
        EXPECT_NEAR(k.HalfWidth / sigma, 2.354820, 2e-6);
        EXPECT_NEAR(k.Latency, 20, 1e-9);
        // The rise of a downward response falls: the slopes keep their own signs.
        EXPECT_LT(k.RiseSlope, 0);
        EXPECT_GT(k.DecaySlope, 0);
    }
}

// Straight pieces are measured exactly, whether a vertex lies on a sample or between two.
TEST(Kinetics, PiecewiseLinearShapesExactly) {
    const double dt = 0.5;
    {
        // A step between two samples: both crossings of the rise lie in that one interval.
        const std::vector<double> y = {1, 1, 1, 51, 51, 51};
        const TKinetics k = Measure(y, Whole(y), 1, dt);
        EXPECT_NEAR(k.Rise1090, 0.8 * dt, 1e-12);
        EXPECT_NEAR(k.Rise2080, 0.6 * dt, 1e-12);
        EXPECT_NEAR(k.Onset, 2 * dt, 1e-12);
        EXPECT_TRUE(std::isnan(k.HalfWidth)); // it never comes back down
    }
    {
        // Foot at sample 10, apex 100 at sample 20, back to 0 at sample 40, over a baseline of 0.
        const auto y = Sampled(61, dt, Polyline({{5, 0}, {10, 100}, {20, 0}}));
        TMeasureOptions options;
        options.SlopePoints = 5;
        const TKinetics k = Measure(y, {4, 50}, 0, dt, options);
        EXPECT_NEAR(k.Peak, 100, 1e-12);
        EXPECT_NEAR(k.Latency, 10, 1e-12);
        EXPECT_NEAR(k.Rise1090, 0.8 * 5, 1e-12);
        EXPECT_NEAR(k.Rise2080, 0.6 * 5, 1e-12);
        EXPECT_NEAR(k.HalfWidth, 2.5 + 5, 1e-12);
        EXPECT_NEAR(k.Decay, 5, 1e-12);
        EXPECT_NEAR(k.Onset, 5, 1e-12); // the line through 20 % and 80 % meets 0 at the foot
        EXPECT_NEAR(k.RiseSlope, 20, 1e-12);
        EXPECT_NEAR(k.DecaySlope, -10, 1e-12);
        EXPECT_NEAR(Area(y, {0, 60}, 0, dt), 100 * 15 / 2.0, 1e-9);
    }
    {
        // Foot at 4.3 ms, apex 80 at 12.7 ms, 0 again at 20.1 ms, baseline 5, sampled every 1 ms:
        // the peak is the larger of the samples at 12 and 13 ms, the levels fractions of it.
        const double up = 80 / (12.7 - 4.3), down = 80 / (20.1 - 12.7);
        const auto y = Sampled(31, 1, [&](double t) {
            return 5 + Polyline({{4.3, 0}, {12.7, 80}, {20.1, 0}})(t);
        });
        const TKinetics k = Measure(y, Whole(y), 5, 1);
        const double a = std::max(up * (12 - 4.3), 80 - down * (13 - 12.7));
        EXPECT_NEAR(k.Peak, a, 1e-12);
        EXPECT_EQ(k.Latency, up * (12 - 4.3) >= 80 - down * (13 - 12.7) ? 12 : 13);
        EXPECT_NEAR(k.Rise1090, 0.8 * a / up, 1e-12);
        const double right = 20.1 - a / 2 / down;
        EXPECT_NEAR(k.HalfWidth, right - (4.3 + a / 2 / up), 1e-12);
        EXPECT_NEAR(k.Decay, right - k.Latency, 1e-12);
        EXPECT_NEAR(k.Onset, 4.3, 1e-12);
        EXPECT_NEAR(k.RiseSlope, up, 1e-12);
        EXPECT_NEAR(k.DecaySlope, -down, 1e-12);
    }
}

TEST(Kinetics, PolarityAndThePeaksMean) {
    // Up 10 then down 12 from a baseline of 0: Auto takes the larger excursion.
    const std::vector<double> y = {0, 4, 10, 4, 0, -6, -12, -6, 0};
    EXPECT_EQ(PolarityOf(y, Whole(y), 0, TPolarity::Auto), -1);
    EXPECT_EQ(PolarityOf(y, {0, 4}, 0, TPolarity::Auto), 1);
    EXPECT_EQ(PolarityOf(y, Whole(y), 1, TPolarity::Auto), -1);
    // Equal excursions count as up.
    EXPECT_EQ(PolarityOf(y, Whole(y), -1, TPolarity::Auto), 1);
    EXPECT_EQ(PolarityOf(y, Whole(y), 0, TPolarity::Up), 1);
    EXPECT_EQ(PolarityOf(y, {0, 4}, 0, TPolarity::Down), -1);

    TMeasureOptions options;
    EXPECT_EQ(FindPeak(y, Whole(y), 0, options), (TPeak{-1, 6, 12}));
    options.Polarity = TPolarity::Up;
    EXPECT_EQ(FindPeak(y, Whole(y), 0, options), (TPeak{1, 2, 10}));
    // Three points: the mean around each sample, those beyond the values left out; the mean
    // around 2 is 6, around 0 it is 2.
    options.PeakPoints = 3;
    EXPECT_EQ(FindPeak(y, Whole(y), 0, options), (TPeak{1, 2, 6}));
    options.PeakPoints = 5;
    const std::vector<double> edge = {9, 9, 0, 0, 0, 0};
    EXPECT_EQ(FindPeak(edge, Whole(edge), 0, options), (TPeak{1, 0, 6})); // (9 + 9 + 0) / 3
    // Of equal means the first wins; the window limits the peak, not the averaging.
    options.PeakPoints = 1;
    const std::vector<double> twin = {0, 5, 0, 5, 0, 7};
    EXPECT_EQ(FindPeak(twin, {0, 4}, 0, options), (TPeak{1, 1, 5}));
    options.PeakPoints = 3;
    EXPECT_EQ(FindPeak(twin, {3, 4}, 0, options), (TPeak{1, 4, 4}));
}

TEST(Kinetics, SlopesAreLeastSquaresFits) {
    std::vector<double> square(12);
    for (int i = 0; i < 12; ++i) square[static_cast<std::size_t>(i)] = i * i;
    EXPECT_DOUBLE_EQ(RunSlope(square, 3, 2, 0.5), (16 - 9) / 0.5);
    EXPECT_DOUBLE_EQ(RunSlope(square, 3, 3, 0.5), (25 - 9) / 2 / 0.5);
    EXPECT_DOUBLE_EQ(RunSlope(square, 0, 4, 1), 3); // the fit through (0,0) (1,1) (2,4) (3,9)
    // The runs end at the peak: the steepest rise of a parabola is its last run before it.
    const std::vector<double> hill = {0, 5, 9, 12, 14, 15, 14, 12, 9, 5, 0};
    const TPeak peak = FindPeak(hill, Whole(hill), 0, {});
    EXPECT_DOUBLE_EQ(MaxRiseSlope(hill, Whole(hill), peak, 2, 1), 5);
    EXPECT_DOUBLE_EQ(MaxDecaySlope(hill, Whole(hill), peak, 2, 1), -5);
    EXPECT_DOUBLE_EQ(MaxRiseSlope(hill, Whole(hill), peak, 6, 1), 3);
    EXPECT_DOUBLE_EQ(MaxDecaySlope(hill, {0, 9}, peak, 5, 2), -2.5 / 2);
}

TEST(Kinetics, AreaAndSD) {
    const std::vector<double> y = {2, 4, 8, 4};
    EXPECT_DOUBLE_EQ(Area(y, Whole(y), 2, 0.5), ((0 + 2) + (2 + 6) + (6 + 2)) / 2.0 * 0.5);
    EXPECT_DOUBLE_EQ(Area(y, {2, 2}, 2, 0.5), 0);
    EXPECT_DOUBLE_EQ(SampleSD(y, Whole(y)), std::sqrt((6.25 + 0.25 + 12.25 + 0.25) / 3));
    EXPECT_DOUBLE_EQ(SampleSD(y, {1, 1}), 0);
}

// A result that cannot be found is NaN, never 0.
TEST(Kinetics, WhatCannotBeFoundIsNotANumber) {
    const std::vector<double> hump = {0, 0, 2, 8, 10, 8, 2, 0, 0};
    const TSampleWindow whole = Whole(hump);
    const auto nan = [](double v) { return std::isnan(v); };
    struct TCase {
        const char* Name;
        std::vector<double> Y;
        TSampleWindow Window;
        TMeasureOptions Options;
        std::vector<int> NaN; // the indices into TKinetics from Rise1090 on that are NaN
    };
    TMeasureOptions up;
    up.Polarity = TPolarity::Up;
    TMeasureOptions wide;
    wide.SlopePoints = 9;
    const std::vector<TCase> cases = {
        // A response the other way with Up forced: the amplitude is not positive.
        // The peak is then the first sample, with no run before it.
        {"down with Up", {0, -1, -5, -1, 0}, {0, 4}, up, {0, 1, 2, 3, 4, 5}},
        {"on the baseline", {0, 0, 0, 0}, {0, 3}, {}, {0, 1, 2, 3, 4, 5}},
        // The window starts on the rise, above 10 % and 20 %: the rise reaches it first.
        {"rise before the window", hump, {3, 8}, {}, {0, 1, 4}},
        {"rise at 10 % only", hump, {2, 8}, {}, {0}},
        // Not back to half before the values end, nor risen from below it at their start.
        {"no decay", {0, 2, 8, 10, 9, 8}, {0, 5}, {}, {2, 3}},
        {"no start", {9, 10, 8, 2, 0}, {0, 4}, {}, {0, 1, 2, 4}},
        // The peak on the window's edge leaves no run on one side; too many points, none at all.
        {"peak first", hump, {4, 8}, {}, {0, 1, 4, 5}},
        {"peak last", hump, {0, 4}, {}, {6}},
        {"slope points beyond the window", hump, whole, wide, {5, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TKinetics k = Measure(c.Y, c.Window, 0, 1, c.Options);
        const double values[] = {k.Rise1090, k.Rise2080,  k.HalfWidth, k.Decay,
                                 k.Onset,    k.RiseSlope, k.DecaySlope};
        for (int i = 0; i < 7; ++i) {
            const bool expected = std::find(c.NaN.begin(), c.NaN.end(), i) != c.NaN.end();
            EXPECT_EQ(nan(values[i]), expected) << i << ": " << values[i];
        }
        EXPECT_FALSE(nan(k.Peak));
        EXPECT_FALSE(nan(k.Latency));
    }
    // A sample interval of 0 (a block of one sample) has no slope.
    EXPECT_TRUE(nan(MaxRiseSlope(hump, whole, FindPeak(hump, whole, 0, {}), 2, 0)));
}
