// TCurveTransform: how a view turns a block's raw samples into pixel rows.
#pragma once

#include "core/model/TMinMaxPyramid.h"

#include <cmath>
#include <cstdint>

// Row of a sample s: nearest(Middle - (s - Base) x K) limited to 0 .. Height, halves to even; 0
// (the top) for a NaN. Row 0 is the top of an area Height pixels high; Middle is Height / 2.
struct TCurveTransform {
    double Base = 0.0; // raw counts on the middle row
    double K = 0.0;    // pixels per raw count
    double Middle = 0.0;
    int Height = 0; // pixels, never negative

    int Row(std::int16_t sample) const {
        const double r = std::nearbyint(Middle - (sample - Base) * K);
        if (std::isnan(r) || r < 0) return 0;
        if (r > Height) return Height;
        return static_cast<int>(r);
    }

    // The rows of the smallest and largest of some samples: the smallest and largest row of all
    // of them, since a row never falls as the sample grows (K >= 0) or never rises (K < 0). Holds
    // for finite factors only: an infinite K makes a sample equal to Base a NaN (row 0).
    TMinMax<int> Rows(TMinMax<std::int16_t> samples) const {
        const int a = Row(samples.Min);
        const int b = Row(samples.Max);
        return a <= b ? TMinMax<int>{a, b} : TMinMax<int>{b, a};
    }
    bool Monotone() const { return std::isfinite(K) && std::isfinite(Base); }
};
