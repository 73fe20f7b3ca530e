// TPlotMapping: data values to client pixels and back.
#include "core/export/TPlotMapping.h"

#include "core/model/Nearest.h"

#include <algorithm>
#include <cstdio>

namespace {
// The limit is applied while the value still has 64 bits, because narrowing to int first could
// turn a huge offset into a plausible pixel.
int ClampPixel(std::int64_t p) {
    return static_cast<int>(
        std::clamp<std::int64_t>(p, -TPlotMapping::kPixelLimit, TPlotMapping::kPixelLimit));
}

std::string FormatTwoDecimals(double v, const std::string& decimalPoint) {
    // The first call only measures the text; the extra byte below holds the terminating null and
    // is cut off afterwards.
    const int size = std::snprintf(nullptr, 0, "%.2f", v);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.2f", v);
    text.resize(static_cast<std::size_t>(size));
    // A value such as -0.004 prints as "-0.00". The comparison needs the dot, so it comes before
    // the decimal point is replaced.
    if (text == "-0.00") text = "0.00";
    const auto dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, decimalPoint);
    return text;
}
} // namespace

TPlotMapping::TPlotMapping(const TPlotRanges& ranges, int width, int height,
                           const TPlotMargins& margins)
    : m_Ranges(ranges), m_Width(width), m_Height(height), m_Margins(margins) {
    const int w = width - margins.Left - margins.Right;
    const int h = height - margins.Top - margins.Bottom;
    // With a range of 0 the factor stays 0, and Column answers with the middle column instead.
    if (ranges.XRange != 0) m_Kx = w / ranges.XRange;
    if (ranges.YRange != 0) m_Ky = h / ranges.YRange;
    m_MiddleColumn = ClampPixel(Nearest(w / 2.0)) + margins.Left;
    m_MiddleRow = height - margins.Bottom - ClampPixel(Nearest(h / 2.0));
}

int TPlotMapping::Column(double x) const {
    if (m_Ranges.XRange == 0) return m_MiddleColumn;
    return ClampPixel(Nearest((x - m_Ranges.XMin) * m_Kx)) + m_Margins.Left;
}

int TPlotMapping::Row(double y) const {
    if (m_Ranges.YRange == 0) return m_MiddleRow;
    // Rows count downwards, so the offset is taken from the bottom: with height 220 and margins of
    // 10, the smallest y gives row 210 and the largest row 10.
    return m_Height - m_Margins.Bottom - ClampPixel(Nearest((y - m_Ranges.YMin) * m_Ky));
}

std::optional<TPlotPoint> TPlotMapping::ValueAt(int x, int y) const {
    const TPlotMargins& m = m_Margins;
    if (x < m.Left || x > m_Width - m.Right || y < m.Top || y > m_Height - m.Bottom)
        return std::nullopt;
    // A drawing area of zero width or height holds a single pixel line: it reads the smallest
    // value.
    const int w = m_Width - m.Left - m.Right;
    const int h = m_Height - m.Top - m.Bottom;
    const double fx = w > 0 ? static_cast<double>(x - m.Left) / w : 0.0;
    const double fy = h > 0 ? static_cast<double>(m_Height - m.Bottom - y) / h : 0.0;
    // Works from the ranges rather than dividing by the factors, so an axis that does not vary
    // reads its one value at every pixel.
    return TPlotPoint{fx * m_Ranges.XRange + m_Ranges.XMin, fy * m_Ranges.YRange + m_Ranges.YMin};
}

std::string PlotReadoutText(const TPlotPoint& value, const std::string& decimalPoint) {
    return FormatTwoDecimals(value.X, decimalPoint) + " : " +
           FormatTwoDecimals(value.Y, decimalPoint);
}
