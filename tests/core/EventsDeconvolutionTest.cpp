// Deconvolution: a template-shaped event divided into a Gaussian pulse at its onset, the Gaussian
// of a histogram, and the events found in synthetic traces and in pure noise.
#include "core/measure/events/DetectEvents.h"
#include "core/measure/events/HistogramGaussian.h"
#include "core/measure/events/TDeconvolution.h"

#include "support/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDt = 0.05; // 20 kHz

std::vector<std::pair<double, int>> Onsets(const TEventSearch& search, double segmentMs) {
    std::vector<std::pair<double, int>> found;
    for (const TEvent& e : search.Events)
        found.emplace_back(static_cast<double>(e.Block) * segmentMs + e.OnsetMs, e.Sign);
    return found;
}

} // namespace

TEST(EventsDeconvolution, TurnsAnEventIntoAPulseAtItsOnset) {
    // An event of 12 at sample 3000 on a baseline of -40, without noise, its tail to the end.
    const double a = 12.0, base = -40.0;
    const std::vector<double> y = SyntheticTrace(8000, kDt, 0.5, 5.0, {{3000, a}}, 0.0, 1, base);
    const std::vector<double> d = Deconvolve(y, kDt, 0.5, 5.0, 500.0);
    ASSERT_EQ(d.size(), y.size());
    // Far from the event, the baseline divided by the template's sum.
    const double level = d[500];
    EXPECT_NEAR(d[1500], level, 1e-9);
    EXPECT_NEAR(d[7000], level, 1e-9);
    // The pulse: a Gaussian of SD sqrt(ln 2) / (2 pi x 500 Hz x 0.05 ms) = 5.30 samples and area a,
    // centred on the onset.
    const double sd = std::sqrt(std::numbers::ln2) / (2 * std::numbers::pi * 500 * kDt / 1000);
    double area = 0;
    for (std::size_t i = 2000; i < 4000; ++i) area += d[i] - level;
    EXPECT_NEAR(area, a, 1e-7 * a);
    for (const int k : {0, 1, -1, 5, -5, 12}) {
        const double gauss =
            std::exp(-k * k / (2 * sd * sd)) / (std::sqrt(2 * std::numbers::pi) * sd);
        EXPECT_NEAR(d[static_cast<std::size_t>(3000 + k)] - level, a * gauss, 1e-6 * a) << k;
    }
}

TEST(EventsDeconvolution, FitsTheNoiseOfAHistogramWithRareEvents) {
    TSeededNoise noise(21);
    std::vector<double> values(200000);
    for (double& v : values) v = 3.0 + 2.0 * noise.Gaussian();
    // Events: 2 % of the values far out on one side.
    for (std::size_t i = 0; i < values.size(); i += 50) values[i] = 30.0 + noise.Uniform();
    const THistogramGaussian fit = FitHistogramGaussian(values);
    EXPECT_NEAR(fit.Mean, 3.0, 0.03);
    EXPECT_NEAR(fit.SD, 2.0, 0.02);
    // Equal values have no spread.
    EXPECT_EQ(FitHistogramGaussian(std::vector<double>(10, 4.0)).SD, 0.0);
    EXPECT_EQ(FitHistogramGaussian(std::vector<double>(10, 4.0)).Mean, 4.0);
}

TEST(EventsDeconvolution, FindsTheEventsOfBothSignsAndFewInNoise) {
    const std::int64_t n = 1200000; // 60 s at 20 kHz in 1 s segments
    const std::vector<TSyntheticEvent> events = SyntheticOnsets(7, n, 600, 1400, 5, 20, true);
    const TBlockList blocks =
        SegmentBlocks(SyntheticTrace(n, kDt, 0.5, 5.0, events, 1.0, 11), kDt, 20000, 0.01);
    TEventOptions options;
    options.Method = TEventMethod::Deconvolution; // 500 Hz, 4 SDs, either polarity
    const TEventSearch search = DetectEvents(blocks, options);
    const TDetectionScore score = ScoreDetection(events, kDt, Onsets(search, 1000), 1.0);
    EXPECT_GE(score.Found, events.size() * 95 / 100) << "of " << events.size();
    for (const TEvent& e : search.Events) ASSERT_EQ(std::signbit(e.Criterion), e.Sign < 0);

    // Pure noise, 100 s. The divided noise is a smooth Gaussian process whose spectrum rises
    // with the frequency up to the low-pass: at 4 SDs its peaks pass the threshold some 5 times
    // in 10 s (Rice's rate of crossings), at 4.5 SDs less than once.
    const TBlockList noise =
        SegmentBlocks(SyntheticTrace(2000000, kDt, 0.5, 5.0, {}, 1.0, 12), kDt, 20000, 0.01);
    EXPECT_LE(DetectEvents(noise, options).Events.size(), 60u);
    options.Sigmas = 4.5;
    EXPECT_LE(DetectEvents(noise, options).Events.size(), 10u);
    const TDetectionScore strict =
        ScoreDetection(events, kDt, Onsets(DetectEvents(blocks, options), 1000), 1.0);
    EXPECT_GE(strict.Found, events.size() * 95 / 100);
}
