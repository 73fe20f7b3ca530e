// TCurveTransform: how a view turns a block's raw samples into pixel rows; TDisplayScale: the
// physical range that the panes of a box share.
#pragma once

#include "core/model/TMinMaxPyramid.h"

#include <cmath>
#include <cstdint>

// Row of a sample s: nearest(Middle - (s - Base) x K) limited to 0 .. Height, halves to even; 0
// (the top) for a NaN. Row 0 is the top of an area Height pixels high; Middle is the row of a
// sample equal to Base (Height / 2 but where a physical scale puts the block's zero elsewhere).
struct TCurveTransform {
    double Base = 0.0; // raw counts on the row Middle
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
    bool Monotone() const {
        return std::isfinite(K) && std::isfinite(Base) && std::isfinite(Middle);
    }
};

// The physical scale of a pane in the real and linearised views, in the units of the blocks'
// values: the value on the middle row in the real view, and the values that the pane's height
// spans at gain 1. Blocks of different steps and offsets drawn against one scale show equal values
// at equal heights. A scale without a span (the default) leaves each block to its raw counts.
struct TDisplayScale {
    double Center = 0.0;
    double Span = 0.0;

    bool Physical() const { return Span > 0 && std::isfinite(Span) && std::isfinite(Center); }
    bool operator==(const TDisplayScale&) const = default;
};
