// TCurveRaster: the polyline a pane draws for a curve, from the pixel column and row of each point,
// reduced to a few corners per pixel column when that draws the same pixels; and TCurveColumns, the
// pixel columns of a curve's points kept from paint to paint.
#pragma once

#include "core/model/ColumnPolyline.h"
#include "core/model/TMinMaxPyramid.h"

#include <QImage>
#include <QPoint>
#include <QRgb>

#include <algorithm>
#include <cstddef>
#include <vector>

// The pixel columns of the n points of a curve, each worked out at its first use: the column of
// every point (for a curve drawn point by point) and the runs of consecutive points on one column
// (for a curve drawn by columns). They hold for one number of points; a pane that keeps them from
// paint to paint calls Forget when the columns its points fall on change (another left edge, width
// or zoom).
class TCurveColumns {
public:
    void Forget() {
        m_Count = -1;
        m_Columns.clear();
        m_Runs.clear();
    }

    // The column of each point 0 .. n - 1, columnOf(k) for point k.
    template <typename ColumnOf> const int* OfPoints(int n, ColumnOf&& columnOf) {
        Hold(n);
        if (static_cast<int>(m_Columns.size()) != m_Count) {
            m_Columns.resize(static_cast<std::size_t>(m_Count));
            for (int k = 0; k < m_Count; ++k) m_Columns[static_cast<std::size_t>(k)] = columnOf(k);
        }
        return m_Columns.data();
    }

    // The runs of points on one column (ColumnRunsOf); the column of a point must never fall, or
    // never rise, with its index.
    template <typename ColumnOf> const std::vector<TColumnRun>& Runs(int n, ColumnOf&& columnOf) {
        Hold(n);
        if (m_Runs.empty() && m_Count > 0) ColumnRunsOf(m_Count, columnOf, m_Runs);
        return m_Runs;
    }

private:
    void Hold(int n) {
        n = std::max(n, 0);
        if (n == m_Count) return;
        Forget();
        m_Count = n;
    }

    int m_Count = -1; // points the columns are for; -1 for none yet
    std::vector<int> m_Columns;
    std::vector<TColumnRun> m_Runs;
};

// The points of a pane's polyline for one curve at a time, its buffers reused from call to call.
// The caller says where each point goes: the pixel column columnOf(k) and row rowOf(k) of point k
// (already offset to the pane's origin), and for a curve drawn by columns rowsOf(first, last), the
// smallest and largest row of the points first .. last (both included) as a TMinMax<int>; this is
// how a long sweep costs its pixel columns rather than its samples. A trace replaces the points of
// the one before.
class TCurveRaster {
public:
    // Every point, in order.
    template <typename ColumnOf, typename RowOf>
    void TracePoints(int n, ColumnOf&& columnOf, RowOf&& rowOf) {
        n = std::max(n, 0);
        m_Points.resize(static_cast<std::size_t>(n));
        QPoint* points = m_Points.data();
        for (int k = 0; k < n; ++k) points[k] = QPoint(columnOf(k), rowOf(k));
    }

    // The curve through points on runs of pixel columns (TCurveColumns::Runs or ColumnRunsOf),
    // reduced to at most four corners per column (AppendColumnCorners): the same pixels as every
    // point. runRows(r) gives the rows of runs[r] at once (its first, last, lowest and highest),
    // for a caller that has them for all runs in one pass.
    template <typename RowOf, typename RunRowsOf, typename RowsOf>
    void TraceRuns(const std::vector<TColumnRun>& runs, RowOf&& rowOf, RunRowsOf&& runRows,
                   RowsOf&& rowsOf) {
        m_Corners.clear();
        AppendColumnCorners(runs, rowOf, runRows, rowsOf, m_Corners);
        TakeCorners();
    }
    // The same with the rows of each run from rowOf and rowsOf.
    template <typename RowOf, typename RowsOf>
    void TraceRuns(const std::vector<TColumnRun>& runs, RowOf&& rowOf, RowsOf&& rowsOf) {
        m_Corners.clear();
        AppendColumnCorners(runs, rowOf, rowsOf, m_Corners);
        TakeCorners();
    }

    // The curve of n points whose columns never fall or never rise with k, reduced to the corners
    // of each pixel column.
    template <typename ColumnOf, typename RowOf, typename RowsOf>
    void TraceColumns(int n, ColumnOf&& columnOf, RowOf&& rowOf, RowsOf&& rowsOf) {
        m_Columns.Forget();
        TraceRuns(m_Columns.Runs(n, columnOf), rowOf, rowsOf);
    }

    // The curve of n points on a pane columns pixels wide (counting both edges), traced the way
    // that draws its pixels at the least cost: by columns when reducible and there are more points
    // than columns, point by point otherwise. reducible says that the columns never fall or never
    // rise with k and that rowsOf answers for every run of points; points whose columns go back
    // and forth (or rows that rowsOf cannot give) are always drawn point by point.
    template <typename ColumnOf, typename RowOf, typename RowsOf>
    void Trace(int n, int columns, bool reducible, ColumnOf&& columnOf, RowOf&& rowOf,
               RowsOf&& rowsOf) {
        if (reducible && n > columns) {
            TraceColumns(n, columnOf, rowOf, rowsOf);
        } else {
            TracePoints(n, columnOf, rowOf);
        }
    }
    // The same for a caller that has no faster way to the rows of a run of points: they are read
    // point by point, which still leaves fewer lines to draw.
    template <typename ColumnOf, typename RowOf>
    void Trace(int n, int columns, bool reducible, ColumnOf&& columnOf, RowOf&& rowOf) {
        Trace(n, columns, reducible, columnOf, rowOf, [&](int first, int last) {
            TMinMax<int> rows{rowOf(first), rowOf(first)};
            for (int k = first + 1; k <= last; ++k) {
                const int row = rowOf(k);
                rows.Min = std::min(rows.Min, row);
                rows.Max = std::max(rows.Max, row);
            }
            return rows;
        });
    }

    // The polyline of the last trace.
    const QPoint* Points() const { return m_Points.data(); }
    int Count() const { return static_cast<int>(m_Points.size()); }

    // Draws the polyline as DrawPixelPolyline does (lines without their end points, clipped) into
    // bits, the first pixel of a width x height surface of stride pixels per row.
    void Draw(quint32* bits, int stride, int width, int height, quint32 pixel) const;
    // The same into a 32-bit image (RGB32, ARGB32 or premultiplied ARGB32), in an opaque colour.
    // False, with nothing drawn, for an image of another format.
    bool Draw(QImage& image, QRgb colour) const;

private:
    void TakeCorners();

    std::vector<QPoint> m_Points;
    std::vector<TPixelPoint> m_Corners;
    TCurveColumns m_Columns; // of the curve of the last TraceColumns
};
