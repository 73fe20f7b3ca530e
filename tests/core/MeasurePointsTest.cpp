// The measured points of a block: that they give the very values the frames export writes (the
// peak and its latency, the rise and decay times, the onset, the slopes), that each lies on the
// curve where its value says, what cannot be found, the marks of each kind and the frame set's
// form of the call.
#include "core/measure/MeasurePoints.h"

#include "core/base/Errors.h"
#include "core/export/FramesExport.h"
#include "core/frames/FrameMeasurePoints.h"
#include "core/measure/TMeasureKind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// 501 samples over 100 ms: a baseline of 200 counts, an alpha-shaped response of amplitude counts
// from 20 ms with a time constant of 4 ms, a small ripple; counts as transform makes them.
TBlock ResponseBlock(
    int amplitude = 1500, const std::function<int(int)>& transform = [](int s) { return s; }) {
    TBlock b;
    b.Duration = 100;
    b.Scale = 2.5;
    for (int i = 0; i < 501; ++i) {
        const double x = (i * 0.2 - 20) / 4;
        const double alpha = x <= 0 ? 0 : x * std::exp(1 - x);
        const int raw = 200 + static_cast<int>(std::lround(amplitude * alpha)) + (i * 7 % 5) - 2;
        b.Add(static_cast<std::int16_t>(transform(raw)));
    }
    return b;
}

const TFrameSpan kBaseline = MakeFrameSpan(1, 15);
const TFrameSpan kWindow = MakeFrameSpan(15, 60);

// The physical value of the curve at time t (ms), linear between its samples.
double CurveAt(const TBlock& b, double t) {
    const double position = t / b.SampleInterval();
    const int i = std::clamp(static_cast<int>(std::floor(position)), 0, b.Count() - 2);
    const double f = position - i;
    return b.PhysicalValue(i) * (1 - f) + b.PhysicalValue(i + 1) * f;
}

void ExpectOnCurve(const TBlock& b, const TMeasurePoint& p, const std::string& what) {
    ASSERT_TRUE(p.Found()) << what;
    EXPECT_NEAR(p.Value, CurveAt(b, p.Time), 1e-9) << what;
}

// The value the frames export writes for a frame of kind in window.
double Exported(const TBlockMeasure& m, int kind, TFrameSpan window = kWindow) {
    TFrame frame;
    frame.Span = window;
    frame.Kind = static_cast<std::uint8_t>(kind);
    return FrameValue(m, frame, false);
}

} // namespace

// Up and down, the peak of one sample or a mean of several, slopes of two or more points, scales
// of either sign and an offset: each point gives its kind's value, and lies on the curve.
TEST(MeasurePoints, GiveTheValuesTheExportWrites) {
    struct TCase {
        double Scale, Offset;
        int Sign, PeakPoints, SlopePoints;
        TPolarity Polarity;
    } cases[] = {
        {2.5, 0, 1, 1, 2, TPolarity::Auto},       {2.5, 0, -1, 1, 2, TPolarity::Auto},
        {-0.75, 3.125, 1, 3, 5, TPolarity::Auto}, {1.5, -40, -1, 5, 4, TPolarity::Down},
        {2.5, 0, 1, 1, 3, TPolarity::Up},
    };
    for (const TCase& c : cases) {
        TBlock b = ResponseBlock(1500, [&](int s) { return c.Sign * s; });
        b.Scale = c.Scale;
        b.Offset = c.Offset;
        TMeasureOptions options;
        options.Polarity = c.Polarity;
        options.PeakPoints = c.PeakPoints;
        options.SlopePoints = c.SlopePoints;
        const TBlockMeasure m(b, kBaseline, options);
        const std::string what = "scale " + std::to_string(c.Scale) + " sign " +
                                 std::to_string(c.Sign) + " peak points " +
                                 std::to_string(c.PeakPoints);
        const TMeasurePoints p = MeasurePoints(m, kWindow, 5);
        const double dt = m.SampleInterval();
        EXPECT_EQ(p.Baseline, m.Baseline()) << what;
        EXPECT_EQ(p.Sign, c.Sign * (c.Scale > 0 ? 1 : -1)) << what;

        // The peak: its time is the latency (bit for bit), its height above the baseline the Peak.
        EXPECT_EQ(p.Peak.Time, Exported(m, 6)) << what;
        EXPECT_NEAR(p.Peak.Value - p.Baseline, Exported(m, 5), 1e-12) << what;
        if (c.PeakPoints == 1) {
            EXPECT_DOUBLE_EQ(p.Peak.Value,
                             b.PhysicalValue(static_cast<int>(std::lround(p.Peak.Time / dt))));
        }
        // The crossings give the rise, half width and decay times the export writes.
        EXPECT_NEAR(p.Rise90.Time - p.Rise10.Time, Exported(m, 7), 1e-12) << what;
        EXPECT_NEAR(p.Rise80.Time - p.Rise20.Time, Exported(m, 8), 1e-12) << what;
        EXPECT_NEAR(p.HalfRight.Time - p.HalfLeft.Time, Exported(m, 9), 1e-12) << what;
        EXPECT_NEAR(p.HalfRight.Time - p.Peak.Time, Exported(m, 14), 1e-12) << what;
        EXPECT_EQ(p.Onset.Time, Exported(m, 15)) << what;
        EXPECT_EQ(p.Onset.Value, p.Baseline) << what;
        EXPECT_EQ(p.RiseSlope.Slope, Exported(m, 10)) << what;
        EXPECT_EQ(p.DecaySlope.Slope, Exported(m, 11)) << what;

        // Each crossing lies on the curve at its share of the peak.
        const double amplitude = p.Peak.Value - p.Baseline;
        const std::pair<const TMeasurePoint*, double> crossings[] = {
            {&p.Rise10, 0.1}, {&p.Rise90, 0.9},   {&p.Rise20, 0.2},
            {&p.Rise80, 0.8}, {&p.HalfLeft, 0.5}, {&p.HalfRight, 0.5}};
        for (const auto& [point, share] : crossings) {
            ExpectOnCurve(b, *point, what + " at " + std::to_string(share));
            EXPECT_NEAR(point->Value, p.Baseline + share * amplitude, 1e-9) << what;
        }
        EXPECT_LT(p.Rise10.Time, p.Rise90.Time);
        EXPECT_LT(p.HalfLeft.Time, p.Peak.Time);
        EXPECT_GT(p.HalfRight.Time, p.Peak.Time);
        // The onset lies where the line through the 20 % and 80 % crossings meets the baseline.
        const double slope = (p.Rise80.Value - p.Rise20.Value) / (p.Rise80.Time - p.Rise20.Time);
        EXPECT_NEAR(p.Rise20.Value + slope * (p.Onset.Time - p.Rise20.Time), p.Baseline, 1e-9);

        // The slopes' runs: inside the rise and the decay, the line through their centres.
        for (const TMeasureSlope* s : {&p.RiseSlope, &p.DecaySlope}) {
            EXPECT_NEAR((s->Last.Value - s->First.Value) / (s->Last.Time - s->First.Time), s->Slope,
                        1e-9 * std::fabs(s->Slope))
                << what;
            EXPECT_NEAR(s->Last.Time - s->First.Time, (c.SlopePoints - 1) * dt, 1e-12);
            EXPECT_NEAR(s->Center.Time, (s->First.Time + s->Last.Time) / 2, 1e-12);
        }
        EXPECT_LE(p.RiseSlope.Last.Time, p.Peak.Time + 1e-12);
        EXPECT_GE(p.DecaySlope.First.Time, p.Peak.Time - 1e-12);
        EXPECT_GE(p.RiseSlope.First.Time, kWindow.Start - dt);
    }
}

// NaN where the kind's value is NaN, and all of them for a window that runs backwards.
TEST(MeasurePoints, WhatCannotBeFoundIsNotANumber) {
    const TBlock b = ResponseBlock();
    const TBlockMeasure m(b, kBaseline, {});
    const TMeasurePoints backwards = MeasurePoints(m, MakeFrameSpan(60, 15), 7);
    EXPECT_EQ(backwards.Sign, 0);
    for (const TMeasurePoint* point : {&backwards.Peak, &backwards.Rise10, &backwards.HalfLeft,
                                       &backwards.Onset, &backwards.RiseSlope.Center})
        EXPECT_FALSE(point->Found());
    EXPECT_EQ(backwards.Marks, mmPeak | mmRise1090);

    // A window that starts on the rise: the crossings before it and the onset are not found, the
    // half width (looked for to the block's ends) is.
    const TFrameSpan onTheRise = MakeFrameSpan(23, 60);
    const TMeasurePoints late = MeasurePoints(m, onTheRise, 5);
    EXPECT_TRUE(late.Peak.Found());
    EXPECT_FALSE(late.Rise10.Found());
    EXPECT_FALSE(late.Rise90.Found());
    EXPECT_FALSE(late.Onset.Found());
    EXPECT_TRUE(std::isnan(Exported(m, 7, onTheRise)));
    EXPECT_TRUE(late.HalfLeft.Found());
    EXPECT_NEAR(late.HalfRight.Time - late.HalfLeft.Time, Exported(m, 9, onTheRise), 1e-12);

    // A step up that lasts to the block's end: no way back through half of it.
    TBlock step;
    step.Duration = 100;
    step.Scale = 1;
    for (int i = 0; i < 101; ++i) step.Add(static_cast<std::int16_t>(i < 50 ? 0 : 1000));
    const TBlockMeasure stepped(step, kBaseline, {});
    const TMeasurePoints end = MeasurePoints(stepped, MakeFrameSpan(40, 90), 9);
    EXPECT_NEAR(end.Peak.Time, 50, 1e-9);
    EXPECT_NEAR(end.HalfLeft.Time, 49.5, 1e-9);
    EXPECT_FALSE(end.HalfRight.Found());
    EXPECT_TRUE(std::isnan(Exported(stepped, 14, MakeFrameSpan(40, 90))));

    // A flat block: a peak of no height, which no crossing can divide.
    TBlock flat;
    flat.Duration = 100;
    flat.Scale = 1;
    for (int i = 0; i < 101; ++i) flat.Add(7);
    const TMeasurePoints none = MeasurePoints(flat, kBaseline, kWindow, 9, {});
    EXPECT_TRUE(none.Peak.Found());
    EXPECT_EQ(none.Peak.Value, none.Baseline);
    EXPECT_FALSE(none.HalfLeft.Found());
    EXPECT_FALSE(none.HalfRight.Found());
    EXPECT_FALSE(none.Rise20.Found());

    // A window shorter than a slope's run.
    TMeasureOptions wide;
    wide.SlopePoints = 99;
    const TMeasurePoints slopes = MeasurePoints(b, kBaseline, MakeFrameSpan(20, 30), 10, wide);
    EXPECT_FALSE(slopes.RiseSlope.Center.Found());
    EXPECT_TRUE(std::isnan(slopes.RiseSlope.Slope));
    EXPECT_TRUE(slopes.Peak.Found());
}

TEST(MeasurePoints, WhatEachKindMarks) {
    const unsigned expected[] = {
        mmNone,                        // Mean
        mmNone,                        // Maximum
        mmNone,                        // Minimum
        mmNone,                        // MinInMax
        mmNone,                        // MinLatency
        mmPeak,                        // Peak
        mmPeak,                        // Peak latency
        mmPeak | mmRise1090,           // Rise 10-90
        mmPeak | mmRise2080,           // Rise 20-80
        mmPeak | mmHalfWidth,          // Half width
        mmPeak | mmRiseSlope,          // Max rise slope
        mmPeak | mmDecaySlope,         // Max decay slope
        mmNone,                        // Area
        mmNone,                        // SD
        mmPeak | mmHalfDecay,          // Decay 50%
        mmPeak | mmRise2080 | mmOnset, // Onset
        mmPeak | mmFitCurve,           // Tau: the fit starts at the peak
        mmPeak | mmFitCurve,           // Tau weighted
    };
    ASSERT_EQ(std::size(expected), MeasureKinds().size());
    for (int kind = 0; kind < 18; ++kind)
        EXPECT_EQ(MeasureMarksOf(kind), expected[kind]) << MeasureKindOf(kind)->Name;
    EXPECT_EQ(MeasureMarksOf(18), mmNone);
    EXPECT_EQ(MeasureMarksOf(-1), mmNone);
}

// The frame set's form: frame 0's window for the baseline, frame k's window and kind.
TEST(MeasurePoints, OfAFrameOfASet) {
    const TBlock b = ResponseBlock();
    TFrameSet frames = DefaultFrameSet();
    frames.Frame(0).Span = kBaseline;
    frames.Frame(3).Span = kWindow;
    frames.Frame(3).Kind = 15;
    frames.Frame(3).Enabled = false; // the switch plays no part
    const TMeasurePoints p = MeasurePoints(b, frames, 3, {});
    const TMeasurePoints direct = MeasurePoints(b, kBaseline, kWindow, 15, {});
    EXPECT_EQ(p.Marks, mmPeak | mmRise2080 | mmOnset);
    EXPECT_EQ(p.Onset, direct.Onset);
    EXPECT_EQ(p.Peak, direct.Peak);

    EXPECT_THROW(MeasurePoints(b, frames, 5, {}), std::out_of_range);
    frames.Frame(0).Span = MakeFrameSpan(10, 5);
    EXPECT_THROW(MeasurePoints(b, frames, 3, {}), EBlockError);
    TBlock empty;
    frames.Frame(0).Span = kBaseline;
    EXPECT_THROW(MeasurePoints(empty, frames, 3, {}), EDataListError);
}
