// DecayStarts: where the search of a decay fit starts, from log-linear fits of the samples.
#pragma once

#include "core/measure/fit/TDecayProjection.h"

#include <span>

// The starting time constants (ms) of a search, the first to try first.
struct TDecayStarts {
    TDecayProjection::TVector Taus[2]{};
    int Count = 0;
};

// The mean of the last 10 % of the samples (at least one): the offset a decay settles to.
double TailMean(std::span<const double> samples);

// Starts for decays (1 or 2) fitted to target (the samples, less the baseline when the offset is
// fixed), one every dtMs ms. With a free offset, the last 10 % of the window give the offset and
// take no part in the log-linear fits. One decay: the log-linear fit of the rest. Two: the slow
// decay from the second half, the fast one from the first half less the slow one; then, in case
// that search fails, a third and three times the single decay's time constant. Where a log-linear
// fit finds no decay (too few points of one sign, a slope that does not fall), a third of the
// window stands in for its time constant.
TDecayStarts DecayStarts(std::span<const double> target, double dtMs, int decays, bool freeOffset);
