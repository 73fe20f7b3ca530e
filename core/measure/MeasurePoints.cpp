// MeasurePoints: the points the peak and kinetics kinds measure, and the marks of each kind.
#include "core/measure/MeasurePoints.h"

#include "core/measure/TMeasureKind.h"

#include "core/measure/Kinetics.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

// The point at a position in samples and a deflection from the baseline.
TMeasurePoint At(double position, double dt, double baseline, int sign, double deflection) {
    // A crossing that was not found arrives as a NaN position and leaves as the default point, so
    // both Time and Value are NaN and Found() is false. Without this test Value would still be a
    // number beside a NaN Time.
    if (std::isnan(position)) return {};
    return {position * dt, baseline + sign * deflection};
}

// The line of a steepest run through the mean of its values at its middle.
template <typename TValues>
TMeasureSlope SlopeOf(const TValues& y, const kinetics_detail::TSlopeRun& run, int points,
                      double dt) {
    // The run starts at sample First and covers points samples, so points must be the count the
    // run was searched with. A least-squares line passes through the mean of its values at the
    // mean of its positions, which is why the slope and this centre are enough to place both ends.
    // With First 10 and 5 points the centre is at sample 12 and the ends, 2 intervals away, at 10
    // and 14; with 4 points the centre falls between samples, at 11.5.
    TMeasureSlope slope;
    if (run.First < 0 || std::isnan(run.Slope)) return slope;
    double sum = 0;
    for (int i = 0; i < points; ++i) sum += y[static_cast<std::size_t>(run.First + i)];
    const double middle = run.First + (points - 1) / 2.0;
    const double mean = sum / points;
    slope.Slope = run.Slope;
    slope.Center = {middle * dt, mean};
    const double half = (points - 1) / 2.0 * dt;
    slope.First = {run.First * dt, mean - run.Slope * half};
    slope.Last = {(run.First + points - 1) * dt, mean + run.Slope * half};
    return slope;
}

} // namespace

unsigned MeasureMarksOf(int kind) {
    const TMeasureKind* row = MeasureKindOf(kind);
    return row ? row->Marks : mmNone;
}

TMeasurePoints MeasurePoints(const TBlockMeasure& measure, TFrameSpan span, int kind) {
    TMeasurePoints p;
    p.Marks = MeasureMarksOf(kind);
    p.Baseline = measure.Baseline();
    const std::optional<TSampleWindow> window = measure.Window(span);
    // For a window without samples the marks and the baseline are still filled in, while Sign
    // stays 0 and the points NaN.
    if (!window) return p;
    const TCountValues y = measure.Values();
    const double dt = measure.SampleInterval();
    const double baseline = p.Baseline;
    // The same peak, crossings and runs as the kinds' values (TMeasureKind).
    const TPeak& peak = measure.Peak(*window);
    p.Sign = peak.Sign;
    p.Peak = {PeakLatency(peak, dt), baseline + PeakValue(peak)};

    const double a = peak.Amplitude;
    // Fills the two points at the fractions lo and hi of the amplitude and hands back the
    // crossings in samples, which the onset below needs before they are turned into times.
    const auto rise = [&](double lo, double hi, TMeasurePoint& low, TMeasurePoint& high) {
        const auto at = kinetics_detail::RiseCrossings(y, *window, baseline, peak, lo, hi);
        low = At(at.Lo, dt, baseline, peak.Sign, lo * a);
        high = At(at.Hi, dt, baseline, peak.Sign, hi * a);
        return at;
    };
    rise(0.1, 0.9, p.Rise10, p.Rise90);
    // The line through the 20 % and 80 % crossings climbs 60 % of the amplitude between them, so
    // it meets the baseline a third of that distance before the 20 % one: crossings at samples 12
    // and 18 put the onset at 12 - 6 / 3 = 10.
    const auto at2080 = rise(0.2, 0.8, p.Rise20, p.Rise80);
    // Onset's own arithmetic, so that the time is its value to the last bit.
    if (!std::isnan(at2080.Lo) && !std::isnan(at2080.Hi))
        p.Onset = {(at2080.Lo - (at2080.Hi - at2080.Lo) / 3) * dt, baseline};

    // The two sides are searched separately, so one may be found and the other left NaN.
    p.HalfLeft = At(HalfRiseCrossing(y, baseline, peak), dt, baseline, peak.Sign, a / 2);
    p.HalfRight = At(HalfDecayCrossing(y, baseline, peak), dt, baseline, peak.Sign, a / 2);

    const int points = measure.Options().SlopePoints;
    p.RiseSlope = SlopeOf(y, MaxRiseSlopeRun(y, *window, peak, points, dt), points, dt);
    p.DecaySlope = SlopeOf(y, MaxDecaySlopeRun(y, *window, peak, points, dt), points, dt);
    return p;
}

TMeasurePoints MeasurePoints(const TBlock& block, TFrameSpan baselineSpan, TFrameSpan span,
                             int kind, const TMeasureOptions& options) {
    // The measure lives only for this call; the result holds plain values and refers to nothing in
    // it.
    const TBlockMeasure measure(block, baselineSpan, options);
    return MeasurePoints(measure, span, kind);
}

TMeasureMarkShapes MeasureMarkShapes(const TMeasurePoints& p) {
    TMeasureMarkShapes shapes;
    shapes.Peak = (p.Marks & mmPeak) != 0;
    if (p.Marks & mmRise1090) shapes.Crosses.insert(shapes.Crosses.end(), {p.Rise10, p.Rise90});
    if (p.Marks & mmRise2080) shapes.Crosses.insert(shapes.Crosses.end(), {p.Rise20, p.Rise80});
    // The Onset kind carries the mmRise2080 bit too, so its shapes are three crosses (20 %, 80 %,
    // onset) and one line.
    if (p.Marks & mmOnset) {
        shapes.Crosses.push_back(p.Onset);
        shapes.Lines.push_back({p.Onset, p.Rise80});
    }
    if (p.Marks & mmHalfWidth) {
        shapes.Crosses.push_back(p.HalfLeft);
        shapes.Lines.push_back({p.HalfLeft, p.HalfRight});
    }
    // One test for either bit, so that the crossing after the peak is added once, whether it
    // belongs to the half width or to Decay 50%.
    if (p.Marks & (mmHalfWidth | mmHalfDecay)) shapes.Crosses.push_back(p.HalfRight);
    if (p.Marks & mmRiseSlope) shapes.Slopes.push_back(p.RiseSlope);
    if (p.Marks & mmDecaySlope) shapes.Slopes.push_back(p.DecaySlope);
    return shapes;
}
