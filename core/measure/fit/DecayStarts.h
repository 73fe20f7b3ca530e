// DecayStarts: where the search of a decay fit starts, from log-linear fits of the samples.
#pragma once

#include "core/measure/fit/TDecayProjection.h"

#include <span>

// The starting time constants (ms) of searches, the first to try first.
struct TDecayStarts {
    static constexpr int kMost = 4;
    TDecayProjection::TVector Taus[kMost]{};
    int Count = 0;
};

// The mean of the last 10 % of the samples (at least one): the offset a decay settles to.
double TailMean(std::span<const double> samples);

// Starts for decays (1 or 2) fitted to target (the samples, less the baseline when the offset is
// fixed), one every dtMs ms. With a free offset, the last 10 % of the window give the offset and
// take no part in the log-linear fits. One decay: the log-linear fit of the rest. Two: of the part
// of the window up to its last deflection of a tenth of the largest, the slow decay from the
// second half, the fast one from the first half less the slow one; then, in case that search
// fails, a third and three times the single decay's time constant. Where a log-linear
// fit finds no decay (too few points of one sign, a slope that does not fall), a third of the
// window stands in for its time constant.
TDecayStarts DecayStarts(std::span<const double> target, double dtMs, int decays, bool freeOffset);

// Starts for two decays from a grid: time constants a factor 2 apart over [shortestMs,
// longestMs] (log spaced, both ends included), the pairs with tau2 at least 4 tau1 each solved for
// its amplitudes and offset; the kMost pairs with the smallest sums of squares, the smallest
// first. Closer pairs make no start: from there a search tends into the valley where the two
// decays merge into one (tau1 = tau2, amplitudes of opposite signs growing without end). For
// windows where the log-linear starts lead nowhere (decays of opposite signs, a slow decay too
// small to show in the log-linear fits). Leaves projection at the last pair solved.
TDecayStarts GridStarts(TDecayProjection& projection, double shortestMs, double longestMs);
