// The table of measurement kinds and the measurement of each row.
#include "core/measure/TMeasureKind.h"

#include "core/base/Errors.h"
#include "core/measure/FrameFit.h"
#include "core/measure/Kinetics.h"
#include "core/measure/TBlockMeasure.h"
#include "core/measure/WindowStatistics.h"

#include <array>
#include <charconv>
#include <limits>

namespace {

// What the kinds from Peak on return when there is nothing to measure, so that it cannot be
// mistaken for a measured 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The first kinds work in raw counts against the baseline mean and turn the result into the
// value unit at the end, as they always have; their results must not change by a bit.
double MeanKind(const TBlockMeasure& m, TFrameSpan w) {
    // Subtracting in counts makes the block's Offset drop out: a mean of 1500 over a baseline of
    // 476 leaves 1024 counts, a quarter of Scale.
    return (Mean(m.Block(), w) - m.BaselineCounts()) / 4096.0 * m.Block().Scale;
}

double MaximumKind(const TBlockMeasure& m, TFrameSpan w) {
    return (MaxValue(m.Block(), w) - m.BaselineCounts()) / 4096.0 * m.Block().Scale;
}

double MinimumKind(const TBlockMeasure& m, TFrameSpan w) {
    return (MinValue(m.Block(), w) - m.BaselineCounts()) / 4096.0 * m.Block().Scale;
}

double MinInMaxKind(const TBlockMeasure& m, TFrameSpan w) {
    // Unlike the three kinds before it, this one subtracts no baseline mean.
    return MinInMax(m.Block(), w) / 4096.0 * m.Block().Scale;
}

// The index over n (not n - 1) times Duration: the time this kind has always written.
double MinLatencyKind(const TBlockMeasure& m, TFrameSpan w) {
    // Differs slightly from index times SampleInterval(): index 50 of 100 samples over 200 ms
    // gives 100 ms here, while the interval of 200 / 99 would give about 101.
    const TBlock& b = m.Block();
    return Divide(IndexOfMin(b, w), b.Count()) * b.Duration;
}

// The kinetics kinds work on the physical values; a window that runs backwards measures nothing.
template <typename F> double InWindow(const TBlockMeasure& m, TFrameSpan w, F&& f) {
    // Resolves the span to samples, then passes f the values, the window and its peak. Both
    // lookups go through the caches of m, so several kinds measured in one window search for the
    // peak once. The peak is not asked for when there is no window.
    const std::optional<TSampleWindow> window = m.Window(w);
    if (!window) return kNaN;
    return f(m.Values(), *window, m.Peak(*window));
}

double PeakKind(const TBlockMeasure& m, TFrameSpan w) {
    return InWindow(m, w, [](auto, TSampleWindow, const TPeak& p) { return PeakValue(p); });
}

double PeakLatencyKind(const TBlockMeasure& m, TFrameSpan w) {
    return InWindow(m, w, [&](auto, TSampleWindow, const TPeak& p) {
        return PeakLatency(p, m.SampleInterval());
    });
}

// The limits are whole percents given as template arguments, so that each pair becomes a plain
// function the table can hold. Dividing by 100.0 keeps the fraction, where an integer division
// would give 0, and yields the same doubles as the 0.1, 0.9, 0.2 and 0.8 in MeasurePoints, so
// values and marks agree.
template <int kLo, int kHi> double RiseKind(const TBlockMeasure& m, TFrameSpan w) {
    return InWindow(m, w, [&](auto y, TSampleWindow window, const TPeak& p) {
        return RiseTime(y, window, m.Baseline(), p, kLo / 100.0, kHi / 100.0, m.SampleInterval());
    });
}

double HalfWidthKind(const TBlockMeasure& m, TFrameSpan w) {
    return InWindow(m, w, [&](auto y, TSampleWindow, const TPeak& p) {
        return HalfWidth(y, m.Baseline(), p, m.SampleInterval());
    });
}

double MaxRiseSlopeKind(const TBlockMeasure& m, TFrameSpan w) {
    return InWindow(m, w, [&](auto y, TSampleWindow window, const TPeak& p) {
        // SlopePoints is also the run length MeasurePoints searches with; the two must stay the
        // same for the marked run to be the measured one.
        return MaxRiseSlope(y, window, p, m.Options().SlopePoints, m.SampleInterval());
    });
}

double MaxDecaySlopeKind(const TBlockMeasure& m, TFrameSpan w) {
    return InWindow(m, w, [&](auto y, TSampleWindow window, const TPeak& p) {
        return MaxDecaySlope(y, window, p, m.Options().SlopePoints, m.SampleInterval());
    });
}

double AreaKind(const TBlockMeasure& m, TFrameSpan w) {
    // Goes to the window directly and not through InWindow, since the area needs the baseline but
    // no peak, and InWindow would search for one.
    const std::optional<TSampleWindow> window = m.Window(w);
    if (!window) return kNaN;
    return Area(m.Values(), *window, m.Baseline(), m.SampleInterval());
}

double SDKind(const TBlockMeasure& m, TFrameSpan w) {
    const std::optional<TSampleWindow> window = m.Window(w);
    if (!window) return kNaN;
    // No baseline is passed: shifting all values by a constant leaves their standard deviation as
    // it is.
    return SampleSD(m.Values(), *window);
}

double Decay50Kind(const TBlockMeasure& m, TFrameSpan w) {
    return InWindow(m, w, [&](auto y, TSampleWindow, const TPeak& p) {
        return Decay50(y, m.Baseline(), p, m.SampleInterval());
    });
}

double OnsetKind(const TBlockMeasure& m, TFrameSpan w) {
    return InWindow(m, w, [&](auto y, TSampleWindow window, const TPeak& p) {
        return Onset(y, window, m.Baseline(), p, m.SampleInterval());
    });
}

// The time constant of the frame's decay fit, ms: the single decay's, or the amplitude-weighted
// mean of two; NaN unless the fit is ok.
template <TDecayModel kModel> double TauKind(const TBlockMeasure& m, TFrameSpan w) {
    // The model is a template argument, so one function serves both Tau rows: it selects the fit
    // here and which time constant is read from the result below.
    const TDecayFitResult fit = FitFrame(m, w, kModel).Result;
    if (fit.Status != TFitStatus::Ok) return kNaN;
    return kModel == TDecayModel::Mono ? fit.Tau1Ms : fit.TauWMs;
}

using U = TMeasureUnit;

// Kind, name, heading, time, unit, negated, scaled, measurement. MinLatency keeps the factor it
// has always taken; the later times take neither Negate nor the factor, and neither does SD.
constexpr std::array<TMeasureKind, 18> kKinds{{
    {0, "Mean", "Mean", false, U::Value, true, true, MeanKind, mmNone},
    {1, "Maximum", "Maximum", false, U::Value, true, true, MaximumKind, mmNone},
    {2, "Minimum", "Minimum", false, U::Value, true, true, MinimumKind, mmNone},
    {3, "MinInMax", "MinInMax", false, U::Value, true, true, MinInMaxKind, mmNone},
    {4, "MinLatency", "MinLatency", true, U::Time, false, true, MinLatencyKind, mmNone},
    {5, "Peak", "Peak", false, U::Value, true, true, PeakKind, mmPeak},
    {6, "Peak latency", "PeakLat", true, U::Time, false, false, PeakLatencyKind, mmPeak},
    {7, "Rise 10-90", "Rise10-90", true, U::Time, false, false, RiseKind<10, 90>,
     mmPeak | mmRise1090},
    {8, "Rise 20-80", "Rise20-80", true, U::Time, false, false, RiseKind<20, 80>,
     mmPeak | mmRise2080},
    {9, "Half width", "HalfWidth", true, U::Time, false, false, HalfWidthKind,
     mmPeak | mmHalfWidth},
    {10, "Max rise slope", "MaxRise", false, U::ValuePerTime, true, true, MaxRiseSlopeKind,
     mmPeak | mmRiseSlope},
    {11, "Max decay slope", "MaxDecay", false, U::ValuePerTime, true, true, MaxDecaySlopeKind,
     mmPeak | mmDecaySlope},
    {12, "Area", "Area", false, U::ValueTimesTime, true, true, AreaKind, mmNone},
    {13, "SD", "SD", false, U::Value, false, false, SDKind, mmNone},
    {14, "Decay 50%", "Decay50%", true, U::Time, false, false, Decay50Kind, mmPeak | mmHalfDecay},
    {15, "Onset", "Onset", true, U::Time, false, false, OnsetKind, mmPeak | mmRise2080 | mmOnset},
    {16, "Tau", "Tau", true, U::Time, false, false, TauKind<TDecayModel::Mono>, mmPeak | mmFitCurve},
    {17, "Tau weighted", "TauW", true, U::Time, false, false, TauKind<TDecayModel::Bi>, mmPeak | mmFitCurve},
}};

// Evaluated at compile time for the assertion below. MeasureKindOf uses a kind as an index into
// the table, so a row inserted in the middle or out of order would make kinds pick the wrong
// measurement; this stops the build instead.
constexpr bool KindsInOrder() {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].Kind != i) return false;
    return true;
}
static_assert(KindsInOrder(), "a row's Kind is its index");

// Compares without regard to case for the letters A to Z only, whatever the locale; other
// characters must match exactly. The sizes are compared first, which keeps the index into b within
// range.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::span<const TMeasureKind> MeasureKinds() {
    // The span refers to the constant table itself, so it stays valid for the whole run of the
    // program.
    return kKinds;
}

const TMeasureKind* MeasureKindOf(int kind) {
    // Negative kinds are refused before the cast, which would turn them into huge indices. Callers
    // take the null pointer as a kind beyond the table.
    if (kind < 0 || kind >= static_cast<int>(kKinds.size())) return nullptr;
    return &kKinds[static_cast<std::size_t>(kind)];
}

// Accepts a kind's name in either case or its number, names first: "peak" and "5" both give 5. The
// shorter heading is not looked at, so "PeakLat" gives nothing while "Peak latency" gives 6.
std::optional<int> MeasureKindOfText(std::string_view text) {
    for (const TMeasureKind& kind : kKinds)
        if (SameLetters(text, kind.Name)) return kind.Kind;
    int index = -1;
    // from_chars stops at the first character that is no digit and still reports success, so end
    // must be the end of the text: "10-90" would otherwise pass as kind 10. Empty text fails with
    // an error, and "-1" or "18" parse but have no row.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size() || MeasureKindOf(index) == nullptr)
        return std::nullopt;
    return index;
}

std::string MeasureUnitText(TMeasureUnit unit, std::string_view valueUnit) {
    // A value unit of "pA" becomes "pA/ms" for slopes and "pA*ms" for areas and stays as it is for
    // plain values; times are in ms whatever the value unit.
    switch (unit) {
    case TMeasureUnit::Time:
        return "ms";
    case TMeasureUnit::ValuePerTime:
        return std::string(valueUnit) + "/ms";
    case TMeasureUnit::ValueTimesTime:
        return std::string(valueUnit) + "*ms";
    default:
        return std::string(valueUnit);
    }
}
