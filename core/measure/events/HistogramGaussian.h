// The Gaussian fitted to the all-points histogram of a trace's values: the noise of a trace whose
// events are rare, their values lying in the histogram's tails.
#pragma once

#include <span>

struct THistogramGaussian {
    double Mean = 0;
    double SD = 0;
};

// Starts from the median and the SD that the median absolute deviation gives (x 1.4826), and twice
// fits the Gaussian to the histogram of the values within 2 SDs of the last estimate (bins of a
// tenth of an SD), by the least squares of the logarithm of the counts weighted by the counts.
// An estimate whose fit fails (too few values, no curvature) is kept. Values: at least one,
// finite. A set of equal values gives SD 0.
THistogramGaussian FitHistogramGaussian(std::span<const double> values);
