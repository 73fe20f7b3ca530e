// PlotColor: the pen colour of each curve of a plot window, as red, green and blue components.
#pragma once

#include "core/model/TRgb.h"

// The colour of curve i (from 0), repeating every 14 curves: black, red, green, blue, aqua,
// fuchsia, lime, yellow, olive, purple, maroon, navy, teal, white.
TRgb PlotColor(int i);
