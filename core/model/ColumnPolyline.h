// The polyline through the points of a curve reduced to at most four corners per pixel column,
// which draws the same pixels as the polyline through every point.
#pragma once

#include "core/model/TMinMaxPyramid.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The points First .. Last (both included) of a polyline that lie on pixel column X.
struct TColumnRun {
    int X = 0;
    int First = 0;
    int Last = 0;
    bool operator==(const TColumnRun&) const = default;
};

struct TPixelPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPixelPoint&) const = default;
};

// Splits the points 0 .. n - 1 into runs of consecutive points on one column, in order. The
// column of a point must never decrease (or never increase) with its index, so that each column's
// points are consecutive. Each run is found by a doubling then halving search: about
// 2 log2(run length) calls of columnOf per run.
template <typename ColumnOf>
void ColumnRunsOf(int n, ColumnOf&& columnOf, std::vector<TColumnRun>& runs) {
    runs.clear();
    int k = 0;
    while (k < n) {
        const int x = columnOf(k);
        std::int64_t lo = k; // on column x
        std::int64_t hi = k; // past lo: past the last point or off column x
        for (std::int64_t step = 1;; step *= 2) {
            hi = lo + step;
            if (hi >= n || columnOf(static_cast<int>(hi)) != x) break;
            lo = hi;
        }
        hi = std::min<std::int64_t>(hi, n);
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (columnOf(static_cast<int>(mid)) == x) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        runs.push_back({x, k, static_cast<int>(lo)});
        k = static_cast<int>(lo) + 1;
    }
}

// The rows of one run of points: its first and last point and its lowest and highest row.
struct TRunRows {
    int First = 0;
    int Last = 0;
    int Min = 0;
    int Max = 0;
};

// Appends the corners of the reduced polyline to out: for each run of more than four points its
// first point, its lowest and highest rows (the nearer to the first point first) and its last
// point, skipping a corner equal to the one before; never more corners than points. rowOf(k) is
// the row of point k; runRows(r) the rows of runs[r]; rowsOf(first, last) the smallest and
// largest row of the points first .. last (both included), asked only inside the last run.
//
// Why the picture stays the same, for a polyline drawn as lines from each point to the next, each
// without its end point: the lines between two columns keep their end points, so they draw the
// same pixels. The lines inside one column are vertical; joined, they cover every row from the
// lowest to the highest of the column's points in either polyline, except perhaps the row of the
// column's last point, which the line to the next column starts from. The last column has no
// such line: there the points that end the polyline on its last row are kept apart, so that the
// row is drawn exactly when the points before them reach it. The same holds for painters that
// draw the end point of a polyline's last line: the last line is kept as it is, of no length
// when the polyline ends with points on one pixel.
template <typename RowOf, typename RunRowsOf, typename RowsOf>
void AppendColumnCorners(const std::vector<TColumnRun>& runs, RowOf&& rowOf, RunRowsOf&& runRows,
                         RowsOf&& rowsOf, std::vector<TPixelPoint>& out) {
    const auto add = [&out](int x, int y) {
        if (out.empty() || out.back().X != x || out.back().Y != y) out.push_back({x, y});
    };
    const auto addRows = [&](int x, const TRunRows& rows) {
        add(x, rows.First);
        // Either order draws every row between the extremes; this one draws fewer twice.
        const bool minFirst = std::abs(rows.First - rows.Min) + std::abs(rows.Max - rows.Last) <=
                              std::abs(rows.First - rows.Max) + std::abs(rows.Min - rows.Last);
        add(x, minFirst ? rows.Min : rows.Max);
        add(x, minFirst ? rows.Max : rows.Min);
        add(x, rows.Last);
    };
    // A run of up to four points keeps them all, so that the reduction never adds corners.
    const auto addPoints = [&](int x, int first, int last) {
        for (int k = first; k <= last; ++k) add(x, rowOf(k));
    };
    if (runs.empty()) return;
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
        const TColumnRun& run = runs[r];
        if (run.Last - run.First < 4) {
            addPoints(run.X, run.First, run.Last);
        } else {
            addRows(run.X, runRows(r));
        }
    }
    // The last column: the first point of the final stretch on the last point's row, found by
    // halving.
    const TColumnRun& end = runs.back();
    const int row = rowOf(end.Last);
    int lo = end.First - 1; // before the stretch (or before the run)
    int hi = end.Last;      // in the stretch
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        const TMinMax<int> rows = rowsOf(mid, end.Last);
        if (rows.Min == row && rows.Max == row) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    if (hi - 1 - end.First < 4) {
        addPoints(end.X, end.First, hi - 1);
    } else {
        const TMinMax<int> rows = rowsOf(end.First, hi - 1);
        addRows(end.X, {rowOf(end.First), rowOf(hi - 1), rows.Min, rows.Max});
    }
    add(end.X, row);
    // A polyline whose last points lie on one pixel ends with a line of no length. Painters that
    // draw the end point of a polyline's last line draw nothing for such a line, not even its end
    // point, so the reduced polyline ends the same way.
    if (hi < end.Last) out.push_back({end.X, row});
}

// AppendColumnCorners with the rows of each run from rowOf and rowsOf.
template <typename RowOf, typename RowsOf>
void AppendColumnCorners(const std::vector<TColumnRun>& runs, RowOf&& rowOf, RowsOf&& rowsOf,
                         std::vector<TPixelPoint>& out) {
    AppendColumnCorners(
        runs, rowOf,
        [&](std::size_t r) {
            const TMinMax<int> rows = rowsOf(runs[r].First, runs[r].Last);
            return TRunRows{rowOf(runs[r].First), rowOf(runs[r].Last), rows.Min, rows.Max};
        },
        rowsOf, out);
}
