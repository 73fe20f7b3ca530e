// Tile and Cascade of the plot windows, and the activation order they work on.
#include "core/export/TPlotArrangement.h"
#include "core/export/TActivationOrder.h"

#include <gtest/gtest.h>

namespace {
// Both sides divide evenly by one, two and three, so the tables below have no remainder pixels.
const TWindowRect kDisplay{0, 0, 1200, 900};
}

TEST(TileRects, ThreeAndFivePlotsBothChoices) {
    struct Case {
        int plots;
        bool vertical;
        std::vector<TWindowRect> expected;
    };
    // Cells fill row by row. Five plots take a grid of six, 3 columns by 2 rows (400 x 450) when
    // vertical, else 2 by 3 (600 x 300), and the last cell stays empty.
    const std::vector<Case> cases{
        {3, true, {{0, 0, 400, 900}, {400, 0, 400, 900}, {800, 0, 400, 900}}},
        {3, false, {{0, 0, 1200, 300}, {0, 300, 1200, 300}, {0, 600, 1200, 300}}},
        {5,
         true,
         {{0, 0, 400, 450},
          {400, 0, 400, 450},
          {800, 0, 400, 450},
          {0, 450, 400, 450},
          {400, 450, 400, 450}}},
        {5,
         false,
         {{0, 0, 600, 300},
          {600, 0, 600, 300},
          {0, 300, 600, 300},
          {600, 300, 600, 300},
          {0, 600, 600, 300}}},
        {1, true, {{0, 0, 1200, 900}}},
        {2, true, {{0, 0, 600, 900}, {600, 0, 600, 900}}},
        {2, false, {{0, 0, 1200, 450}, {0, 450, 1200, 450}}},
    };
    // The count passed includes the main window, which gets no tile, hence the plus one.
    for (const Case& c : cases)
        EXPECT_EQ(TileRects(c.plots + 1, c.vertical, kDisplay), c.expected)
            << c.plots << " " << c.vertical;
}

TEST(TileRects, OnlyTheMainWindowDoesNothing) {
    EXPECT_TRUE(TileRects(1, true, kDisplay).empty());
    EXPECT_TRUE(TileRects(0, false, kDisplay).empty());
}

TEST(TileRects, WorkAreaOffsetAndRemainderPixels) {
    // 1001 pixels over 3 columns: cells of 333, the last pixel column stays free.
    const auto rects = TileRects(4, true, {50, 30, 1001, 700});
    // Stops here on a wrong count, as rects[2] would otherwise read past the end.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[2], (TWindowRect{50 + 666, 30, 333, 700}));
}

// Unlike tiling, the main window gets a rectangle too, the first one.
TEST(CascadeRects, MainAndTwoPlots) {
    EXPECT_EQ(CascadeRects(3, kDisplay),
              (std::vector<TWindowRect>{{0, 0, 600, 450}, {17, 17, 600, 450}, {34, 34, 600, 450}}));
    // Odd sizes halve downwards, 801 to 400 and 601 to 300, and the 17 pixel step starts from the
    // area's own corner.
    EXPECT_EQ(CascadeRects(2, {10, 20, 801, 601}),
              (std::vector<TWindowRect>{{10, 20, 400, 300}, {27, 37, 400, 300}}));
}

TEST(TActivationOrder, LastActivatedFirst) {
    TActivationOrder order;
    order.Added(1);
    order.Added(2);
    // A repeated id must not be listed twice.
    order.Added(2);
    // An id never added goes straight to the front.
    order.Activated(3);
    EXPECT_EQ(order.Ids(), (std::vector<TActivationOrder::TId>{3, 1, 2}));
    order.Activated(2);
    EXPECT_EQ(order.Ids(), (std::vector<TActivationOrder::TId>{2, 3, 1}));
    order.Removed(3);
    // Removing an unknown id leaves the order as it was.
    order.Removed(7);
    EXPECT_EQ(order.Ids(), (std::vector<TActivationOrder::TId>{2, 1}));
    EXPECT_TRUE(order.Contains(1));
    EXPECT_FALSE(order.Contains(3));
}
