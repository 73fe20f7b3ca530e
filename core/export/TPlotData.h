// TPlotData: one series of a plot (a curve, or the x values), and the data handed to a plot window.
#pragma once

#include "core/model/TData.h"

#include <vector>

class TPlotData : public TRData {
public:
    using TRData::TRData;
};

// Item 0 holds the x values, items 1 .. m - 1 the curves, each as long as item 0.
using TPlotSeries = std::vector<TPlotData>;
