// Threshold spikes on a made-up spike train of whole millivolts: their count, onsets, intervals,
// thresholds, half widths and the other measures exactly; the refractory time and the level
// relative to the trace's noise.
#include "core/measure/events/DetectEvents.h"
#include "core/measure/events/ThresholdSpikes.h"

#include "support/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDt = 0.1; // ms

// A spike from -60 mV: its threshold at -59 (the rise reaches 20 mV/ms from there), up to 40,
// an AHP of -62.
const std::vector<double> kSpike{-60, -59, -55, -35, -5, 25, 40, 20, 0, -20, -40, -55, -62, -61};
// The same with a notch on its rise: it falls below -20 and crosses again 0.15 ms later.
const std::vector<double> kNotched{-60, -59, -55, -35, -15, -25, -5,  25,
                                   40,  20,  0,   -20, -40, -55, -62, -61};
// A spike whose crossing itself rises slowly (10 mV/ms): its threshold is the first sample after
// the crossing where the rise reaches 20 mV/ms.
const std::vector<double> kSlow{-60, -50, -40, -30, -21, -20, -10, 20, 30, 10, -30, -60};
// A bump that stays below the level.
const std::vector<double> kBump{-60, -40, -25, -40, -60};

// 200 ms at -60 with the shapes placed at their first samples.
std::vector<double> Train() {
    std::vector<double> y(2000, -60.0);
    const auto put = [&](std::size_t at, const std::vector<double>& shape) {
        std::copy(shape.begin(), shape.end(), y.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(100, kSpike);
    put(400, kSpike);
    put(700, kSpike);
    put(1000, kNotched);
    put(1300, kSpike);
    put(1600, kBump);
    put(1700, kSlow);
    return y;
}

TEventOptions Spikes() {
    TEventOptions options;
    options.Method = TEventMethod::Threshold; // -20 mV, 1 ms, 20 mV/ms, AHP 5 ms
    return options;
}

} // namespace

TEST(EventsThreshold, MeasuresEachSpikeOfATrain) {
    const TBlockList blocks = SegmentBlocks(Train(), kDt, 2000, 1.0);
    const TEventSearch search = DetectEvents(blocks, Spikes());
    ASSERT_EQ(search.Events.size(), 6u);
    // The crossings of -20 mV, interpolated: 3.5 samples into kSpike, 3.75 into kNotched, 5 into
    // kSlow (which reaches -20 at its sample 5).
    const std::vector<double> onsets{10.35, 40.35, 70.35, 100.375, 130.35, 170.5};
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        const TEvent& e = search.Events[k];
        EXPECT_EQ(e.Number, static_cast<int>(k) + 1);
        EXPECT_EQ(e.Sign, 1);
        EXPECT_NEAR(e.OnsetMs, onsets[k], 1e-12) << k;
        if (k == 0)
            EXPECT_TRUE(std::isnan(e.IntervalMs));
        else
            EXPECT_NEAR(e.IntervalMs, onsets[k] - onsets[k - 1], 1e-12) << k;
    }
    for (const std::size_t k : {0u, 1u, 2u, 4u}) {
        const TEvent& e = search.Events[k];
        EXPECT_EQ(e.OnsetSample, std::llround(onsets[k] / kDt - 0.5)) << k;
        EXPECT_EQ(e.Threshold, -59.0);
        EXPECT_EQ(e.Criterion, -59.0);
        EXPECT_EQ(e.Amplitude, 99.0);
        EXPECT_NEAR(e.PeakMs, onsets[k] + 0.25, 1e-12);
        // Half of 99 above -59 is -9.5: crossed at 3.85 and 8.475 samples into the spike.
        EXPECT_NEAR(e.HalfWidthMs, 0.4625, 1e-12);
        EXPECT_NEAR(e.Decay50Ms, 0.2475, 1e-12);
        // 10 % and 90 %: -49.1 at 2.295 and 30.1 at 5.34 samples.
        EXPECT_NEAR(e.Rise1090Ms, 0.3045, 1e-12);
        EXPECT_NEAR(e.MaxRiseSlope, 300.0, 1e-9);
        EXPECT_NEAR(e.MaxDecaySlope, -200.0, 1e-9);
        EXPECT_EQ(e.AhpMinimum, -62.0);
        EXPECT_NEAR(e.AhpMs, onsets[k] + 0.85, 1e-12);
        // Above -59 from sample 1 to sample 12 (where it is back below), by the trapezoids.
        EXPECT_NEAR(e.Area, 46.35, 1e-9);
    }
    // The notched spike is one spike, its peak after the notch; its half width from the crossing
    // of -9.5 after the notch (between -25 and -5) to the fall between 0 and -20.
    EXPECT_EQ(search.Events[3].Threshold, -59.0);
    EXPECT_NEAR(search.Events[3].HalfWidthMs, (10 + 9.5 / 20 - (5 + 15.5 / 20)) * kDt, 1e-12);
    EXPECT_NEAR(search.Events[3].PeakMs, 100.8, 1e-12);
    // The slow crossing: the threshold is -20 at the crossing's own sample, whose step on rises at
    // 100 mV/ms; amplitude 50 to the peak of 30.
    EXPECT_EQ(search.Events[5].Threshold, -20.0);
    EXPECT_EQ(search.Events[5].Amplitude, 50.0);

    ASSERT_EQ(search.Blocks.size(), 1u);
    EXPECT_EQ(search.Blocks[0].Count, 6);
    EXPECT_NEAR(search.Blocks[0].FirstLatencyMs, 10.35, 1e-12);
    EXPECT_NEAR(search.Blocks[0].MeanFrequencyHz, 30.0, 1e-9); // 6 in 2000 x 0.1 ms
}

TEST(EventsThreshold, ARecrossingWithinTheRefractoryTimeBelongsToItsSpike) {
    const TBlockList blocks = SegmentBlocks(Train(), kDt, 2000, 1.0);
    struct TCase {
        double RefractoryMs;
        std::size_t Spikes;
    };
    // The notch's two crossings are 0.15 ms apart; the spikes 30 ms.
    // 30 ms exactly still parts the first three spikes (but not the one 29.975 ms after the
    // notched one); past it every second spike of the train joins the one before.
    for (const TCase c : {TCase{1.0, 6}, TCase{0.15, 7}, TCase{0.0, 7}, TCase{0.2, 6},
                          TCase{30.0, 5}, TCase{30.1, 4}}) {
        TEventOptions options = Spikes();
        options.RefractoryMs = c.RefractoryMs;
        EXPECT_EQ(DetectEvents(blocks, options).Events.size(), c.Spikes) << c.RefractoryMs;
    }
}

TEST(EventsThreshold, ALevelRelativeToTheNoise) {
    // The train on a baseline of -61, -60, -60, -59 over and over: median -60, a median absolute
    // deviation of 1, which the spikes hardly move.
    std::vector<double> y = Train();
    const double pattern[4] = {-61, -60, -60, -59};
    for (std::size_t i = 0; i < y.size(); ++i)
        if (y[i] == -60.0) y[i] = pattern[i % 4];
    const TBlockList blocks = SegmentBlocks(y, kDt, 2000, 1.0);
    TEventOptions options = Spikes();
    options.RelativeLevel = true;
    options.LevelSDs = 24;
    const double level = -60 + 24 * 1.482602218505602; // -24.42 mV, just above the bump
    TEventTrace trace;
    trace.Add(0, *blocks[0]);
    EXPECT_NEAR(SpikeLevel(trace, options), level, 1e-12);
    const TEventSearch search = DetectEvents(blocks, options);
    ASSERT_EQ(search.Events.size(), 6u);
    // Crossed between -35 and -5.
    EXPECT_NEAR(search.Events[0].OnsetMs, 10.0 + (3 + (level + 35) / 30) * kDt, 1e-12);
    options.LevelSDs = 70; // above every peak
    EXPECT_TRUE(DetectEvents(blocks, options).Events.empty());
}
