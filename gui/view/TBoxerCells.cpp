// TBoxer: a block drawn in its cell: label, curve (by pixel columns when long) and comment.
#include "gui/view/TBoxer.h"

#include "core/model/ColumnPolyline.h"
#include "core/model/TimeOfDay.h"
#include "core/view/BlockLabel.h"

#include <exception>

namespace {

// Distance in pixels of the label and the comment from the drawing area's top-left pixel.
constexpr int kLabelInset = 3;
constexpr int kCommentTop = 18;

} // namespace

// The rows are computed before any drawing here, so a failure can be noted while the label and
// comment still appear. Drawing then goes label, curve, comment, so each later part lies over the
// earlier ones where they overlap.
void TBoxer::DrawCellBlock(TGridPoint cell) {
    const std::int64_t i = m_Geometry.BlockIndex(cell);
    // Cells without a block are left as they are. The negative test has to precede the cast to
    // size_t, which would turn -1 into a huge index.
    if (!Blocks() || i < 0 || i >= static_cast<std::int64_t>(Blocks()->size())) return;
    const TBlock* block = (*Blocks())[static_cast<std::size_t>(i)].get();
    if (block == nullptr) return;

    const TGridPoint o = m_Geometry.CellOrigin(cell);
    const TGridPoint size = m_Geometry.CellSize();
    const QColor colour = block->Selected ? ColorDataSelected() : ColorData();
    TData& curve = Curve();
    // A block of more samples than the columns its curve spans is drawn column by column, from the
    // extremes of each column's samples (the same pixels); the others point by point.
    const int n = block->Count();
    // With size.X = 300, a block of 301 samples is still drawn point by point, and one of 302 by
    // columns.
    const bool byColumns = n > size.X + 1;
    TCurveTransform transform;
    bool curveDrawn = false;
    try {
        if (byColumns) {
            transform = block->CurveTransform(View(), Gain(), BaseFrame(), NormFrame(), size.Y);
            // Extremes of samples give the extremes of rows only under a monotone transform.
            // Otherwise every sample's row is computed into curve, and the drawing below falls
            // back to points.
            if (!transform.Monotone()) {
                block->GetCurve(View(), Gain(), BaseFrame(), NormFrame(), size.Y, &curve);
            }
        } else {
            block->GetCurve(View(), Gain(), BaseFrame(), NormFrame(), size.Y, &curve);
        }
        // Reached only when neither call threw, so the drawing below never uses a transform or
        // rows left over from a failed attempt.
        curveDrawn = true;
    } catch (const std::exception& e) {
        // The label and comment still tell which block could not be drawn.
        NotePaintError(e.what());
    }

    const std::string timeText =
        m_ShowTime ? FormatTimeOfDay(block->Time, m_TimePattern.c_str()) : std::string();
    const QString label =
        QString::fromStdString(BlockLabel(i, block->Selected, m_BlackWhite, m_ShowTime, timeText));
    if (const QImage* text = m_Texts.Image(label, colour, ColorField(), font()))
        CopyImage(o.X + kLabelInset, o.Y + kLabelInset, *text);

    // This must repeat the test made above: for a monotone transform curve was not filled for this
    // block and may hold another cell's rows.
    if (curveDrawn && byColumns && transform.Monotone()) {
        DrawCurveByColumns(*block, transform, cell.X, o, size.X, colour);
    } else if (curveDrawn) {
        const int count = curve.Count();
        const std::int16_t* rows = curve.Items();
        if (count >= 2) {
            const int* xs = CurveColumns(cell.X, o.X, count, size.X);
            m_Points.resize(count);
            QPoint* points = m_Points.data();
            for (int k = 0; k < count; ++k) points[k] = QPoint(xs[k], o.Y + rows[k]);
            DrawPolyline(points, count, colour);
        } else if (count == 1) {
            // A single sample cannot be laid across the area: its row is drawn across it.
            const QPoint across[2] = {{o.X, o.Y + rows[0]}, {o.X + size.X, o.Y + rows[0]}};
            DrawPolyline(across, 2, colour);
        }
    }

    if (m_ShowComment) {
        const QString comment = QString::fromLatin1(block->Comment.data(),
                                                    static_cast<qsizetype>(block->Comment.size()));
        if (const QImage* text = m_Texts.Image(comment, colour, ColorField(), font()))
            CopyImage(o.X + kLabelInset, o.Y + kCommentTop, *text);
    }
}

// Blocks drawn in the same column of cells share one slot, since x positions depend on the left
// edge, width and sample count, not on the sample values. Columns out of range share the last
// slot, kMaxCells + 1.
TBoxer::TCurveColumns& TBoxer::CurveColumnsSlot(int column, int x0, int n, int width) {
    if (column < 0 || column >= TBoxerGeometry::kMaxCells + 1)
        column = TBoxerGeometry::kMaxCells + 1;
    TCurveColumns& c = m_CurveColumns[static_cast<std::size_t>(column)];
    // Xs and Runs both derive from these three values, so a change in one drops both. Going from a
    // block of 5000 samples to one of 3000 empties the slot, and going back empties it again.
    if (c.X0 != x0 || c.Width != width || c.Samples != n) {
        c.X0 = x0;
        c.Width = width;
        c.Samples = n;
        c.Xs.clear();
        c.Runs.clear();
    }
    return c;
}

const int* TBoxer::CurveColumns(int column, int x0, int n, int width) {
    TCurveColumns& c = CurveColumnsSlot(column, x0, n, width);
    // A cleared slot has size 0, which marks the positions as not yet computed. The returned
    // pointer holds until the slot is next emptied or refilled.
    if (static_cast<int>(c.Xs.size()) != n) {
        c.Xs.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            c.Xs[static_cast<std::size_t>(k)] = TBoxerGeometry::CurveX(x0, k, n, width);
    }
    return c.Xs.data();
}

// Needs a monotone transform. Only the samples that decide a column are converted to rows, not the
// whole block.
void TBoxer::DrawCurveByColumns(const TBlock& block, const TCurveTransform& transform, int column,
                                TGridPoint origin, int width, QColor colour) {
    const int n = block.Count();
    TCurveColumns& c = CurveColumnsSlot(column, origin.X, n, width);
    if (c.Runs.empty())
        ColumnRunsOf(
            n, [&](int k) { return TBoxerGeometry::CurveX(origin.X, k, n, width); }, c.Runs);
    const std::int16_t* samples = block.Items();
    // Refilled for each block even when the runs are kept, because the runs depend on geometry and
    // the values on the block. Entry r belongs to run r, as the lambda below relies on.
    block.RunSamples(c.Runs, m_RunSamples);
    const auto rowsOf = [&](TSampleExtremes extremes) {
        const TMinMax<int> rows = transform.Rows(extremes);
        return TMinMax<int>{origin.Y + rows.Min, origin.Y + rows.Max};
    };
    // The corners are appended, so without this the previous curve's would be joined to this one.
    m_Corners.clear();
    AppendColumnCorners(
        c.Runs, [&](int k) { return origin.Y + transform.Row(samples[k]); },
        [&](std::size_t r) {
            const TRunSamples& s = m_RunSamples[r];
            const TMinMax<int> rows = rowsOf({s.Min, s.Max});
            return TRunRows{origin.Y + transform.Row(s.First), origin.Y + transform.Row(s.Last),
                            rows.Min, rows.Max};
        },
        [&](int first, int last) { return rowsOf(block.SampleRange(first, last)); }, m_Corners);
    const int count = static_cast<int>(m_Corners.size());
    m_Points.resize(count);
    QPoint* points = m_Points.data();
    for (int k = 0; k < count; ++k) points[k] = QPoint(m_Corners[k].X, m_Corners[k].Y);
    DrawPolyline(points, count, colour);
}
