// TPlot: the axes of a plot window: their room, ticks at round values, the tick texts and units,
// and the legend of the curves' names.
#include "gui/export/TPlot.h"

#include "core/export/PlotColor.h"
#include "core/export/PlotTicks.h"
#include "gui/base/RgbColor.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kTickLength = 4; // pixels
// Between the drawing area and an axis line, so that the curves at their extremes stay clear of
// it; and between a tick and its text. Pixels.
constexpr int kAxisGap = 4;
constexpr int kTextGap = 3;
// The least room a tick takes along an axis, in pixels: the ticks stay apart and readable.
constexpr int kYTickSpacing = 40;
constexpr int kXTickExtra = 24; // beside the width of the widest text
// The legend: the gap between it and the drawing area, the length of a curve's line before its
// name and the gap after it; at most this share of the window's width.
constexpr int kLegendGap = 8;
constexpr int kLegendLine = 16;
constexpr int kLegendTextGap = 4;
constexpr int kLegendMaxShare = 3; // a third

QString TickText(double value, double step) {
    return QString::fromStdString(
        PlotTickText(value, step, QLocale().decimalPoint().toStdString()));
}

int WidestText(const QFontMetrics& fm, const std::vector<double>& ticks, double step) {
    int widest = 0;
    for (double v : ticks) widest = std::max(widest, fm.horizontalAdvance(TickText(v, step)));
    return widest;
}

} // namespace

TPlotMargins TPlot::DrawingMargins(const QSize& size) const {
    return AxesLayout(size).Margins;
}

QRect TPlot::LegendRect(const QSize& size) const {
    return AxesLayout(size).Legend;
}

TPlot::TAxesLayout TPlot::AxesLayout(const QSize& size) const {
    TAxesLayout layout;
    if (!m_Axes) return layout;
    const QFontMetrics fm(font());
    const int line = fm.height();
    const double xMax = m_Ranges.XMin + m_Ranges.XRange;
    const double yMax = m_Ranges.YMin + m_Ranges.YRange;
    TPlotMargins& m = layout.Margins;
    m.Top = std::max(TPlotMargins::kDefault, line / 2 + 2);
    m.Bottom = kAxisGap + kTickLength + kTextGap + line + (m_Units.X.isEmpty() ? 0 : line) + 2;

    // The y axis first: its texts decide the room on the left.
    const int height = size.height() - m.Top - m.Bottom;
    layout.YTicks = PlotTicks(m_Ranges.YMin, yMax, std::max(2, height / kYTickSpacing));
    layout.YStep = PlotTickStep(layout.YTicks);
    m.Left = 2 + (m_Units.Y.isEmpty() ? 0 : line + 2) +
             WidestText(fm, layout.YTicks, layout.YStep) + kTextGap + kTickLength + kAxisGap;

    // The legend at the right, one line per curve, as wide as the widest name (up to a share of
    // the window) and as high as the drawing area holds lines.
    int legend = 0;
    if (!m_CurveNames.isEmpty()) {
        int widest = 0;
        for (const QString& name : m_CurveNames)
            widest = std::max(widest, fm.horizontalAdvance(name));
        const int width =
            std::min(kLegendLine + kLegendTextGap + widest, size.width() / kLegendMaxShare);
        legend = kLegendGap + width + 2;
        const int room = std::max(1, (size.height() - m.Top - m.Bottom) / line);
        layout.LegendLines = std::min(static_cast<int>(m_CurveNames.size()), room);
        layout.Legend = QRect(size.width() - width - 2, m.Top, width, layout.LegendLines * line);
    }

    // The x axis: as many ticks as texts of the widest kind fit side by side.
    const int sample = std::max(fm.horizontalAdvance(TickText(m_Ranges.XMin, m_Ranges.XRange)),
                                fm.horizontalAdvance(TickText(xMax, m_Ranges.XRange)));
    const int width = size.width() - m.Left - TPlotMargins::kDefault - legend;
    layout.XTicks = PlotTicks(m_Ranges.XMin, xMax, std::max(2, width / (sample + kXTickExtra)));
    layout.XStep = PlotTickStep(layout.XTicks);
    const int last = layout.XTicks.empty()
                         ? 0
                         : fm.horizontalAdvance(TickText(layout.XTicks.back(), layout.XStep));
    m.Right = std::max(TPlotMargins::kDefault, last / 2 + 2) + legend;
    return layout;
}

void TPlot::DrawLegend(QPainter& painter, const TAxesLayout& layout) const {
    const QRect& box = layout.Legend;
    if (box.isEmpty()) return;
    const QFontMetrics fm(font());
    const int line = fm.height();
    painter.setFont(font());
    const int count = static_cast<int>(m_CurveNames.size());
    for (int i = 0; i < layout.LegendLines; ++i) {
        const QColor colour = ToQColor(PlotColor(i));
        QPen pen(colour, 1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        const int top = box.top() + i * line;
        const int middle = top + line / 2;
        painter.drawLine(box.left(), middle, box.left() + kLegendLine - 1, middle);
        // The last line that fits tells how many more there are when not all do.
        QString text = m_CurveNames[i];
        if (i == layout.LegendLines - 1 && count > layout.LegendLines)
            text = QStringLiteral("... %1 more").arg(count - layout.LegendLines + 1);
        const int left = box.left() + kLegendLine + kLegendTextGap;
        const QString shown = fm.elidedText(text, Qt::ElideRight, box.right() + 1 - left);
        painter.drawText(QRect(left, top, box.right() + 1 - left, line),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

void TPlot::DrawAxes(QPainter& painter, const TAxesLayout& layout, const TPlotMapping& map,
                     const QSize& size) const {
    const TPlotMargins& m = layout.Margins;
    const QFontMetrics fm(font());
    const int line = fm.height();
    painter.setFont(font());
    QPen pen(palette().color(QPalette::WindowText), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);

    // The axis lines stand kAxisGap outside the drawing area, along its left and bottom edges.
    const int axisX = m.Left - kAxisGap;
    const int axisY = size.height() - m.Bottom + kAxisGap;
    const int right = size.width() - m.Right;
    painter.drawLine(axisX, m.Top, axisX, axisY);
    painter.drawLine(axisX, axisY, right, axisY);

    for (double v : layout.YTicks) {
        const int row = map.Row(v);
        painter.drawLine(axisX - kTickLength, row, axisX, row);
        const QString text = TickText(v, layout.YStep);
        const QRect box(0, row - line / 2, axisX - kTickLength - kTextGap, line);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    for (double v : layout.XTicks) {
        const int column = map.Column(v);
        painter.drawLine(column, axisY, column, axisY + kTickLength);
        const QString text = TickText(v, layout.XStep);
        const int w = fm.horizontalAdvance(text);
        painter.drawText(QRect(column - w / 2 - 1, axisY + kTickLength + kTextGap, w + 2, line),
                         Qt::AlignCenter, text);
    }

    // The units: the x unit under the middle of the x axis, the y unit turned up along the y axis.
    if (!m_Units.X.isEmpty()) {
        const int top = axisY + kTickLength + kTextGap + line;
        painter.drawText(QRect(m.Left, top, right - m.Left, line), Qt::AlignCenter, m_Units.X);
    }
    if (!m_Units.Y.isEmpty()) {
        const int top = m.Top;
        const int bottom = size.height() - m.Bottom;
        painter.save();
        painter.translate(2, (top + bottom) / 2);
        painter.rotate(-90);
        const int span = std::max(bottom - top, fm.horizontalAdvance(m_Units.Y));
        painter.drawText(QRect(-span / 2, 0, span, line), Qt::AlignCenter, m_Units.Y);
        painter.restore();
    }
    DrawLegend(painter, layout);
}
