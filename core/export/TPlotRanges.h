// TPlotRanges: the smallest values and the spans of a plot's x values and of all its curves.
#pragma once

#include "core/export/TPlotData.h"

#include <span>

struct TPlotRanges {
    double XMin = 0;   // smallest x value
    double XRange = 0; // largest minus smallest x value
    double YMin = 0;   // smallest y value of all curves
    double YRange = 0; // largest y value of all curves minus YMin

    bool operator==(const TPlotRanges&) const = default;
};

// The ranges of x values and curves. At least one curve and at least one value in each list are
// needed: otherwise ERDataListError ("RData index out of bounds"), as reading the first item of a
// missing or empty list gives.
TPlotRanges PlotRangesOf(const TPlotData& xData, std::span<const TPlotData> curves);
