// The kinetics of a response over a block's values: its peak, the times it takes to rise and fall,
// its slopes, its area and the spread of its values. Free functions over the values of every
// sample (physical units), a window of them and the sample interval dt in ms; sample i lies at
// i x dt. A result that cannot be found is NaN.
#pragma once

#include "core/measure/TMeasureOptions.h"

#include <span>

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

// +1 or -1. Auto: +1 when the window's largest value lies at least as far above the baseline as
// its smallest lies below it.
int PolarityOf(std::span<const double> y, TSampleWindow window, double baseline,
               TPolarity polarity);
TPeak FindPeak(std::span<const double> y, TSampleWindow window, double baseline,
               const TMeasureOptions& options);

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
double RiseTime(std::span<const double> y, TSampleWindow window, double baseline, const TPeak& peak,
                double lo, double hi, double dt);
// The width at half the Amplitude: from the crossing of Amplitude / 2 met going left from the peak
// to the one met going right, neither past the ends of the values. NaN when either is missing or
// the Amplitude is not positive.
double HalfWidth(std::span<const double> y, double baseline, const TPeak& peak, double dt);
// The time from the peak to the right-hand crossing of Amplitude / 2. NaN as HalfWidth.
double Decay50(std::span<const double> y, double baseline, const TPeak& peak, double dt);
// Where the line through the 20 % and 80 % crossings of the rise meets the baseline, ms from the
// first sample: t20 - (t80 - t20) / 3. NaN when RiseTime(0.2, 0.8) is.
double Onset(std::span<const double> y, TSampleWindow window, double baseline, const TPeak& peak,
             double dt);

// The least-squares slope (unit/ms) of points consecutive values from first.
double RunSlope(std::span<const double> y, int first, int points, double dt);
// The steepest slope of the rise: of the runs of points samples inside window.First .. peak, the
// one whose slope x Sign is largest (the first of equals), with its own sign. NaN when no run
// fits or dt is 0.
double MaxRiseSlope(std::span<const double> y, TSampleWindow window, const TPeak& peak, int points,
                    double dt);
// The same for the decay, over peak .. window.Last, the slope x -Sign largest.
double MaxDecaySlope(std::span<const double> y, TSampleWindow window, const TPeak& peak, int points,
                     double dt);

// The trapezoid rule over the window of y - baseline, times dt (unit x ms); 0 for one sample.
double Area(std::span<const double> y, TSampleWindow window, double baseline, double dt);
// The sample standard deviation (n - 1) of the window's values; 0 for one sample.
double SampleSD(std::span<const double> y, TSampleWindow window);
