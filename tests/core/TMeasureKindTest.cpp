// The table of measurement kinds and a block measured through it: the rows and their names, the
// kinds' invariance under an added constant, a mirrored response and a scale, and the windows in
// which nothing can be measured.
#include "core/measure/TMeasureKind.h"

#include "core/base/Errors.h"
#include "core/measure/Kinetics.h"
#include "core/measure/TBlockMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

// 501 samples over 100 ms, as an Oskan block: a baseline of 200 counts, an alpha-shaped
// response of 1500 counts from 20 ms with a time constant of 4 ms, and a small ripple.
TBlock ResponseBlock(const std::function<int(int)>& transform = [](int s) { return s; }) {
    TBlock b;
    b.Duration = 100;
    b.Scale = 2.5;
    for (int i = 0; i < 501; ++i) {
        const double x = (i * 0.2 - 20) / 4;
        const double alpha = x <= 0 ? 0 : x * std::exp(1 - x);
        const int raw = 200 + static_cast<int>(std::lround(1500 * alpha)) + (i * 7 % 5) - 2;
        b.Add(static_cast<std::int16_t>(transform(raw)));
    }
    return b;
}

const TFrameSpan kBaseline = MakeFrameSpan(1, 15);
const TFrameSpan kWindow = MakeFrameSpan(15, 60);

// Every kind of the table in kWindow against the mean of kBaseline.
std::vector<double> AllKinds(const TBlock& block, const TMeasureOptions& options = {}) {
    const TBlockMeasure m(block, kBaseline, options);
    std::vector<double> values;
    for (const TMeasureKind& kind : MeasureKinds()) values.push_back(m.Measure(kind.Kind, kWindow));
    return values;
}

void ExpectClose(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

} // namespace

TEST(TMeasureKind, RowsNamesAndHeadings) {
    const std::vector<std::string> names = {
        "Mean",       "Maximum",     "Minimum",        "MinInMax",
        "MinLatency", "Peak",        "Peak latency",   "Rise 10-90",
        "Rise 20-80", "Half width",  "Max rise slope", "Max decay slope",
        "Area",       "SD",          "Decay 50%",      "Onset",
        "Tau",        "Tau weighted"};
    ASSERT_EQ(MeasureKinds().size(), names.size());
    std::set<std::string> headings;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TMeasureKind& kind = MeasureKinds()[i];
        EXPECT_EQ(kind.Kind, i);
        EXPECT_EQ(kind.Name, names[i]);
        EXPECT_EQ(MeasureKindOf(static_cast<int>(i)), &kind);
        // One fixed-width cell without a blank, each its own.
        const std::string heading = kind.Heading;
        EXPECT_LE(heading.size(), 10u) << heading;
        EXPECT_EQ(heading.find(' '), std::string::npos) << heading;
        EXPECT_TRUE(headings.insert(heading).second) << heading;
        // The first five keep their names as headings.
        if (i < 5) {
            EXPECT_EQ(heading, names[i]);
        }
    }
    EXPECT_EQ(MeasureKindOf(18), nullptr);
    EXPECT_EQ(MeasureKindOf(-1), nullptr);

    EXPECT_EQ(MeasureKindOfText("Rise 10-90"), 7);
    EXPECT_EQ(MeasureKindOfText("half WIDTH"), 9);
    EXPECT_EQ(MeasureKindOfText("0"), 0);
    EXPECT_EQ(MeasureKindOfText("15"), 15);
    for (const char* text : {"18", "-1", "", "Peak ", " 7", "7x", "Rise"})
        EXPECT_EQ(MeasureKindOfText(text), std::nullopt) << text;

    EXPECT_EQ(MeasureUnitText(MeasureKindOf(0)->Unit, "pA"), "pA");
    EXPECT_EQ(MeasureUnitText(MeasureKindOf(4)->Unit, "pA"), "ms");
    EXPECT_EQ(MeasureUnitText(MeasureKindOf(10)->Unit, "pA"), "pA/ms");
    EXPECT_EQ(MeasureUnitText(MeasureKindOf(12)->Unit, "pA"), "pA*ms");
    EXPECT_EQ(MeasureUnitText(MeasureKindOf(13)->Unit, "pA"), "pA");
    EXPECT_EQ(MeasureUnitText(MeasureKindOf(15)->Unit, "pA"), "ms");
    EXPECT_EQ(MeasureKindOfText("tau WEIGHTED"), 17);
    for (const int kind : {16, 17}) {
        // Times as the other kinetics times: no Negate, no factor.
        const TMeasureKind& tau = *MeasureKindOf(kind);
        EXPECT_TRUE(tau.IsTime && !tau.Negates && !tau.Scales) << kind;
        EXPECT_EQ(MeasureUnitText(tau.Unit, "pA"), "ms");
    }
}

// The values a block gives through the table: the kinetics of its response in the value unit
// and in ms, on the block's own time axis (sample i at i x Duration / (n - 1)).
TEST(TBlockMeasure, MeasuresTheResponse) {
    const TBlock b = ResponseBlock();
    const std::vector<double> v = AllKinds(b);
    const double perCount = 2.5 / 4096;
    const TBlockMeasure m(b, kBaseline, {});
    EXPECT_NEAR(m.Baseline(), 200 * perCount, 2 * perCount);
    EXPECT_NEAR(v[5], 1500 * perCount, 3 * perCount); // Peak
    EXPECT_NEAR(v[6], 24, 0.2);                       // its latency: 20 ms + tau
    EXPECT_NEAR(v[7], 0.570120 * 4, 0.1);             // rise 10-90 of an alpha function
    EXPECT_NEAR(v[9], 2.446386 * 4, 0.1);             // its half width
    EXPECT_NEAR(v[12], std::exp(1.0) * 4 * v[5], 0.02 * v[12]);
    EXPECT_GT(v[10], 0);
    EXPECT_LT(v[11], 0);
    EXPECT_NEAR(v[15], 20, 0.5);
    // With one peak point the peak is the largest sample, which Maximum measures in counts.
    EXPECT_NEAR(v[1], v[5], 1e-12);
}

// Adding a constant changes no kind; a mirrored response measured Down gives the times and SD of
// the response measured Up and the other amplitudes negated; a scale scales the amplitudes and
// leaves the times.
TEST(TBlockMeasure, InvariantUnderConstantsMirrorsAndScales) {
    const TBlock b = ResponseBlock();
    TMeasureOptions options;
    options.PeakPoints = 3;
    options.SlopePoints = 4;
    const std::vector<double> v = AllKinds(b, options);
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_FALSE(std::isnan(v[i])) << i;

    const std::vector<double> shifted =
        AllKinds(ResponseBlock([](int s) { return s + 1234; }), options);
    TBlock offset = ResponseBlock();
    offset.Offset = -17.25;
    const std::vector<double> offsetValues = AllKinds(offset, options);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string name = MeasureKinds()[i].Name;
        ExpectClose(shifted[i], v[i], name + " + 1234 counts");
        ExpectClose(offsetValues[i], v[i], name + " with an offset");
    }

    TMeasureOptions up = options, down = options;
    up.Polarity = TPolarity::Up;
    down.Polarity = TPolarity::Down;
    const std::vector<double> upright = AllKinds(b, up);
    const std::vector<double> mirrored = AllKinds(ResponseBlock([](int s) { return -s; }), down);
    for (std::size_t i = 5; i < v.size(); ++i) {
        const TMeasureKind& kind = MeasureKinds()[i];
        const double sign = kind.IsTime || kind.Kind == 13 ? 1 : -1;
        ExpectClose(mirrored[i], sign * upright[i], std::string(kind.Name) + " mirrored");
    }

    for (const double k : {2.5, 0.1}) {
        TBlock scaled = ResponseBlock();
        scaled.Scale *= k;
        const std::vector<double> s = AllKinds(scaled, options);
        for (std::size_t i = 0; i < v.size(); ++i) {
            const TMeasureKind& kind = MeasureKinds()[i];
            ExpectClose(s[i], kind.IsTime ? v[i] : k * v[i], std::string(kind.Name) + " scaled");
        }
    }
}

// A block is measured on its raw counts, as integers where it can: the results are those of its
// physical values as reals, with a scale of either sign, an offset, and any peak and slope points.
TEST(TBlockMeasure, CountsMeasureAsThePhysicalValues) {
    for (const double scale : {2.5, -0.75, 1.5, -2.0}) {
        for (const int points : {1, 3, 2, 5}) {
            // Up and down in counts, either way in physical values.
            TBlock b =
                std::fabs(scale) > 1.2 ? ResponseBlock() : ResponseBlock([](int s) { return -s; });
            b.Scale = scale;
            b.Offset = 3.125;
            std::vector<double> y;
            for (int i = 0; i < b.Count(); ++i) y.push_back(b.PhysicalValue(i));
            TMeasureOptions options;
            options.PeakPoints = points % 2 == 1 ? points : 1;
            options.SlopePoints = std::max(points, 2);
            const TBlockMeasure m(b, kBaseline, options);
            const TSampleWindow w = *m.Window(kWindow);
            const double base = m.Baseline(), dt = m.SampleInterval();
            const TPeak p = FindPeak(y, w, base, options);
            EXPECT_EQ(FindPeak(m.Values(), w, base, options), p);
            const double expected[] = {PeakValue(p),
                                       PeakLatency(p, dt),
                                       RiseTime(y, w, base, p, 0.1, 0.9, dt),
                                       RiseTime(y, w, base, p, 0.2, 0.8, dt),
                                       HalfWidth(y, base, p, dt),
                                       MaxRiseSlope(y, w, p, options.SlopePoints, dt),
                                       MaxDecaySlope(y, w, p, options.SlopePoints, dt),
                                       Area(y, w, base, dt),
                                       SampleSD(y, w),
                                       Decay50(y, base, p, dt),
                                       Onset(y, w, base, p, dt)};
            for (int kind = 5; kind < 16; ++kind)
                ExpectClose(m.Measure(kind, kWindow), expected[kind - 5],
                            std::string(MeasureKindOf(kind)->Name) + " scale " +
                                std::to_string(scale) + " points " + std::to_string(points));
        }
    }
}

// A window that runs backwards measures none of the kinetics (Mean refuses it as it always has);
// blocks of one sample and flat blocks give numbers or NaN, never a fault.
TEST(TBlockMeasure, WindowsWithNothingToMeasure) {
    const TBlock b = ResponseBlock();
    const TBlockMeasure m(b, kBaseline, {});
    const TFrameSpan backwards = MakeFrameSpan(60, 15);
    EXPECT_THROW(m.Measure(0, backwards), EBlockError);
    for (int kind = 5; kind < 18; ++kind)
        EXPECT_TRUE(std::isnan(m.Measure(kind, backwards))) << kind;
    // A kind beyond the table measures nothing.
    EXPECT_EQ(m.Measure(18, kWindow), 0.0);
    EXPECT_EQ(m.Measure(255, kWindow), 0.0);

    TBlock one;
    one.Duration = 100;
    one.Scale = 1;
    one.Add(50);
    const TBlockMeasure single(one, MakeFrameSpan(0, 0), {});
    EXPECT_EQ(single.SampleInterval(), 0.0);
    EXPECT_EQ(single.Measure(5, kWindow), 0.0);  // the peak is the baseline itself
    EXPECT_EQ(single.Measure(6, kWindow), 0.0);  // at the first sample
    EXPECT_EQ(single.Measure(12, kWindow), 0.0); // the area of one sample
    EXPECT_EQ(single.Measure(13, kWindow), 0.0); // its SD
    for (const int kind : {7, 8, 9, 10, 11, 14, 15, 16, 17})
        EXPECT_TRUE(std::isnan(single.Measure(kind, kWindow))) << kind;
}

// The peak found for one window is kept for the next kind in it, and found anew for another.
TEST(TBlockMeasure, PeaksOfSeveralWindows) {
    const TBlock b = ResponseBlock();
    const TBlockMeasure m(b, kBaseline, {});
    const TFrameSpan early = MakeFrameSpan(15, 22); // the rise alone: its peak at the window's end
    const double late = m.Measure(6, kWindow);
    const double first = m.Measure(6, early);
    EXPECT_NEAR(first, 22, 1e-9);
    EXPECT_EQ(m.Measure(6, kWindow), late);
    EXPECT_EQ(m.Measure(6, early), first);
    const TBlock mirrored = ResponseBlock([](int s) { return -s; });
    const TBlockMeasure next(mirrored, kBaseline, {});
    EXPECT_EQ(next.Measure(6, kWindow), late);
    EXPECT_NEAR(next.Measure(5, kWindow), -m.Measure(5, kWindow), 1e-12);
}
