// Template detection: the template's shape, the criterion of every offset against the fit
// computed directly, and the events found in synthetic traces and in pure noise.
#include "core/measure/events/DetectEvents.h"
#include "core/measure/events/TTemplateMatch.h"

#include "support/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDt = 0.05; // 20 kHz

// The criterion at offset t as its definition has it: the least-squares scale and offset of the
// template over y[t .. t + L - 1] from the window's own sums, and scale / sqrt(SSE / (L - 1)),
// SSE summed from the residuals themselves.
double DirectCriterion(const std::vector<double>& y, const std::vector<double>& shape,
                       std::size_t t) {
    const std::size_t n = shape.size();
    double sy = 0, st = 0, stt = 0, sty = 0;
    for (std::size_t j = 0; j < n; ++j) {
        sy += y[t + j];
        st += shape[j];
        stt += shape[j] * shape[j];
        sty += shape[j] * y[t + j];
    }
    const double len = static_cast<double>(n);
    const double scale = (sty - st * sy / len) / (stt - st * st / len);
    const double offset = (sy - scale * st) / len;
    double sse = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double r = y[t + j] - scale * shape[j] - offset;
        sse += r * r;
    }
    return scale / std::sqrt(sse / (len - 1));
}

std::vector<std::pair<double, int>> Onsets(const TEventSearch& search, double segmentMs) {
    std::vector<std::pair<double, int>> found;
    for (const TEvent& e : search.Events)
        found.emplace_back(static_cast<double>(e.Block) * segmentMs + e.OnsetMs, e.Sign);
    return found;
}

} // namespace

TEST(EventsTemplate, HasItsLengthAndPeak) {
    const std::vector<double> shape = EventTemplate(kDt, 0.5, 5.0);
    ASSERT_EQ(shape.size(), 501u); // 25 ms in steps of 0.05 ms, both ends
    EXPECT_EQ(shape[0], 0.0);
    // The curve's peak is at 0.5 ln 11 = 1.199 ms, between samples 23 and 24, and is 1.
    const auto top = std::max_element(shape.begin(), shape.end()) - shape.begin();
    EXPECT_EQ(top, 24);
    EXPECT_LT(shape[24], 1.0);
    EXPECT_GT(shape[24], 0.999);
    // The last sample at 25 ms = 5 decay time constants: e^-5 (1 - e^-50) over the peak
    // e^(-ln 11 / 10) x 10 / 11.
    EXPECT_NEAR(shape[500], std::exp(-5.0) / (std::exp(-std::log(11.0) / 10) * 10.0 / 11.0), 1e-12);
    EXPECT_EQ(EventTemplate(0.1, 1.0, 2.0).size(), 101u);
}

TEST(EventsTemplate, CriterionEqualsTheFitOfEachOffset) {
    // Far from 0, with events of both signs: the running sums must not lose the fit's precision.
    const std::int64_t n = 9000;
    const std::vector<TSyntheticEvent> events{{600, 12.0}, {3000, -7.0}, {3590, 20.0}, {7700, -5}};
    const std::vector<double> y = SyntheticTrace(n, kDt, 0.5, 5.0, events, 1.0, 5, -65.0);
    // A short template correlated directly, and long ones through the FFT (one that fills two
    // transforms' runs and a third alone, and one whose runs end within the trace).
    for (const double tauDecay : {0.15, 5.0, 2.0}) {
        const std::vector<double> shape = EventTemplate(kDt, 0.5 * tauDecay / 5, tauDecay);
        const std::vector<double> criterion = TemplateCriterion(y, shape);
        ASSERT_EQ(criterion.size(), y.size() - shape.size() + 1);
        double worst = 0;
        for (std::size_t t = 0; t < criterion.size(); ++t) {
            const double direct = DirectCriterion(y, shape, t);
            // Relative where the criterion counts (near the threshold and above); near 0 both
            // sums cancel to the same few last digits.
            worst = std::max(worst,
                             std::fabs(criterion[t] - direct) / std::max(std::fabs(direct), 1.0));
        }
        EXPECT_LT(worst, 1e-9) << "template of " << shape.size() << " samples";
    }
    EXPECT_TRUE(
        TemplateCriterion(std::vector<double>(400, 1.0), EventTemplate(kDt, 0.5, 5)).empty());
}

TEST(EventsTemplate, FindsTheEventsOfBothSignsAndNoneInNoise) {
    // 60 s at 20 kHz in 1 s segments: events of 5 to 20 SDs of the noise, either sign.
    const std::int64_t n = 1200000;
    const std::vector<TSyntheticEvent> events = SyntheticOnsets(7, n, 600, 1400, 5, 20, true);
    const TBlockList blocks =
        SegmentBlocks(SyntheticTrace(n, kDt, 0.5, 5.0, events, 1.0, 11), kDt, 20000, 0.01);
    TEventOptions options; // template, criterion 4, either polarity
    const TEventSearch search = DetectEvents(blocks, options);
    const TDetectionScore score = ScoreDetection(events, kDt, Onsets(search, 1000), 1.0);
    EXPECT_GE(score.Found, events.size() * 95 / 100) << "of " << events.size();
    EXPECT_LE(score.False, 6u);

    // One polarity finds that sign alone.
    options.Polarity = TPolarity::Down;
    std::size_t down = 0;
    for (const TSyntheticEvent& e : events) down += e.Amplitude < 0 ? 1 : 0;
    const TEventSearch downward = DetectEvents(blocks, options);
    for (const TEvent& e : downward.Events) EXPECT_EQ(e.Sign, -1);
    EXPECT_GE(ScoreDetection(events, kDt, Onsets(downward, 1000), 1.0).Found, down * 95 / 100);
    EXPECT_LE(downward.Events.size(), down + 3);

    // 100 s of the noise alone: at most one event per 10 s.
    const TBlockList noise =
        SegmentBlocks(SyntheticTrace(2000000, kDt, 0.5, 5.0, {}, 1.0, 12), kDt, 20000, 0.01);
    EXPECT_LE(DetectEvents(noise, TEventOptions{}).Events.size(), 10u);
}

TEST(EventsTemplate, MeasuresAnEventFromItsLocalBaseline) {
    // One event of -30 on a baseline of -65 with a little noise (a trace without any would make
    // its own tail an event: the fit of the tail alone has no error to speak of).
    const double tr = 0.5, td = 5.0, a = -30.0;
    const std::vector<double> y = SyntheticTrace(20000, kDt, tr, td, {{8000, a}}, 0.1, 1, -65.0);
    const TEventSearch search = DetectEvents(SegmentBlocks(y, kDt, 20000, 0.005), TEventOptions{});
    ASSERT_EQ(search.Events.size(), 1u);
    const TEvent& e = search.Events[0];
    EXPECT_EQ(e.Sign, -1);
    EXPECT_EQ(e.OnsetSample, 8000);
    EXPECT_DOUBLE_EQ(e.OnsetMs, 400.0);
    EXPECT_NEAR(e.Baseline, -65.0, 0.1);
    EXPECT_NEAR(e.PeakMs, 401.2, 0.2); // the curve's peak at 1.199 ms
    EXPECT_EQ(e.PeakSample, std::llround(e.PeakMs / kDt));
    EXPECT_NEAR(e.Amplitude, a, 0.5);
    EXPECT_NEAR(e.Criterion, a / 0.1, 0.05 * 300); // the scale over the noise
    EXPECT_TRUE(std::isnan(e.IntervalMs));

    // The times of the curve itself, f(t) = (exp(-t / td) - exp(-t / c)) / peak with
    // 1 / c = 1 / td + 1 / tr, each found by bisection; the samples interpolated linearly come
    // within the noise's shift of them.
    const double c = 1 / (1 / td + 1 / tr);
    const double tp = tr * std::log1p(td / tr);
    const double peak = std::exp(-tp / td) - std::exp(-tp / c);
    const auto f = [&](double t) { return (std::exp(-t / td) - std::exp(-t / c)) / peak; };
    const auto when = [&](double level, double lo, double hi) {
        const bool rising = f(lo) < f(hi);
        for (int i = 0; i < 100; ++i) {
            const double mid = (lo + hi) / 2;
            ((f(mid) < level) == rising ? lo : hi) = mid;
        }
        return lo;
    };
    EXPECT_NEAR(e.Rise1090Ms, when(0.9, 0, tp) - when(0.1, 0, tp), 0.02);
    EXPECT_NEAR(e.HalfWidthMs, when(0.5, tp, 25) - when(0.5, 0, tp), 0.08);
    EXPECT_NEAR(e.Decay50Ms, when(0.5, tp, 25) - (e.PeakMs - 400), 0.08);
    // The area over the template's 25 ms.
    const double integral = (td * -std::expm1(-25 / td) - c * -std::expm1(-25 / c)) / peak;
    EXPECT_NEAR(e.Area, a * integral, 0.01 * std::fabs(a * integral));
}
