// The kinetics of a response over a block's values: its peak, the times it takes to rise and fall,
// its slopes, its area and the spread of its values. Free functions over the values of every
// sample (physical units), a window of them and the sample interval dt in ms; sample i lies at
// i x dt. A result that cannot be found is NaN.
//
// The values are any list with y[i] (a real) and y.size(): a std::vector<double> or a span of
// reals, or TCountValues, which turns a block's raw counts into physical values as they are
// read, so that a long sweep is never copied to measure a short window of it.
#pragma once

#include "core/measure/TCountValues.h"
#include "core/measure/TMeasureOptions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The samples First .. Last of the values, both included; First <= Last and both inside the
// values, which the functions below expect.
struct TSampleWindow {
    int First = 0;
    int Last = 0;
    bool operator==(const TSampleWindow&) const = default;
};

// The peak of a window. The deflection of sample i is d(i) = Sign x (y(i) - baseline); Amplitude
// is the largest mean of d over PeakPoints samples around one of the window's samples (those of
// them that exist in the values), Index the first sample of the window where it is reached.
struct TPeak {
    int Sign = 1;
    int Index = 0;
    double Amplitude = 0;
    bool operator==(const TPeak&) const = default;
};

namespace kinetics_detail {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The deflection of sample i: positive in the direction of the response.
template <typename TValues> double Deflection(const TValues& y, double baseline, int sign, int i) {
    return sign * (y[static_cast<std::size_t>(i)] - baseline);
}

// Going left from the sample from, the first place where d rises through level: the largest j of
// lowest .. from - 1 with d(j) <= level < d(j + 1). The result is the interpolated position
// j + (level - d(j)) / (d(j + 1) - d(j)) in samples; NaN when there is none.
template <typename TValues>
double RisingCrossing(const TValues& y, double baseline, int sign, double level, int lowest,
                      int from) {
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
template <typename TValues>
double FallingCrossing(const TValues& y, double baseline, int sign, double level, int from,
                       int highest) {
    double before = Deflection(y, baseline, sign, from);
    for (int j = from + 1; j <= highest; ++j) {
        const double d = Deflection(y, baseline, sign, j);
        if (before > level && level >= d) return j - 1 + (before - level) / (before - d);
        before = d;
    }
    return kNaN;
}

// The crossings over raw counts, compared as integers: d = f x (c - base) with f = sign x the
// units of a count and base the baseline in counts, so that d <= level is o <= T for the
// oriented counts o = c (f > 0) or -c (f < 0) and the threshold T = +-(base + level / f); an
// integer lies at or below T exactly when it lies at or below floor(T). The interpolation is
// the same fraction of a sample.
struct TCountLevel {
    bool Plain = false; // no scale: the values are all the offset
    int Orientation = 1;
    double Threshold = 0;
    std::int64_t Floor = 0;
};

inline TCountLevel CountLevel(const TCountValues& y, double baseline, int sign, double level) {
    TCountLevel l;
    const double f = sign * y.PerCount();
    if (f == 0) {
        l.Plain = true;
        return l;
    }
    l.Orientation = f > 0 ? 1 : -1;
    l.Threshold = l.Orientation * ((baseline - y.Offset()) / y.PerCount() + level / f);
    // Far beyond the counts either way, so that the floor fits.
    l.Floor = static_cast<std::int64_t>(std::floor(std::clamp(l.Threshold, -1e12, 1e12)));
    return l;
}

inline double RisingCrossing(const TCountValues& y, double baseline, int sign, double level,
                             int lowest, int from) {
    const TCountLevel l = CountLevel(y, baseline, sign, level);
    if (l.Plain) return RisingCrossing<TCountValues>(y, baseline, sign, level, lowest, from);
    const std::int16_t* c = y.Counts();
    std::int64_t after = l.Orientation * c[from];
    for (int j = from - 1; j >= lowest; --j) {
        const std::int64_t o = l.Orientation * c[j];
        if (o <= l.Floor && after > l.Floor)
            return j + (l.Threshold - static_cast<double>(o)) / static_cast<double>(after - o);
        after = o;
    }
    return kNaN;
}

inline double FallingCrossing(const TCountValues& y, double baseline, int sign, double level,
                              int from, int highest) {
    const TCountLevel l = CountLevel(y, baseline, sign, level);
    if (l.Plain) return FallingCrossing<TCountValues>(y, baseline, sign, level, from, highest);
    const std::int16_t* c = y.Counts();
    std::int64_t before = l.Orientation * c[from];
    for (int j = from + 1; j <= highest; ++j) {
        const std::int64_t o = l.Orientation * c[j];
        if (before > l.Floor && o <= l.Floor)
            return j - 1 +
                   (static_cast<double>(before) - l.Threshold) / static_cast<double>(before - o);
        before = o;
    }
    return kNaN;
}

// The positions (in samples) where the rise passes lo x A and hi x A; both NaN when either is
// missing.
struct TRiseCrossings {
    double Lo = kNaN;
    double Hi = kNaN;
};

template <typename TValues>
TRiseCrossings RiseCrossings(const TValues& y, TSampleWindow window, double baseline,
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

// The least-squares slope of a run of points samples in units per sample is the sum of the
// weights i - (points - 1) / 2 times the values, over the sum of the squared weights,
// points (points^2 - 1) / 12.
inline double SlopeDivisor(int points) {
    const double p = points;
    return p * (p * p - 1) / 12;
}

template <typename TValues>
double WeightedSum(const TValues& y, int first, const std::vector<double>& weights) {
    double sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
        sum += weights[i] * y[static_cast<std::size_t>(first) + i];
    return sum;
}

// The steepest of the runs first .. last - points + 1 by slope x direction (the first of equals):
// the run's first sample and its slope with its own sign; First -1 and a NaN slope when no run
// fits or dt is not positive. The runs are compared by their weighted sums, which share one
// positive divisor.
struct TSlopeRun {
    int First = -1;
    double Slope = kNaN;
};

template <typename TValues>
TSlopeRun SteepestRun(const TValues& y, int first, int last, int points, int direction, double dt) {
    if (points < 2 || last - first + 1 < points || !(dt > 0)) return {};
    if (points == 2) {
        // The difference of neighbours: the weights -1/2 and 1/2 over a divisor of 1/2.
        double before = y[static_cast<std::size_t>(first)];
        double best = y[static_cast<std::size_t>(first) + 1] - before;
        int at = first;
        for (int j = first; j + 1 <= last; ++j) {
            const double after = y[static_cast<std::size_t>(j) + 1];
            const double slope = after - before;
            if (slope * direction > best * direction) {
                best = slope;
                at = j;
            }
            before = after;
        }
        return {at, best / dt};
    }
    std::vector<double> weights(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) weights[static_cast<std::size_t>(i)] = i - (points - 1) / 2.0;
    double best = WeightedSum(y, first, weights);
    int at = first;
    for (int j = first + 1; j + points - 1 <= last; ++j) {
        const double sum = WeightedSum(y, j, weights);
        if (sum * direction > best * direction) {
            best = sum;
            at = j;
        }
    }
    return {at, best / SlopeDivisor(points) / dt};
}

// The first largest and first smallest of y - baseline over a window, with their samples.
struct TExtremes {
    double Highest, Lowest;
    int High, Low;
};

template <typename TValues>
TExtremes Extremes(const TValues& y, TSampleWindow window, double baseline) {
    TExtremes x{y[static_cast<std::size_t>(window.First)] - baseline, 0, window.First,
                window.First};
    x.Lowest = x.Highest;
    for (int j = window.First + 1; j <= window.Last; ++j) {
        const double e = y[static_cast<std::size_t>(j)] - baseline;
        if (e > x.Highest) {
            x.Highest = e;
            x.High = j;
        }
        if (e < x.Lowest) {
            x.Lowest = e;
            x.Low = j;
        }
    }
    return x;
}

// The same over raw counts, which order the values as they stand for a positive scale and the
// other way round for a negative one; compared as integers.
inline TExtremes Extremes(const TCountValues& y, TSampleWindow window, double baseline) {
    const double perCount = y.PerCount();
    if (perCount == 0) return Extremes<TCountValues>(y, window, baseline);
    // The extreme counts first, then the first sample that holds each.
    const std::int16_t* c = y.Counts();
    const std::int16_t* first = c + window.First;
    const std::int16_t* end = c + window.Last + 1;
    std::int16_t largest = *first, smallest = *first;
    for (const std::int16_t* p = first + 1; p < end; ++p) {
        largest = std::max(largest, *p);
        smallest = std::min(smallest, *p);
    }
    const int most = static_cast<int>(std::find(first, end, largest) - c);
    const int least = static_cast<int>(std::find(first, end, smallest) - c);
    const int high = perCount > 0 ? most : least;
    const int low = perCount > 0 ? least : most;
    return {y[static_cast<std::size_t>(high)] - baseline,
            y[static_cast<std::size_t>(low)] - baseline, high, low};
}

// The steepest run over raw counts: the runs' weighted sums with the doubled weights
// 2i - (points - 1) are exact integers.
inline TSlopeRun SteepestRun(const TCountValues& y, int first, int last, int points, int direction,
                             double dt) {
    if (points < 2 || last - first + 1 < points || !(dt > 0)) return {};
    const std::int16_t* c = y.Counts();
    const double perCount = y.PerCount();
    // A negative scale turns the order of the slopes round.
    const std::int64_t order = perCount < 0 ? -direction : direction;
    std::int64_t best;
    int at = first;
    if (points == 2) {
        best = order * (c[first + 1] - c[first]);
        for (int j = first + 1; j + 1 <= last; ++j) {
            const std::int64_t slope = order * (c[j + 1] - c[j]);
            if (slope > best) {
                best = slope;
                at = j;
            }
        }
    } else {
        const auto sumAt = [&](int j) {
            std::int64_t sum = 0;
            for (int i = 0; i < points; ++i) sum += (2 * i - (points - 1)) * c[j + i];
            return sum;
        };
        best = order * sumAt(first);
        for (int j = first + 1; j + points - 1 <= last; ++j) {
            const std::int64_t sum = order * sumAt(j);
            if (sum > best) {
                best = sum;
                at = j;
            }
        }
    }
    // Back to the run's own sign, and from doubled weights and counts to units per ms.
    const double doubled = points == 2 ? 1.0 : 2 * SlopeDivisor(points);
    return {at, static_cast<double>(order * best) / doubled * perCount / dt};
}

} // namespace kinetics_detail

// +1 or -1. Auto: +1 when the window's largest value lies at least as far above the baseline as
// its smallest lies below it.
template <typename TValues>
int PolarityOf(const TValues& y, TSampleWindow window, double baseline, TPolarity polarity) {
    if (polarity == TPolarity::Up) return 1;
    if (polarity == TPolarity::Down) return -1;
    double smallest = y[static_cast<std::size_t>(window.First)];
    double largest = smallest;
    for (int i = window.First + 1; i <= window.Last; ++i) {
        const double v = y[static_cast<std::size_t>(i)];
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
    return largest - baseline >= baseline - smallest ? 1 : -1;
}

template <typename TValues>
TPeak FindPeak(const TValues& y, TSampleWindow window, double baseline,
               const TMeasureOptions& options) {
    using kinetics_detail::Deflection;
    const int half = std::max(options.PeakPoints, 1) / 2;
    TPeak peak;
    if (half == 0) {
        // One pass: the first largest and smallest of y - baseline give the polarity and the
        // peak either way. (The rounding of a difference keeps the order of the values, and
        // baseline - y is -(y - baseline) exactly.)
        const kinetics_detail::TExtremes x = kinetics_detail::Extremes(y, window, baseline);
        const bool up = options.Polarity == TPolarity::Auto ? x.Highest >= -x.Lowest
                                                            : options.Polarity == TPolarity::Up;
        peak.Sign = up ? 1 : -1;
        peak.Index = up ? x.High : x.Low;
        peak.Amplitude = up ? x.Highest : -x.Lowest;
        return peak;
    }
    peak.Sign = PolarityOf(y, window, baseline, options.Polarity);
    peak.Index = window.First;
    const int n = static_cast<int>(y.size());
    // The mean deflection of the samples j - half .. j + half that exist.
    const auto meanAround = [&](int j) {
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

// Sign x Amplitude: the peak's value minus the baseline.
inline double PeakValue(const TPeak& peak) {
    return peak.Sign * peak.Amplitude;
}
// The time of the peak, ms from the first sample.
inline double PeakLatency(const TPeak& peak, double dt) {
    return peak.Index * dt;
}

// The time the rise before the peak takes from lo x Amplitude to hi x Amplitude (0 < lo < hi <
// 1): going back from the peak, not past the window's first sample, to where d last rises
// through hi x Amplitude, and from there on back to where it last rises through lo x Amplitude,
// each crossing interpolated linearly between the two samples that straddle it. NaN when the
// Amplitude is not positive or a crossing lies before the window.
template <typename TValues>
double RiseTime(const TValues& y, TSampleWindow window, double baseline, const TPeak& peak,
                double lo, double hi, double dt) {
    const auto at = kinetics_detail::RiseCrossings(y, window, baseline, peak, lo, hi);
    return (at.Hi - at.Lo) * dt;
}

// The crossings of Amplitude / 2 about the peak, in samples: the one met going left from the
// peak, and the one met going right, neither past the ends of the values. NaN where there is
// none, and both when the Amplitude is not positive.
template <typename TValues>
double HalfRiseCrossing(const TValues& y, double baseline, const TPeak& peak) {
    if (!(peak.Amplitude > 0)) return kinetics_detail::kNaN;
    return kinetics_detail::RisingCrossing(y, baseline, peak.Sign, peak.Amplitude / 2, 0,
                                           peak.Index);
}
template <typename TValues>
double HalfDecayCrossing(const TValues& y, double baseline, const TPeak& peak) {
    if (!(peak.Amplitude > 0)) return kinetics_detail::kNaN;
    const int last = static_cast<int>(y.size()) - 1;
    return kinetics_detail::FallingCrossing(y, baseline, peak.Sign, peak.Amplitude / 2, peak.Index,
                                            last);
}

// The width at half the Amplitude: from the crossing of Amplitude / 2 met going left from the peak
// to the one met going right, neither past the ends of the values. NaN when either is missing or
// the Amplitude is not positive.
template <typename TValues>
double HalfWidth(const TValues& y, double baseline, const TPeak& peak, double dt) {
    const double left = HalfRiseCrossing(y, baseline, peak);
    if (std::isnan(left)) return kinetics_detail::kNaN;
    return (HalfDecayCrossing(y, baseline, peak) - left) * dt;
}

// The time from the peak to the right-hand crossing of Amplitude / 2. NaN as HalfWidth.
template <typename TValues>
double Decay50(const TValues& y, double baseline, const TPeak& peak, double dt) {
    return (HalfDecayCrossing(y, baseline, peak) - peak.Index) * dt;
}

// Where the line through the 20 % and 80 % crossings of the rise meets the baseline, ms from the
// first sample: t20 - (t80 - t20) / 3. NaN when RiseTime(0.2, 0.8) is.
template <typename TValues>
double Onset(const TValues& y, TSampleWindow window, double baseline, const TPeak& peak,
             double dt) {
    const auto at = kinetics_detail::RiseCrossings(y, window, baseline, peak, 0.2, 0.8);
    return (at.Lo - (at.Hi - at.Lo) / 3) * dt;
}

// The least-squares slope (unit/ms) of points consecutive values from first.
template <typename TValues> double RunSlope(const TValues& y, int first, int points, double dt) {
    double sum = 0;
    for (int i = 0; i < points; ++i)
        sum += (i - (points - 1) / 2.0) * y[static_cast<std::size_t>(first + i)];
    return sum / kinetics_detail::SlopeDivisor(points) / dt;
}

// The steepest slope of the rise: of the runs of points samples inside window.First .. peak, the
// one whose slope x Sign is largest (the first of equals), with its own sign. NaN when no run
// fits or dt is 0. The run gives its first sample too.
template <typename TValues>
kinetics_detail::TSlopeRun MaxRiseSlopeRun(const TValues& y, TSampleWindow window,
                                           const TPeak& peak, int points, double dt) {
    return kinetics_detail::SteepestRun(y, window.First, peak.Index, points, peak.Sign, dt);
}
template <typename TValues>
double MaxRiseSlope(const TValues& y, TSampleWindow window, const TPeak& peak, int points,
                    double dt) {
    return MaxRiseSlopeRun(y, window, peak, points, dt).Slope;
}

// The same for the decay, over peak .. window.Last, the slope x -Sign largest.
template <typename TValues>
kinetics_detail::TSlopeRun MaxDecaySlopeRun(const TValues& y, TSampleWindow window,
                                            const TPeak& peak, int points, double dt) {
    return kinetics_detail::SteepestRun(y, peak.Index, window.Last, points, -peak.Sign, dt);
}
template <typename TValues>
double MaxDecaySlope(const TValues& y, TSampleWindow window, const TPeak& peak, int points,
                     double dt) {
    return MaxDecaySlopeRun(y, window, peak, points, dt).Slope;
}

// The trapezoid rule over the window of y - baseline, times dt (unit x ms); 0 for one sample.
template <typename TValues>
double Area(const TValues& y, TSampleWindow window, double baseline, double dt) {
    double sum = 0;
    double before = y[static_cast<std::size_t>(window.First)] - baseline;
    for (int i = window.First + 1; i <= window.Last; ++i) {
        const double after = y[static_cast<std::size_t>(i)] - baseline;
        sum += before + after;
        before = after;
    }
    return sum / 2 * dt;
}

// The sample standard deviation (n - 1) of the window's values; 0 for one sample.
template <typename TValues> double SampleSD(const TValues& y, TSampleWindow window) {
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

// The same two over raw counts: their sums are exact integers, turned into the value unit once.
inline double Area(const TCountValues& y, TSampleWindow window, double baseline, double dt) {
    const double perCount = y.PerCount();
    if (perCount == 0) return Area<TCountValues>(y, window, baseline, dt);
    const std::int16_t* c = y.Counts();
    std::int64_t sum = 0;
    for (int i = window.First; i <= window.Last; ++i) sum += c[i];
    // Each inner sample counts twice, the ends once: 2 x the trapezoid sum of the counts.
    const std::int64_t doubled = 2 * sum - c[window.First] - c[window.Last];
    const double base = (baseline - y.Offset()) / perCount; // in counts
    const int intervals = window.Last - window.First;
    return (static_cast<double>(doubled) - 2.0 * intervals * base) / 2 * perCount * dt;
}

inline double SampleSD(const TCountValues& y, TSampleWindow window) {
    const int n = window.Last - window.First + 1;
    if (n < 2) return 0.0;
    const std::int16_t* c = y.Counts();
    std::int64_t sum = 0, squares = 0;
    for (int i = window.First; i <= window.Last; ++i) {
        sum += c[i];
        squares += std::int64_t{c[i]} * c[i];
    }
    double variance;
    if (n <= 65536) {
        // n x the sum of squared deviations, n sum(c^2) - sum(c)^2, exact in 63 bits.
        variance =
            static_cast<double>(n * squares - sum * sum) / (static_cast<double>(n) * (n - 1));
    } else {
        const double mean = static_cast<double>(sum) / n;
        double deviations = 0;
        for (int i = window.First; i <= window.Last; ++i) {
            const double e = c[i] - mean;
            deviations += e * e;
        }
        variance = deviations / (n - 1);
    }
    return std::sqrt(variance) * std::fabs(y.PerCount());
}
