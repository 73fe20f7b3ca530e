// The box grid's geometry: layout, hit testing, scroll bar rules and keys, toggled rectangles,
// and the mouse readout.
#include "core/view/TBoxerGeometry.h"
#include "core/view/BlockLabel.h"
#include "core/view/MouseReadout.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures.
inline void PrintTo(const TGridPoint& p, std::ostream* os) {
    *os << "(" << p.X << ", " << p.Y << ")";
}
inline void PrintTo(const TToggledCell& t, std::ostream* os) {
    *os << "cell (" << t.Cell.X << ", " << t.Cell.Y << ") block " << t.Index;
}

namespace {

// A 400 x 300 view of 4 x 4 cells, Gap 3, without scroll bar.
TBoxerGeometry Grid400x300() {
    TBoxerGeometry g;
    g.Width = 400;
    g.Height = 300;
    g.Gap = 3;
    g.ScrollBarWidth = 16;
    g.CalcLayout();
    return g;
}

} // namespace

TEST(TBoxerGeometry, LayoutOf400x300WithFourByFourCells) {
    const TBoxerGeometry g = Grid400x300();
    EXPECT_EQ(g.CellSize(), (TGridPoint{94, 69}));
    EXPECT_EQ(g.CellRect({1, 0}), (TGridRect{102, 3, 198, 74})); // x 102 .. 197
    EXPECT_EQ(g.CellOrigin({1, 0}), (TGridPoint{103, 4}));
    EXPECT_EQ(g.CellOrigin({0, 0}), (TGridPoint{4, 4}));
    EXPECT_EQ(g.CellOrigin({3, 3}), (TGridPoint{301, 226}));
}

TEST(TBoxerGeometry, HitTesting) {
    const TBoxerGeometry g = Grid400x300();
    struct TCase {
        TGridPoint Point, Cell, InCell;
    };
    const TCase cases[] = {
        {{101, 10}, {1, 0}, {-1, -1}}, // the gap before cell 1 belongs to it, but to no area
        {{103, 4}, {1, 0}, {0, 0}},
        {{197, 73}, {1, 0}, {94, 69}}, // the border row and column still count
        {{198, 10}, {2, 0}, {-1, -1}},
        {{0, 0}, {0, 0}, {-1, -1}},
        {{397, 10}, {4, 0}, {-1, -1}},  // right margin: column Columns
        {{10, 298}, {0, 4}, {-1, -1}},  // bottom margin: row Rows
        {{-500, -3}, {0, 0}, {-1, -1}}, // the mouse held outside the view
        {{5000, 9000}, {4, 4}, {-1, -1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.X << "," << c.Point.Y);
        EXPECT_EQ(g.CellAt(c.Point), c.Cell);
        EXPECT_EQ(g.CellPoint(c.Point), c.InCell);
    }
}

TEST(TBoxerGeometry, BlockIndexFillsRowsFromTheScrollPosition) {
    TBoxerGeometry g = Grid400x300();
    EXPECT_EQ(g.BlockIndex({0, 0}), 0);
    EXPECT_EQ(g.BlockIndex({3, 1}), 7);
    EXPECT_EQ(g.BlockIndex({4, 0}), 4); // a margin cell names the first block of the next row
    g.UpdateScrollBar(100);
    g.SetPosition(10);
    EXPECT_EQ(g.BlockIndex({1, 2}), 19);
}

TEST(TBoxerGeometry, ScrollBarShowsFrom17BlocksFor16Cells) {
    TBoxerGeometry g = Grid400x300();
    g.UpdateScrollBar(16);
    EXPECT_FALSE(g.ScrollBarVisible());
    EXPECT_EQ(g.ScrollMax(), 15);
    EXPECT_EQ(g.CellSize().X, 94);
    g.UpdateScrollBar(17);
    EXPECT_TRUE(g.ScrollBarVisible());
    EXPECT_EQ(g.ScrollMax(), 16);
    // The scroll bar takes its width off the cells: (400 - 16 - 15) div 4 - 2.
    EXPECT_EQ(g.CellSize(), (TGridPoint{90, 69}));
    g.UpdateScrollBar(0);
    EXPECT_EQ(g.ScrollMax(), 0);
}

TEST(TBoxerGeometry, ScrollPositionIsKeptOrPulledBack) {
    TBoxerGeometry g = Grid400x300();
    g.UpdateScrollBar(100);
    g.SetPosition(99); // the last block alone in the first cell
    EXPECT_EQ(g.Position(), 99);
    g.SetPosition(150);
    EXPECT_EQ(g.Position(), 99);
    g.SetPosition(50);
    g.UpdateScrollBar(80);
    EXPECT_EQ(g.Position(), 50);
    g.UpdateScrollBar(30);
    EXPECT_EQ(g.Position(), 29);
    g.UpdateScrollBar(16); // hidden: the first block goes to the first cell
    EXPECT_EQ(g.Position(), 0);
}

TEST(TBoxerGeometry, ScrollKeys) {
    struct TCase {
        int Columns, Position;
        TScrollKey Key;
        int Expected;
    };
    // 40 blocks: Min 0, Max 39.
    const TCase cases[] = {
        {4, 0, TScrollKey::Right, 4},      {4, 10, TScrollKey::Right, 14},
        {4, 37, TScrollKey::Right, 39},    {4, 39, TScrollKey::Right, 39},
        {4, 10, TScrollKey::Left, 6},      {4, 2, TScrollKey::Left, 0},
        {4, 0, TScrollKey::Left, 0},       {1, 5, TScrollKey::Left, 4},
        {1, 5, TScrollKey::Right, 6},      {4, 5, TScrollKey::Up, 4},
        {4, 0, TScrollKey::Up, 0},         {4, 5, TScrollKey::Down, 6},
        {4, 39, TScrollKey::Down, 39},     {4, 5, TScrollKey::PageDown, 21},
        {4, 30, TScrollKey::PageDown, 39}, {4, 20, TScrollKey::PageUp, 4},
        {4, 5, TScrollKey::PageUp, 0},     {4, 17, TScrollKey::Home, 0},
        {4, 17, TScrollKey::End, 39},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Columns << " columns from " << c.Position << " key "
                                        << static_cast<int>(c.Key));
        TBoxerGeometry g = Grid400x300();
        g.SetLayout(c.Columns, 4);
        g.UpdateScrollBar(40);
        g.SetPosition(c.Position);
        EXPECT_EQ(g.ScrollKeyPosition(c.Key), c.Expected);
    }
}

TEST(TBoxerGeometry, LayoutCountsStayWithinOneToTwenty) {
    TBoxerGeometry g;
    EXPECT_FALSE(g.SetLayout(4, 4));
    EXPECT_TRUE(g.SetLayout(0, 25));
    EXPECT_EQ(g.Columns(), 1);
    EXPECT_EQ(g.Rows(), 20);
    EXPECT_EQ(g.Cells(), 20);
    // A view too small for its cells gets empty areas, not negative ones.
    g.Width = 10;
    g.Height = 10;
    g.CalcLayout();
    EXPECT_EQ(g.CellSize(), (TGridPoint{2, 0})); // (10 - 6) div 1 - 2
    g.SetLayout(20, 20);
    g.CalcLayout();
    EXPECT_EQ(g.CellSize(), (TGridPoint{0, 0}));
    EXPECT_EQ(g.CellAt({9, 9}), (TGridPoint{1, 1}));
}

TEST(TBoxerGeometry, RightDragTogglesTheRectangle) {
    using TCells = std::vector<TToggledCell>;
    TBoxerGeometry g = Grid400x300();
    g.UpdateScrollBar(100);
    // Either corner first; row by row.
    const TCells square{{{0, 0}, 0}, {{1, 0}, 1}, {{0, 1}, 4}, {{1, 1}, 5}};
    EXPECT_EQ(g.ToggledCells({1, 1}, {0, 0}, 100), square);
    EXPECT_EQ(g.ToggledCells({0, 0}, {1, 1}, 100), square);
    // A click toggles its one block.
    EXPECT_EQ(g.ToggledCells({2, 3}, {2, 3}, 100), (TCells{{{2, 3}, 14}}));
    // A release in the bottom margin includes row Rows: a block of the next page.
    EXPECT_EQ(g.ToggledCells({3, 3}, {3, 4}, 100), (TCells{{{3, 3}, 15}, {{3, 4}, 19}}));
    // A release in the right margin includes column Columns: the next row's first block.
    EXPECT_EQ(g.ToggledCells({3, 0}, {4, 0}, 100), (TCells{{{3, 0}, 3}, {{4, 0}, 4}}));
    // Cells past the end of the box toggle nothing.
    EXPECT_EQ(g.ToggledCells({0, 1}, {3, 1}, 6), (TCells{{{0, 1}, 4}, {{1, 1}, 5}}));
    EXPECT_TRUE(g.ToggledCells({3, 3}, {3, 3}, 15).empty());
    // Scrolled: the cells name the blocks from the position on.
    g.SetPosition(16);
    EXPECT_EQ(g.ToggledCells({0, 0}, {1, 0}, 100), (TCells{{{0, 0}, 16}, {{1, 0}, 17}}));
}

TEST(TBoxerGeometry, GridLinesAndCurveColumnsRoundHalvesToEven) {
    EXPECT_EQ(TBoxerGeometry::GridLineOffset(1, 94, 5), 19); // 18.8
    EXPECT_EQ(TBoxerGeometry::GridLineOffset(1, 10, 4), 2);  // 2.5
    EXPECT_EQ(TBoxerGeometry::GridLineOffset(3, 10, 4), 8);  // 7.5
    // The sum is rounded as a whole: 3 + 2.5 -> 6 but 4 + 2.5 -> 6.
    EXPECT_EQ(TBoxerGeometry::CurveX(3, 1, 3, 5), 6);
    EXPECT_EQ(TBoxerGeometry::CurveX(4, 1, 3, 5), 6);
    EXPECT_EQ(TBoxerGeometry::CurveX(103, 0, 501, 94), 103);
    EXPECT_EQ(TBoxerGeometry::CurveX(103, 500, 501, 94), 197);
}

// A block shorter than the pane's time takes its share of the width; the others, and every block
// when the pane stands for no time (stretched), the whole width.
TEST(TBoxerGeometry, CurveWidthIsTheBlocksShareOfThePane) {
    struct TCase {
        double Duration, PaneDuration;
        int Width;
    };
    const TCase cases[] = {{1000, 1000, 94}, {400, 1000, 38}, {250, 1000, 24}, {1200, 1000, 94},
                           {400, 0, 94},     {0, 1000, 0},    {-5, 1000, 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(TBoxerGeometry::CurveWidth(c.Duration, c.PaneDuration, 94), c.Width)
            << c.Duration << " of " << c.PaneDuration; // 37.6 -> 38, 23.5 -> 24
}

TEST(MouseReadout, InvertsThePixelMapping) {
    TBlock b;
    b.Duration = 100;
    b.Scale = 10;
    b.Add(0);
    const TGridPoint cell{100, 50};
    TMouseReadout r = MouseReadout(&b, 0, 1, {25, 0}, cell, dvReal, 1.0);
    ASSERT_TRUE(r.Valid);
    EXPECT_DOUBLE_EQ(r.Time, 25.0);
    EXPECT_DOUBLE_EQ(r.Value, 5.0);
    r = MouseReadout(&b, 0, 1, {100, 50}, cell, dvLine, 2.0);
    EXPECT_DOUBLE_EQ(r.Time, 100.0);
    EXPECT_DOUBLE_EQ(r.Value, -2.5);
    // Normalised views: the top edge reads 20/9 x 1/2 / G.
    r = MouseReadout(&b, 0, 1, {0, 0}, cell, dvNorP, 1.0);
    EXPECT_NEAR(r.Value, 1.1111111111, 1e-10);
    r = MouseReadout(&b, 0, 1, {0, 0}, cell, dvNorN, -0.5);
    EXPECT_NEAR(r.Value, -2.2222222222, 1e-10);
}

// A block of a recording with an offset and a named channel: the real view reads the physical
// value (offset included), the linearised view the change from the baseline (no offset), and the
// units are the channel's.
TEST(MouseReadout, RealViewAddsTheOffsetAndUnitsComeFromTheChannel) {
    TBlock b;
    b.Duration = 119.95;
    b.Scale = 10;
    b.Offset = -70;
    b.Add(0);
    const TGridPoint cell{100, 50};
    EXPECT_DOUBLE_EQ(MouseReadout(&b, 0, 1, {0, 0}, cell, dvReal, 1.0).Value, -65.0);
    EXPECT_DOUBLE_EQ(MouseReadout(&b, 0, 1, {0, 0}, cell, dvLine, 1.0).Value, 5.0);
    EXPECT_DOUBLE_EQ(MouseReadout(&b, 0, 1, {100, 0}, cell, dvReal, 1.0).Time, 119.95);

    EXPECT_EQ(AxisUnitsOf(b, "s", "mV").Time, "s"); // no channel: the settings' titles
    EXPECT_EQ(AxisUnitsOf(b, "s", "mV").Value, "mV");
    b.Channel = std::make_shared<TChannelInfo>(TChannelInfo{1, "IN 1", "pA", 20000});
    EXPECT_EQ(AxisUnitsOf(b, "s", "mV").Time, "ms");
    EXPECT_EQ(AxisUnitsOf(b, "s", "mV").Value, "pA");
}

TEST(MouseReadout, NothingOffTheBlocks) {
    TBlock b;
    b.Duration = 100;
    b.Scale = 10;
    EXPECT_FALSE(MouseReadout(&b, 1, 1, {5, 5}, {100, 50}, dvReal, 1.0).Valid);
    EXPECT_FALSE(MouseReadout(&b, 0, 1, {-1, -1}, {100, 50}, dvReal, 1.0).Valid);
    EXPECT_FALSE(MouseReadout(nullptr, 0, 1, {5, 5}, {100, 50}, dvReal, 1.0).Valid);
    // A flat gain or an empty area would divide by zero.
    EXPECT_FALSE(MouseReadout(&b, 0, 1, {5, 5}, {100, 50}, dvReal, 0.0).Valid);
    EXPECT_FALSE(MouseReadout(&b, 0, 1, {0, 0}, {0, 0}, dvReal, 1.0).Valid);
}

TEST(BlockLabel, NumberTimeAndSelectionMark) {
    EXPECT_EQ(BlockLabel(0, false, true, true, "10:00:05"), "1: 10:00:05");
    EXPECT_EQ(BlockLabel(11, true, true, true, "10:00:05"), "* 12: 10:00:05");
    EXPECT_EQ(BlockLabel(11, true, true, false, "10:00:05"), "* 12");
    // Without black-and-white mode the selection shows only in the colour.
    EXPECT_EQ(BlockLabel(11, true, false, false, ""), "12");
    EXPECT_EQ(BlockLabel(99999, false, true, false, ""), "100000");
}

// Against the box's scale: the real view reads the scale's center at mid-area, the linearised view
// the change from the baseline; the normalised views read a ratio, without a unit; a block drawn
// over its share of the width reads its own times and nothing right of its end.
TEST(MouseReadout, FollowsTheBoxScaleAndTheBlocksShareOfTheWidth) {
    TBlock b;
    b.Duration = 40;
    b.Scale = 10;
    b.Offset = -70;
    b.DisplayCounts = kFullRangeCounts;
    b.Channel = std::make_shared<TChannelInfo>(TChannelInfo{0, "IN 0", "mV", 10000});
    b.Add(0);
    const TGridPoint cell{100, 50};
    const TPaneMapping real{dvReal, 2.0, {-20, 200}, 100};
    TMouseReadout r = MouseReadout(&b, 0, 1, {20, 0}, cell, real);
    ASSERT_TRUE(r.Valid);
    EXPECT_DOUBLE_EQ(r.Time, 20.0);  // 20 of the block's 40 pixels
    EXPECT_DOUBLE_EQ(r.Value, 30.0); // -20 + 200 / 2 / 2
    EXPECT_FALSE(r.Ratio);
    EXPECT_DOUBLE_EQ(MouseReadout(&b, 0, 1, {40, 25}, cell, real).Value, -20.0);
    EXPECT_DOUBLE_EQ(MouseReadout(&b, 0, 1, {40, 25}, cell, real).Time, 40.0);
    EXPECT_FALSE(MouseReadout(&b, 0, 1, {41, 25}, cell, real).Valid);
    // Stretched, the block spans the area.
    EXPECT_DOUBLE_EQ(MouseReadout(&b, 0, 1, {50, 0}, cell, {dvReal, 1, {0, 200}, 0}).Time, 20.0);
    EXPECT_DOUBLE_EQ(MouseReadout(&b, 0, 1, {0, 0}, cell, {dvLine, 4, {-20, 200}, 0}).Value, 25);

    const TMouseReadout ratio = MouseReadout(&b, 0, 1, {0, 0}, cell, {dvNorN, 1, {-20, 200}, 0});
    EXPECT_TRUE(ratio.Ratio);
    EXPECT_NEAR(ratio.Value, 1.1111111111, 1e-10);
    EXPECT_EQ(ReadoutUnitsOf(ratio, "s", "V").Value, "");
    EXPECT_EQ(ReadoutUnitsOf(ratio, "s", "V").Time, "ms");
    EXPECT_EQ(ReadoutUnitsOf(r, "s", "V").Value, "mV");

    // An Oskan block keeps its raw counts whatever the scale.
    TBlock oskan;
    oskan.Duration = 100;
    oskan.Scale = 10;
    oskan.Add(0);
    EXPECT_DOUBLE_EQ(MouseReadout(&oskan, 0, 1, {0, 0}, cell, real).Value, 2.5); // 10 / 2 / 2
}
