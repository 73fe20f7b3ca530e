// TPlotMapping: data values to client pixels of a plot window and back, with the 10-pixel margins.
#pragma once

#include "core/export/TPlotRanges.h"

#include <optional>
#include <string>

struct TPlotPoint {
    double X = 0;
    double Y = 0;
};

// Pixels between the client area's edges and the drawing area; 10 on every side unless a plot
// window draws axes in them.
struct TPlotMargins {
    static constexpr int kDefault = 10;
    int Left = kDefault;
    int Top = kDefault;
    int Right = kDefault;
    int Bottom = kDefault;
    bool operator==(const TPlotMargins&) const = default;
};

// Both axes are stretched independently so that the smallest x lands on column 10, the largest on
// column Width - 10, the smallest y on row Height - 10 and the largest on row 10 (pixels of the
// client area, ends included), or at the given margins instead of 10. Values that do not vary (a
// range of 0) are drawn on the middle column or row instead of dividing by zero.
class TPlotMapping {
public:
    static constexpr int kMargin = TPlotMargins::kDefault;
    // Pixel offsets from the margins are kept within this distance, so that infinite or huge values
    // still reach the painter as plain off-screen points.
    static constexpr int kPixelLimit = 1'000'000;

    TPlotMapping(const TPlotRanges& ranges, int width, int height,
                 const TPlotMargins& margins = {});

    int Column(double x) const;
    int Row(double y) const;

    // The data coordinates under the client pixel (x, y); nothing outside the margins (their
    // inner edges belong to the drawing area).
    std::optional<TPlotPoint> ValueAt(int x, int y) const;

    double Kx() const { return m_Kx; }
    double Ky() const { return m_Ky; }

private:
    TPlotRanges m_Ranges;
    int m_Width;
    int m_Height;
    TPlotMargins m_Margins;
    double m_Kx = 0; // pixels per x unit; 0 when the x values do not vary
    double m_Ky = 0; // pixels per y unit; 0 when the y values do not vary
    int m_MiddleColumn;
    int m_MiddleRow;
};

// The readout "%f : %f" with two decimals each ("12.50 : -0.33"), with the given decimal point.
// A value that rounds to zero reads 0.00, never -0.00.
std::string PlotReadoutText(const TPlotPoint& value, const std::string& decimalPoint = ".");
