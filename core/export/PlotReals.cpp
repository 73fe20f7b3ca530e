// CopyReals, MaxOfReals, MinOfReals.
#include "core/export/PlotReals.h"

#include <cmath>

void CopyReals(const TRData& source, TRData& dest) {
    if (&source == &dest) return;
    dest.Clear();
    // One allocation: a plot of a million blocks would otherwise grow by 16 items at a time.
    dest.SetCapacity(source.Count());
    for (double v : source.Values()) dest.Add(v);
}

double MaxOfReals(const TRData& list) {
    double result = list.Get(0);
    for (double v : list.Values())
        if (v > result || std::isnan(result)) result = v;
    return result;
}

double MinOfReals(const TRData& list) {
    double result = list.Get(0);
    for (double v : list.Values())
        if (v < result || std::isnan(result)) result = v;
    return result;
}
