// TBoxerCellPainter: the cells of the grid view: fields, borders and grid lines, and a block drawn
// in its cell with its label, curve (by pixel columns when long) and comment.
#include "gui/view/TBoxerCellPainter.h"

#include "core/model/TimeOfDay.h"
#include "core/view/BlockLabel.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Distance in pixels of the label and the comment from the drawing area's top-left pixel.
constexpr int kLabelInset = 3;
constexpr int kCommentTop = 18;
// The height of an event's tick, pixels.
constexpr int kEventTick = 5;

} // namespace

TBoxerCellPainter::TBoxerCellPainter(TBoxerCellSurface& surface, const TBoxerGeometry& geometry)
    : m_Surface(surface), m_Geometry(geometry) {}

void TBoxerCellPainter::DrawCells(const TBoxerCellPass& pass) {
    const int columns = m_Geometry.Columns();
    const int rows = m_Geometry.Rows();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) DrawField(pass, {c, r});
    if (pass.Blocks) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) DrawBlock(pass, {c, r});
    }
    DrawBorder(pass.CurrentCell, pass.ColorCurrentBoxBorder);
}

void TBoxerCellPainter::DrawGrid(const TBoxerCellPass& pass) {
    for (int r = 0; r < m_Geometry.Rows(); ++r)
        for (int c = 0; c < m_Geometry.Columns(); ++c) DrawCellGrid(pass, {c, r});
}

void TBoxerCellPainter::RedrawCell(const TBoxerCellPass& pass, TGridPoint cell) {
    // Here the grid lies under the curve; after a full repaint it lies over it.
    DrawField(pass, cell);
    if (pass.ShowGrid) DrawCellGrid(pass, cell);
    DrawBlock(pass, cell);
}

void TBoxerCellPainter::DrawBorder(TGridPoint cell, QColor colour) {
    const TGridRect r = m_Geometry.CellRect(cell);
    const int w = r.Right - r.Left;
    const int h = r.Bottom - r.Top;
    if (w <= 0 || h <= 0) return;
    m_Surface.FillRect(r.Left, r.Top, 1, h, colour);
    m_Surface.FillRect(r.Left, r.Bottom - 1, w, 1, colour);
    m_Surface.FillRect(r.Right - 1, r.Top, 1, h, colour);
    m_Surface.FillRect(r.Left, r.Top, w, 1, colour);
}

void TBoxerCellPainter::DrawField(const TBoxerCellPass& pass, TGridPoint cell) {
    DrawBorder(cell, pass.ColorBoxBorder);
    const TGridPoint o = m_Geometry.CellOrigin(cell);
    const TGridPoint size = m_Geometry.CellSize();
    m_Surface.FillRect(o.X, o.Y, size.X, size.Y, pass.ColorField);
}

void TBoxerCellPainter::DrawCellGrid(const TBoxerCellPass& pass, TGridPoint cell) {
    // Lines stop one pixel short of their end point: a vertical line covers rows 0 .. CellSize.Y
    // - 1 of the area, a horizontal one columns 0 .. CellSize.X - 1.
    const TGridPoint o = m_Geometry.CellOrigin(cell);
    const TGridPoint size = m_Geometry.CellSize();
    for (int k = 1; k < pass.GridVertical; ++k)
        m_Surface.FillRect(o.X + TBoxerGeometry::GridLineOffset(k, size.X, pass.GridVertical), o.Y,
                           1, size.Y, pass.ColorGrid);
    for (int k = 1; k < pass.GridHorisontal; ++k)
        m_Surface.FillRect(o.X,
                           o.Y + TBoxerGeometry::GridLineOffset(k, size.Y, pass.GridHorisontal),
                           size.X, 1, pass.ColorGrid);
}

void TBoxerCellPainter::DrawBlock(const TBoxerCellPass& pass, TGridPoint cell) {
    const std::int64_t i = m_Geometry.BlockIndex(cell);
    const TBlockList* blocks = pass.Blocks;
    if (!blocks || i < 0 || i >= static_cast<std::int64_t>(blocks->size())) return;
    const TBlock* block = (*blocks)[static_cast<std::size_t>(i)].get();
    if (block == nullptr) return;

    const TGridPoint o = m_Geometry.CellOrigin(cell);
    const TGridPoint size = m_Geometry.CellSize();
    const QColor colour = block->Selected ? pass.ColorDataSelected : pass.ColorData;
    TData& curve = *pass.Curve;
    // The block's own width: the whole area, or the share of it that its duration takes.
    const int width = TBoxerGeometry::CurveWidth(block->Duration, pass.PaneDuration, size.X);
    const int slot = width == size.X ? cell.X : TBoxerGeometry::kMaxCells + 1;
    // A block of more samples than the columns its curve spans is drawn column by column, from the
    // extremes of each column's samples (the same pixels); the others point by point.
    const int n = block->Count();
    const bool byColumns = n > width + 1;
    TCurveTransform transform;
    bool curveDrawn = false;
    try {
        if (byColumns) {
            transform = block->CurveTransform(pass.View, pass.Gain, pass.BaseFrame, pass.NormFrame,
                                              size.Y, pass.Scale);
            if (!transform.Monotone()) {
                block->GetCurve(pass.View, pass.Gain, pass.BaseFrame, pass.NormFrame, size.Y,
                                pass.Scale, &curve);
            }
        } else {
            block->GetCurve(pass.View, pass.Gain, pass.BaseFrame, pass.NormFrame, size.Y,
                            pass.Scale, &curve);
        }
        curveDrawn = true;
    } catch (const std::exception& e) {
        // The label and comment still tell which block could not be drawn.
        m_Surface.NotePaintError(e.what());
    }

    const std::string timeText =
        pass.ShowTime ? FormatTimeOfDay(block->Time, pass.TimePattern.c_str()) : std::string();
    const QString label = QString::fromStdString(
        BlockLabel(i, block->Selected, pass.BlackWhite, pass.ShowTime, timeText));
    if (const QImage* text = pass.Texts->Image(label, colour, pass.ColorField, pass.Font))
        m_Surface.CopyImage(o.X + kLabelInset, o.Y + kLabelInset, *text);

    if (curveDrawn && byColumns && transform.Monotone()) {
        DrawCurveByColumns(*block, transform, slot, o, width, colour);
    } else if (curveDrawn) {
        const int count = curve.Count();
        const std::int16_t* rows = curve.Items();
        if (count >= 2) {
            const int* xs = ColumnsOf(slot, o.X, width).OfPoints(count, [&](int k) {
                return TBoxerGeometry::CurveX(o.X, k, count, width);
            });
            m_Raster.TracePoints(
                count, [xs](int k) { return xs[k]; }, [&](int k) { return o.Y + rows[k]; });
            m_Surface.DrawPolyline(m_Raster.Points(), m_Raster.Count(), colour);
        } else if (count == 1) {
            // A single sample cannot be laid across the area: its row is drawn across it.
            const QPoint across[2] = {{o.X, o.Y + rows[0]}, {o.X + size.X, o.Y + rows[0]}};
            m_Surface.DrawPolyline(across, 2, colour);
        }
    }

    if (pass.EventOnsets) DrawEventTicks(pass, i, *block, o, width);

    if (pass.ShowComment) {
        const QString comment = QString::fromLatin1(block->Comment.data(),
                                                    static_cast<qsizetype>(block->Comment.size()));
        if (const QImage* text = pass.Texts->Image(comment, colour, pass.ColorField, pass.Font))
            m_Surface.CopyImage(o.X + kLabelInset, o.Y + kCommentTop, *text);
    }
}

void TBoxerCellPainter::DrawEventTicks(const TBoxerCellPass& pass, std::int64_t index,
                                       const TBlock& block, TGridPoint origin, int width) {
    const auto& all = *pass.EventOnsets;
    if (index >= static_cast<std::int64_t>(all.size()) || !(block.Duration > 0)) return;
    const TGridPoint size = m_Geometry.CellSize();
    const int height = std::min(kEventTick, size.Y);
    for (const double ms : all[static_cast<std::size_t>(index)]) {
        // Where the curve draws that time: its share of the curve's width.
        const double at = origin.X + ms / block.Duration * width;
        if (!std::isfinite(at)) continue;
        const int x =
            std::clamp(static_cast<int>(std::floor(at + 0.5)), origin.X, origin.X + size.X - 1);
        m_Surface.FillRect(x, origin.Y + size.Y - height, 1, height, pass.ColorEvents);
    }
}

TCurveColumns& TBoxerCellPainter::ColumnsOf(int slot, int x0, int width) {
    if (slot < 0 || slot >= TBoxerGeometry::kMaxCells + 1) slot = TBoxerGeometry::kMaxCells + 1;
    TColumnSlot& kept = m_Columns[static_cast<std::size_t>(slot)];
    if (kept.X0 != x0 || kept.Width != width) {
        kept.X0 = x0;
        kept.Width = width;
        kept.Columns.Forget();
    }
    return kept.Columns;
}

void TBoxerCellPainter::DrawCurveByColumns(const TBlock& block, const TCurveTransform& transform,
                                           int slot, TGridPoint origin, int width, QColor colour) {
    const int n = block.Count();
    const std::vector<TColumnRun>& runs = ColumnsOf(slot, origin.X, width).Runs(n, [&](int k) {
        return TBoxerGeometry::CurveX(origin.X, k, n, width);
    });
    const std::int16_t* samples = block.Items();
    block.RunSamples(runs, m_RunSamples);
    const auto rowsOf = [&](TSampleExtremes extremes) {
        const TMinMax<int> rows = transform.Rows(extremes);
        return TMinMax<int>{origin.Y + rows.Min, origin.Y + rows.Max};
    };
    m_Raster.TraceRuns(
        runs, [&](int k) { return origin.Y + transform.Row(samples[k]); },
        [&](std::size_t r) {
            const TRunSamples& s = m_RunSamples[r];
            const TMinMax<int> rows = rowsOf({s.Min, s.Max});
            return TRunRows{origin.Y + transform.Row(s.First), origin.Y + transform.Row(s.Last),
                            rows.Min, rows.Max};
        },
        [&](int first, int last) { return rowsOf(block.SampleRange(first, last)); });
    m_Surface.DrawPolyline(m_Raster.Points(), m_Raster.Count(), colour);
}
