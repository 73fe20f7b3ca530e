// PlotTicks: where the ticks of a plot window's axes go and how their values are written.
#pragma once

#include <string>
#include <vector>

// The tick values of an axis from low to high (both ends included when they fall on a tick): the
// multiples of a step of 1, 2 or 5 times a power of ten, the smallest such step that gives at
// most maxTicks ticks (at least 1). An axis whose values do not vary (low equal to high) has the
// one tick low; a reversed or not finite span has none.
std::vector<double> PlotTicks(double low, double high, int maxTicks);

// The distance between neighbouring ticks of PlotTicks (0 for fewer than two ticks).
double PlotTickStep(const std::vector<double>& ticks);

// A tick's value as its axis writes it: as many decimals as the step needs (step 0.25 -> 2,
// step 5 -> 0; for a step of 0, up to six, without trailing zeros), decimalPoint for the point, and
// never "-0".
std::string PlotTickText(double value, double step, const std::string& decimalPoint = ".");
