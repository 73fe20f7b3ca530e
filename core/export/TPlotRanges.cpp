// TPlotRanges: the ranges of a plot's data.
#include "core/export/TPlotRanges.h"

#include "core/export/PlotReals.h"

// Takes the x range first, then seeds the lowest and highest y from curve 0 and widens both over
// the other curves: curves spanning 2 to 5 and 4 to 9 give YMin 2 and YRange 7.
TPlotRanges PlotRangesOf(const TPlotData& xData, std::span<const TPlotData> curves) {
    TPlotRanges r;
    r.XMin = MinOfReals(xData);
    r.XRange = MaxOfReals(xData) - r.XMin;
    if (curves.empty()) throw ERDataListError();
    double lo = MinOfReals(curves[0]);
    double hi = MaxOfReals(curves[0]);
    for (std::size_t i = 1; i < curves.size(); ++i) {
        const double max = MaxOfReals(curves[i]);
        const double min = MinOfReals(curves[i]);
        if (max > hi) hi = max;
        if (min < lo) lo = min;
    }
    r.YMin = lo;
    r.YRange = hi - lo;
    return r;
}
