// TileRects, CascadeRects: the geometry of Tile and Cascade.
#include "core/export/TPlotArrangement.h"

#include "core/base/Utils.h"
#include "core/model/Nearest.h"

#include <cmath>

namespace {
constexpr int kCascadeStep = 17; // pixels right and down from one window to the next
}

std::vector<TWindowRect> TileRects(int n, bool tileVertical, const TWindowRect& workArea) {
    std::vector<TWindowRect> rects;
    if (n <= 1) return rects;
    const int m = n - 1;
    // Starts from a nearly square grid and adds one line when cells are missing. For 5 windows a
    // is 2 and b is 2; 4 cells are too few, so a becomes 3. One more is always enough, as the
    // remainder of m / a never exceeds b here.
    int a = static_cast<int>(Nearest(std::sqrt(static_cast<double>(m))));
    const int b = m / a;
    if (a * b < m) ++a;
    const int rows = tileVertical ? MinOf({b, a}) : MaxOf({b, a});
    const int columns = tileVertical ? MaxOf({b, a}) : MinOf({b, a});
    // Whole pixels only: a width of 1000 in 3 columns gives cells of 333 and leaves one pixel free
    // at the right.
    const int cellWidth = workArea.Width / columns;
    const int cellHeight = workArea.Height / rows;
    rects.resize(static_cast<std::size_t>(m));
    // Each window's cell follows from its number alone: with 3 columns, window 4 starts the second
    // row.
    for (int i = n - 1; i >= 1; --i)
        rects[static_cast<std::size_t>(i - 1)] = {workArea.Left + ((i - 1) % columns) * cellWidth,
                                                  workArea.Top + ((i - 1) / columns) * cellHeight,
                                                  cellWidth, cellHeight};
    return rects;
}

std::vector<TWindowRect> CascadeRects(int n, const TWindowRect& workArea) {
    std::vector<TWindowRect> rects;
    for (int i = 0; i < n; ++i)
        rects.push_back({workArea.Left + kCascadeStep * i, workArea.Top + kCascadeStep * i,
                         workArea.Width / 2, workArea.Height / 2});
    return rects;
}
