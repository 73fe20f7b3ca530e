// TSweepScale: the values of a block's samples in a view, their rows and their extent.
#include "gui/sweep/TSweepScale.h"

#include "core/measure/WindowStatistics.h"

#include <algorithm>
#include <cmath>
#include <exception>

// The real view maps counts straight to the unit and needs no baseline. The baseline is measured
// outside the try, so its failure reaches the caller, while a failure in the normalisation window
// is caught and gives a flat scale.
TSweepScale TSweepScale::Of(const TBlock& block, TViewType view, TFrameSpan baseFrame,
                            TFrameSpan normFrame) {
    TSweepScale s;
    const double perCount = block.Scale / 4096.0;
    s.Physical = view == dvReal || view == dvLine;
    if (view == dvReal) {
        s.PerCount = perCount;
        s.AtBase = block.Offset;
        return s;
    }
    s.Base = Mean(block, baseFrame);
    if (view == dvLine) {
        s.PerCount = perCount;
        return s;
    }
    try {
        const double extreme =
            view == dvNorP ? MaxValue(block, normFrame) : MinValue(block, normFrame);
        const double distance = std::fabs(extreme - s.Base);
        // With a baseline of 100 counts and an extreme of 300, PerCount is 1/200, so raw 200
        // becomes 0.5 and raw 300 becomes 1. An extreme below the baseline becomes -1.
        s.PerCount = distance > 0.0 && std::isfinite(distance) ? 1.0 / distance : 0.0;
    } catch (const std::exception&) {
        s.PerCount = 0.0;
    }
    return s;
}

TCurveTransform TSweepScale::Transform(TSweepSpan values, int height) const {
    TCurveTransform t;
    t.Height = std::max(height - 1, 0);
    const double rowsPerValue = t.Height / values.Size();
    t.Base = Base;
    // Rows grow downwards from the highest value: for values -1 .. 3 in 101 rows and an AtBase of
    // 0, the baseline lies at row 75.
    t.Middle = (values.High - AtBase) * rowsPerValue;
    t.K = PerCount * rowsPerValue;
    return t;
}

TSweepSpan TSweepScale::Extent(const TBlock& block) const {
    const int n = block.Count();
    if (n == 0) return {-1.0, 1.0};
    const TSampleExtremes raw = block.SampleRange(0, n - 1);
    double low = ValueOf(raw.Min);
    double high = ValueOf(raw.Max);
    // A negative Scale makes PerCount negative, and the smallest raw sample then has the largest
    // value.
    if (high < low) std::swap(low, high);
    if (!std::isfinite(low) || !std::isfinite(high)) return {-1.0, 1.0};
    const double spread = high - low;
    if (spread > 0.0 && std::isfinite(spread)) return {low - spread / 20.0, high + spread / 20.0};
    // A flat sweep: a span about its value that the view can still draw.
    const double half = Physical ? std::fabs(block.DisplayRange()) / 2.0 : 1.0;
    const double h = half > 0.0 && std::isfinite(half) ? half : 1.0;
    return {low - h, low + h};
}
