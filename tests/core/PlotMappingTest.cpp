// The plot window's arithmetic: list helpers, ranges, pixel mapping, readout, colours.
#include "core/export/PlotColor.h"
#include "core/export/PlotReals.h"
#include "core/export/TPlotMapping.h"
#include "core/export/TPlotRanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Values keep their order and duplicates, and an empty brace list gives an empty TPlotData.
TPlotData Reals(std::initializer_list<double> values) {
    TPlotData d;
    for (double v : values) d.Add(v);
    return d;
}

// 501 points, x from 0.2 to 100, y a sine wave between -3 and 5.
struct TSweepCurve {
    TPlotData X, Y;
    TSweepCurve() {
        // The bound is inclusive: 500 steps of 99.8 / 500 lead from exactly 0.2 at j = 0 to about
        // 100 at j = 500. The sampled sine need not hit its peaks exactly, so tests take the
        // extremes from the list rather than from the formula.
        for (int j = 0; j <= 500; ++j) {
            X.Add(0.2 + j * (99.8 / 500));
            Y.Add(1 + 4 * std::sin(j * 0.05));
        }
    }
};
} // namespace

TEST(PlotReals, MinMaxScanAndCopy) {
    const TPlotData l = Reals({3, -1, 7, 7, -1, 2});
    EXPECT_EQ(MaxOfReals(l), 7);
    EXPECT_EQ(MinOfReals(l), -1);
    // The destination starts longer than the source, so a copy that only overwrote values would
    // leave three old nines behind and fail the count of 6.
    TPlotData dest = Reals({9, 9, 9, 9, 9, 9, 9, 9, 9});
    CopyReals(l, dest);
    ASSERT_EQ(dest.Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dest.Get(i), l.Get(i));
    // Source and destination are one object here; a copy that emptied the destination first would
    // lose the values.
    CopyReals(dest, dest);
    EXPECT_EQ(dest.Count(), 6);
}

TEST(PlotReals, EmptyListRaisesIndexError) {
    const TPlotData empty;
    EXPECT_THROW(MaxOfReals(empty), ERDataListError);
    EXPECT_THROW(MinOfReals(empty), ERDataListError);
}

TEST(TPlotRanges, OverAllCurves) {
    const TPlotData x = Reals({5, 1, 3});
    const std::vector<TPlotData> curves{Reals({0, 2, 1}), Reals({-4, 1, 1}), Reals({9, 0, 0})};
    // The second and fourth numbers are extents, not maxima. x runs from 1 to 5, extent 4; the
    // lowest y is -4 in the second curve and the highest is 9 in the third, extent 13.
    EXPECT_EQ(PlotRangesOf(x, curves), (TPlotRanges{1, 4, -4, 13}));
}

TEST(TPlotRanges, XValuesWithoutCurveFail) {
    const TPlotData x = Reals({1, 2});
    try {
        PlotRangesOf(x, {});
        FAIL() << "no error";
    } catch (const ERDataListError& e) {
        EXPECT_STREQ(e.what(), "RData index out of bounds");
    }
    // One curve is present but holds no values, which must fail like having no curve.
    const std::vector<TPlotData> emptyCurve{TPlotData{}};
    EXPECT_THROW(PlotRangesOf(x, emptyCurve), ERDataListError);
}

TEST(TPlotMapping, SweepFillsTheArea410x300) {
    const TSweepCurve c;
    const std::vector<TPlotData> curves{c.Y};
    const TPlotMapping map(PlotRangesOf(c.X, curves), 410, 300);
    // The default margins of 10 leave columns 10 to 400 and rows 290 to 10. Rows count downwards,
    // so the smallest y has the largest row number.
    EXPECT_EQ(map.Column(c.X.Get(0)), 10);
    EXPECT_EQ(map.Column(c.X.Get(500)), 400);
    EXPECT_EQ(map.Row(MinOfReals(c.Y)), 290);
    EXPECT_EQ(map.Row(MaxOfReals(c.Y)), 10);
    for (double x : c.X.Values()) {
        EXPECT_GE(map.Column(x), 10);
        EXPECT_LE(map.Column(x), 400);
    }
}

TEST(TPlotMapping, NearestWithTiesToEven) {
    // kx = ky = 1 pixel per unit: the offsets are rounded half to even.
    const TPlotMapping map({0, 390, 0, 280}, 410, 300);
    struct Case {
        double value;
        int column;
        int row;
    };
    for (const Case& c :
         {Case{0, 10, 290}, Case{0.5, 10, 290}, Case{1.5, 12, 288}, Case{2.5, 12, 288},
          Case{2.51, 13, 287}, Case{3.5, 14, 286}, Case{280, 290, 10}, Case{390, 400, -100}}) {
        // The row is 290 minus the rounded offset: 2.5 rounds to 2, giving column 12 and row 288.
        // The value 390 gives row -100, so a value beyond the range is not pulled back to the edge
        // of the area.
        EXPECT_EQ(map.Column(c.value), c.column) << c.value;
        EXPECT_EQ(map.Row(c.value), c.row) << c.value;
    }
}

TEST(TPlotMapping, FlatValuesDrawOnTheMiddleLine) {
    const TPlotData x = Reals({2, 2, 2});
    const std::vector<TPlotData> flat{Reals({-1, -1, -1})};
    const TPlotRanges r = PlotRangesOf(x, flat);
    // A range of 0 is legal and cannot serve as a divisor for the scale. The mapping then uses
    // half the area: 10 + 390 / 2 = 205 and 290 - 280 / 2 = 150.
    EXPECT_EQ(r.XRange, 0);
    EXPECT_EQ(r.YRange, 0);
    const TPlotMapping map(r, 410, 300);
    EXPECT_EQ(map.Column(2), 205);
    EXPECT_EQ(map.Row(-1), 150);
    // Only y flat: x still spreads over the area.
    const TPlotMapping yFlat({0, 10, 5, 0}, 410, 301);
    EXPECT_EQ(yFlat.Column(10), 400);
    EXPECT_EQ(yFlat.Row(5), 151); // 140.5 rounds to 140
    // On a flat axis the readout returns the one value there is, even at the top row, far from the
    // line itself.
    const auto v = yFlat.ValueAt(10, 10);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Y, 5);
}

TEST(TPlotMapping, HugeAndInfiniteValuesStayPlainPixels) {
    const TPlotMapping map({0, 1, 0, 1}, 410, 300);
    // The limit applies to the offset before the margin is added or subtracted, hence 10 + limit
    // and 290 - limit. Converting an unbounded double to int would be undefined. NaN counts as
    // offset 0.
    EXPECT_EQ(map.Column(1e300), 10 + TPlotMapping::kPixelLimit);
    EXPECT_EQ(map.Row(std::numeric_limits<double>::infinity()), 290 - TPlotMapping::kPixelLimit);
    EXPECT_EQ(map.Row(-std::numeric_limits<double>::infinity()), 290 + TPlotMapping::kPixelLimit);
    EXPECT_EQ(map.Column(std::nan("")), 10);
}

TEST(TPlotMapping, ReadoutCornersAndOutside) {
    const TPlotRanges r{0.2, 99.8, -3, 8};
    const TPlotMapping map(r, 410, 300);
    const auto low = map.ValueAt(10, 290);
    ASSERT_TRUE(low);
    // At the low corner the offset is 0, so the minimum comes back exactly; the far corner is
    // computed and is compared with a tolerance.
    EXPECT_EQ(low->X, 0.2);
    EXPECT_EQ(low->Y, -3);
    EXPECT_EQ(PlotReadoutText(*low), "0.20 : -3.00");
    const auto high = map.ValueAt(400, 10);
    ASSERT_TRUE(high);
    EXPECT_DOUBLE_EQ(high->X, 100);
    EXPECT_DOUBLE_EQ(high->Y, 5);
    EXPECT_EQ(PlotReadoutText(*high), "100.00 : 5.00");
    // Column 205 is 195 of 390 pixels, so x = 0.2 + 49.9 = 50.1; row 150 is 140 of 280, so y = -3
    // + 4 = 1.
    const auto mid = map.ValueAt(205, 150);
    ASSERT_TRUE(mid);
    EXPECT_EQ(PlotReadoutText(*mid), "50.10 : 1.00");
    // The edges belong to the area, so each side is tried one pixel beyond: 9 and 401 across, 9
    // and 291 down.
    for (auto [x, y] : {std::pair{9, 50}, {401, 50}, {50, 9}, {50, 291}, {-1, -1}})
        EXPECT_FALSE(map.ValueAt(x, y)) << x << "," << y;
}

TEST(TPlotMapping, MarginsForAxesMoveTheDrawingAreaAndTheReadoutAlike) {
    const TPlotRanges r{0.2, 99.8, -3, 8};
    // The order is left, top, right, bottom.
    const TPlotMargins m{50, 12, 15, 30};
    const TPlotMapping map(r, 410, 300, m);
    EXPECT_EQ(map.Column(0.2), 50);
    EXPECT_EQ(map.Column(100), 410 - 15);
    EXPECT_EQ(map.Row(-3), 300 - 30);
    EXPECT_EQ(map.Row(5), 12);
    const auto low = map.ValueAt(50, 270);
    ASSERT_TRUE(low);
    EXPECT_DOUBLE_EQ(low->X, 0.2);
    EXPECT_DOUBLE_EQ(low->Y, -3);
    const auto high = map.ValueAt(395, 12);
    ASSERT_TRUE(high);
    EXPECT_DOUBLE_EQ(high->X, 100);
    EXPECT_DOUBLE_EQ(high->Y, 5);
    EXPECT_FALSE(map.ValueAt(49, 100));
    EXPECT_FALSE(map.ValueAt(100, 271));
    // Flat values on the middle of the drawing area.
    const TPlotMapping flat({1, 0, 2, 0}, 410, 300, m);
    // The area is 410 - 50 - 15 = 345 wide and 300 - 12 - 30 = 258 high. Half of 345 is 172.5,
    // which rounds to the even 172; half of 258 is 129.
    EXPECT_EQ(flat.Column(1), 50 + 172);
    EXPECT_EQ(flat.Row(2), 270 - 129);
    // The default margins are the plot's 10 pixels.
    EXPECT_EQ(TPlotMapping(r, 410, 300).Column(0.2), TPlotMapping(r, 410, 300, {}).Column(0.2));
    EXPECT_EQ(TPlotMargins{}, (TPlotMargins{10, 10, 10, 10}));
}

TEST(TPlotMapping, ReadoutText) {
    EXPECT_EQ(PlotReadoutText({12.5, -0.33}), "12.50 : -0.33");
    // A negative value that rounds to zero must lose its minus sign.
    EXPECT_EQ(PlotReadoutText({-0.004, 0.005}), "0.00 : 0.01");
    // The given decimal sign replaces the point in both numbers.
    EXPECT_EQ(PlotReadoutText({1234.567, -2}, ","), "1234,57 : -2,00");
}

TEST(PlotColor, TableRepeatsEvery14) {
    struct Case {
        int i;
        TRgb rgb;
    };
    // The index wraps in both directions: 14 gives entry 0 and -1 gives entry 13. The C++
    // remainder of -1 by 14 is -1, so a plain % would point before the table.
    for (const Case& c :
         {Case{0, {0, 0, 0}}, Case{1, {255, 0, 0}}, Case{2, {0, 128, 0}}, Case{8, {128, 128, 0}},
          Case{12, {0, 128, 128}}, Case{13, {255, 255, 255}}, Case{14, {0, 0, 0}},
          Case{15, {255, 0, 0}}, Case{-1, {255, 255, 255}}})
        EXPECT_EQ(PlotColor(c.i), c.rgb) << c.i;
}
