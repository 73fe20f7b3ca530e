// PlotColor: the table of curve colours.
#include "core/export/PlotColor.h"

#include <array>

namespace {
constexpr std::array<TRgb, 14> kPlotColors{{
    {0, 0, 0},       // black
    {255, 0, 0},     // red
    {0, 128, 0},     // green
    {0, 0, 255},     // blue
    {0, 255, 255},   // aqua
    {255, 0, 255},   // fuchsia
    {0, 255, 0},     // lime
    {255, 255, 0},   // yellow
    {128, 128, 0},   // olive
    {128, 0, 128},   // purple
    {128, 0, 0},     // maroon
    {0, 0, 128},     // navy
    {0, 128, 128},   // teal
    {255, 255, 255}, // white
}};
} // namespace

TRgb PlotColor(int i) {
    const int n = static_cast<int>(kPlotColors.size());
    return kPlotColors[static_cast<std::size_t>(((i % n) + n) % n)];
}
