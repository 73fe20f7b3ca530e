// The polyline of a curve on a pane: point by point or reduced to column corners, always the pixels
// of the line through every point; buffers and kept columns that never leak into the next curve.
#include "gui/base/TCurveRaster.h"
#include "gui/base/PixelPolyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 12;

// The pixels of a polyline as rows of '#' (drawn) and '.'.
std::string Picture(const QPoint* points, int n) {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawPixelPolyline(image, points, n, qRgb(0, 0, 0));
    std::string text;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) text += image.pixel(x, y) == qRgb(0, 0, 0) ? '#' : '.';
        text += '\n';
    }
    return text;
}

std::vector<QPoint> EveryPoint(int n, const std::function<int(int)>& column,
                               const std::function<int(int)>& row) {
    std::vector<QPoint> points;
    for (int k = 0; k < n; ++k) points.emplace_back(column(k), row(k));
    return points;
}

std::vector<QPoint> TracedPoints(const TCurveRaster& raster) {
    return std::vector<QPoint>(raster.Points(), raster.Points() + raster.Count());
}

// Column of point k of n spread over 0 .. width, as the panes place samples.
std::function<int(int)> Spread(int n, int width) {
    return [=](int k) {
        return static_cast<int>(std::nearbyint(static_cast<double>(k) * width / (n - 1)));
    };
}

} // namespace

TEST(TCurveRaster, TracesThePixelsOfEveryPoint) {
    struct TCase {
        const char* Name;
        int N;
        int Columns;
        bool Reducible;
        std::function<int(int)> Column;
        std::function<int(int)> Row;
        bool Reduced; // fewer points than the curve's
    };
    const auto zigzag = [](int k) { return (k * 7) % 11; };
    const TCase cases[] = {
        {"few points", 4, 11, true, Spread(4, 10), zigzag, false},
        {"as many points as columns", 11, 11, true, Spread(11, 10), zigzag, false},
        {"more points than columns", 60, 6, true, Spread(60, 5), zigzag, true},
        {"columns that never rise", 60, 6, true, [](int k) { return 5 - Spread(60, 5)(k); }, zigzag,
         true},
        // A spike inside the last column and the curve ending flat on another row: the end row is
        // drawn only as far as the points before reach it.
        {"flat end after a spike", 50, 4, true, Spread(50, 3),
         [](int k) { return k == 44 ? 1 : (k < 46 ? 8 : 5); }, true},
        // Runs of up to four points keep every point.
        {"four points a column", 16, 4, true, [](int k) { return k / 4; }, zigzag, false},
        // Columns that go back and forth: any reduction would lose the lines between them.
        {"columns back and forth", 30, 6, false, [](int k) { return (k * 5) % 7; }, zigzag, false},
        // A curve the caller cannot reduce (its rows of a run unknown) stays point by point.
        {"not reducible", 60, 6, false, Spread(60, 5), zigzag, false},
        {"one point", 1, 11, true, [](int) { return 3; }, [](int) { return 4; }, false},
        {"no points", 0, 11, true, [](int) { return 0; }, [](int) { return 0; }, false},
    };
    TCurveRaster raster;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<QPoint> every = EveryPoint(c.N, c.Column, c.Row);
        const std::string expected = Picture(every.data(), c.N);
        const auto rowsOf = [&](int first, int last) {
            TMinMax<int> rows{c.Row(first), c.Row(first)};
            for (int k = first; k <= last; ++k)
                rows = {std::min(rows.Min, c.Row(k)), std::max(rows.Max, c.Row(k))};
            return rows;
        };
        raster.Trace(c.N, c.Columns, c.Reducible, c.Column, c.Row, rowsOf);
        EXPECT_EQ(Picture(raster.Points(), raster.Count()), expected);
        if (c.Reduced) {
            EXPECT_LT(raster.Count(), c.N);
        } else {
            EXPECT_EQ(TracedPoints(raster), every);
        }
        // Without the rows of a run the same polyline comes from reading the points' rows.
        const std::vector<QPoint> traced = TracedPoints(raster);
        raster.Trace(c.N, c.Columns, c.Reducible, c.Column, c.Row);
        EXPECT_EQ(TracedPoints(raster), traced);
    }
}

TEST(TCurveRaster, ATraceKeepsNothingOfTheCurveBefore) {
    TCurveRaster raster;
    const auto row = [](int k) { return (k * 5) % 9; };
    raster.Trace(200, 8, true, Spread(200, 7), row);
    ASSERT_GT(raster.Count(), 3);
    // A shorter curve after a longer one, by columns and then point by point.
    raster.TraceColumns(20, Spread(20, 2), row, [&](int first, int last) {
        TMinMax<int> rows{row(first), row(first)};
        for (int k = first; k <= last; ++k)
            rows = {std::min(rows.Min, row(k)), std::max(rows.Max, row(k))};
        return rows;
    });
    EXPECT_EQ(Picture(raster.Points(), raster.Count()),
              Picture(EveryPoint(20, Spread(20, 2), row).data(), 20));
    raster.TracePoints(
        3, [](int k) { return k; }, [](int) { return 2; });
    EXPECT_EQ(TracedPoints(raster), (std::vector<QPoint>{{0, 2}, {1, 2}, {2, 2}}));
}

TEST(TCurveRaster, DrawsIntoThirtyTwoBitImagesOnly) {
    TCurveRaster raster;
    raster.TracePoints(
        2, [](int k) { return k * 3; }, [](int) { return 1; });
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage image(4, 3, format);
        image.fill(Qt::white);
        EXPECT_TRUE(raster.Draw(image, qRgb(255, 0, 0))) << format;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(x, 1), x < 3 ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << format;
    }
    // Pixels of another size are never written as if they were 32 bits wide.
    QImage narrow(4, 3, QImage::Format_RGB888);
    narrow.fill(Qt::white);
    const QImage before = narrow;
    EXPECT_FALSE(raster.Draw(narrow, qRgb(255, 0, 0)));
    EXPECT_EQ(narrow, before);
}

TEST(TCurveColumns, KeptForOneNumberOfPointsUntilForgotten) {
    TCurveColumns columns;
    int calls = 0;
    int shift = 0;
    const auto columnOf = [&](int k) {
        ++calls;
        return k / 2 + shift;
    };
    const int* xs = columns.OfPoints(6, columnOf);
    EXPECT_EQ(std::vector<int>(xs, xs + 6), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(columns.Runs(6, columnOf),
              (std::vector<TColumnRun>{{0, 0, 1}, {1, 2, 3}, {2, 4, 5}}));
    const int made = calls;
    columns.OfPoints(6, columnOf);
    columns.Runs(6, columnOf);
    EXPECT_EQ(calls, made); // kept
    // Another number of points: new columns, none of the old ones.
    xs = columns.OfPoints(3, columnOf);
    EXPECT_EQ(std::vector<int>(xs, xs + 3), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(columns.Runs(3, columnOf), (std::vector<TColumnRun>{{0, 0, 1}, {1, 2, 2}}));
    // The same number on other columns: the owner forgets them.
    shift = 5;
    columns.Forget();
    xs = columns.OfPoints(3, columnOf);
    EXPECT_EQ(std::vector<int>(xs, xs + 3), (std::vector<int>{5, 5, 6}));
    EXPECT_EQ(columns.Runs(3, columnOf), (std::vector<TColumnRun>{{5, 0, 1}, {6, 2, 2}}));
}
