// The kinetics of a response: peak, level crossings, slopes, area and spread.
#include "core/measure/Kinetics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The deflection of sample i: positive in the direction of the response.
inline double Deflection(std::span<const double> y, double baseline, int sign, int i) {
    return sign * (y[static_cast<std::size_t>(i)] - baseline);
}

// Going left from the sample from, the first place where d rises through level: the largest j of
// lowest .. from - 1 with d(j) <= level < d(j + 1). The result is the interpolated position
// j + (level - d(j)) / (d(j + 1) - d(j)) in samples; NaN when there is none.
double RisingCrossing(std::span<const double> y, double baseline, int sign, double level,
                      int lowest, int from) {
    double after = Deflection(y, baseline, sign, from);
    for (int j = from - 1; j >= lowest; --j) {
        const double d = Deflection(y, baseline, sign, j);
        if (d <= level && level < after) return j + (level - d) / (after - d);
        after = d;
    }
    return kNaN;
}

// Going right from the sample from, the first place where d falls through level: the smallest j
// of from + 1 .. highest with d(j - 1) > level >= d(j), interpolated as above; NaN when there is
// none.
double FallingCrossing(std::span<const double> y, double baseline, int sign, double level, int from,
                       int highest) {
    double before = Deflection(y, baseline, sign, from);
    for (int j = from + 1; j <= highest; ++j) {
        const double d = Deflection(y, baseline, sign, j);
        if (before > level && level >= d) return j - 1 + (before - level) / (before - d);
        before = d;
    }
    return kNaN;
}

// The positions (in samples) where the rise passes lo x A and hi x A, both NaN when either is
// missing.
struct TRiseCrossings {
    double Lo = kNaN;
    double Hi = kNaN;
};

TRiseCrossings RiseCrossings(std::span<const double> y, TSampleWindow window, double baseline,
                             const TPeak& peak, double lo, double hi) {
    if (!(peak.Amplitude > 0)) return {};
    const double atHi =
        RisingCrossing(y, baseline, peak.Sign, hi * peak.Amplitude, window.First, peak.Index);
    if (std::isnan(atHi)) return {};
    // From the sample at or below the high level on back; the crossing of the low level may lie
    // in the same interval.
    const int from = static_cast<int>(std::floor(atHi)) + 1;
    const double atLo =
        RisingCrossing(y, baseline, peak.Sign, lo * peak.Amplitude, window.First, from);
    if (std::isnan(atLo)) return {};
    return {atLo, atHi};
}

// The slope of the run at first in units per sample: the least-squares fit with the weights
// i - (points - 1) / 2, whose squares sum to points (points^2 - 1) / 12.
double SlopePerSample(std::span<const double> y, int first, int points) {
    const double centre = (points - 1) / 2.0;
    double sum = 0;
    for (int i = 0; i < points; ++i) sum += (i - centre) * y[static_cast<std::size_t>(first + i)];
    const double p = points;
    return sum / (p * (p * p - 1) / 12);
}

// The steepest of the runs first .. last - points + 1 by slope x direction, with its own sign.
double SteepestSlope(std::span<const double> y, int first, int last, int points, int direction,
                     double dt) {
    if (points < 2 || last - first + 1 < points || !(dt > 0)) return kNaN;
    double best = SlopePerSample(y, first, points);
    for (int j = first + 1; j + points - 1 <= last; ++j) {
        const double slope = SlopePerSample(y, j, points);
        if (slope * direction > best * direction) best = slope;
    }
    return best / dt;
}

} // namespace

int PolarityOf(std::span<const double> y, TSampleWindow window, double baseline,
               TPolarity polarity) {
    if (polarity == TPolarity::Up) return 1;
    if (polarity == TPolarity::Down) return -1;
    const auto first = y.begin() + window.First;
    const auto last = y.begin() + window.Last + 1;
    const auto [smallest, largest] = std::minmax_element(first, last);
    return *largest - baseline >= baseline - *smallest ? 1 : -1;
}

TPeak FindPeak(std::span<const double> y, TSampleWindow window, double baseline,
               const TMeasureOptions& options) {
    TPeak peak;
    peak.Sign = PolarityOf(y, window, baseline, options.Polarity);
    peak.Index = window.First;
    const int half = std::max(options.PeakPoints, 1) / 2;
    const int n = static_cast<int>(y.size());
    // The mean deflection of the samples j - half .. j + half that exist.
    const auto meanAround = [&](int j) {
        if (half == 0) return Deflection(y, baseline, peak.Sign, j);
        const int from = std::max(j - half, 0);
        const int to = std::min(j + half, n - 1);
        double sum = 0;
        for (int i = from; i <= to; ++i) sum += Deflection(y, baseline, peak.Sign, i);
        return sum / (to - from + 1);
    };
    peak.Amplitude = meanAround(window.First);
    for (int j = window.First + 1; j <= window.Last; ++j) {
        const double m = meanAround(j);
        if (m > peak.Amplitude) {
            peak.Amplitude = m;
            peak.Index = j;
        }
    }
    return peak;
}

double RiseTime(std::span<const double> y, TSampleWindow window, double baseline, const TPeak& peak,
                double lo, double hi, double dt) {
    const TRiseCrossings at = RiseCrossings(y, window, baseline, peak, lo, hi);
    return (at.Hi - at.Lo) * dt;
}

double HalfWidth(std::span<const double> y, double baseline, const TPeak& peak, double dt) {
    if (!(peak.Amplitude > 0)) return kNaN;
    const double level = peak.Amplitude / 2;
    const int last = static_cast<int>(y.size()) - 1;
    const double left = RisingCrossing(y, baseline, peak.Sign, level, 0, peak.Index);
    if (std::isnan(left)) return kNaN;
    const double right = FallingCrossing(y, baseline, peak.Sign, level, peak.Index, last);
    return (right - left) * dt;
}

double Decay50(std::span<const double> y, double baseline, const TPeak& peak, double dt) {
    if (!(peak.Amplitude > 0)) return kNaN;
    const int last = static_cast<int>(y.size()) - 1;
    const double right =
        FallingCrossing(y, baseline, peak.Sign, peak.Amplitude / 2, peak.Index, last);
    return (right - peak.Index) * dt;
}

double Onset(std::span<const double> y, TSampleWindow window, double baseline, const TPeak& peak,
             double dt) {
    const TRiseCrossings at = RiseCrossings(y, window, baseline, peak, 0.2, 0.8);
    return (at.Lo - (at.Hi - at.Lo) / 3) * dt;
}

double RunSlope(std::span<const double> y, int first, int points, double dt) {
    return SlopePerSample(y, first, points) / dt;
}

double MaxRiseSlope(std::span<const double> y, TSampleWindow window, const TPeak& peak, int points,
                    double dt) {
    return SteepestSlope(y, window.First, peak.Index, points, peak.Sign, dt);
}

double MaxDecaySlope(std::span<const double> y, TSampleWindow window, const TPeak& peak, int points,
                     double dt) {
    return SteepestSlope(y, peak.Index, window.Last, points, -peak.Sign, dt);
}

double Area(std::span<const double> y, TSampleWindow window, double baseline, double dt) {
    double sum = 0;
    for (int i = window.First; i < window.Last; ++i)
        sum += (y[static_cast<std::size_t>(i)] - baseline) +
               (y[static_cast<std::size_t>(i) + 1] - baseline);
    return sum / 2 * dt;
}

double SampleSD(std::span<const double> y, TSampleWindow window) {
    const int n = window.Last - window.First + 1;
    if (n < 2) return 0.0;
    double sum = 0;
    for (int i = window.First; i <= window.Last; ++i) sum += y[static_cast<std::size_t>(i)];
    const double mean = sum / n;
    double squares = 0;
    for (int i = window.First; i <= window.Last; ++i) {
        const double e = y[static_cast<std::size_t>(i)] - mean;
        squares += e * e;
    }
    return std::sqrt(squares / (n - 1));
}
