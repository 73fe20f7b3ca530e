// Tiling a rectangle with a picture: counts, cut tiles and degenerate sizes.
#include "core/base/BitmapTileRects.h"

#include <gtest/gtest.h>

TEST(BitmapTileRects, ThirtyByTenIntoHundredByTwentyFive) {
    const auto tiles = BitmapTileRects(5, 0, 105, 25, 30, 10);
    ASSERT_EQ(tiles.size(), 12u);
    const int widths[] = {30, 30, 30, 10};
    const int heights[] = {10, 10, 5};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const TTileRect& t = tiles[r * 4 + c];
            EXPECT_EQ(t, (TTileRect{5 + c * 30, r * 10, widths[c], heights[r]})) << r << "," << c;
            EXPECT_LE(t.Left + t.Width, 105);
            EXPECT_LE(t.Top + t.Height, 25);
        }
}

TEST(BitmapTileRects, EdgeSizes) {
    // Smaller than the picture: one cut tile.
    EXPECT_EQ(BitmapTileRects(2, 3, 12, 8, 30, 10), (std::vector<TTileRect>{{2, 3, 10, 5}}));
    // An exact fit has no cut column or row.
    EXPECT_EQ(BitmapTileRects(0, 0, 60, 10, 30, 10).size(), 2u);
    EXPECT_TRUE(BitmapTileRects(0, 0, 0, 10, 30, 10).empty());
    EXPECT_TRUE(BitmapTileRects(10, 10, 5, 20, 30, 10).empty());
    EXPECT_TRUE(BitmapTileRects(0, 0, 100, 100, 0, 10).empty());
    EXPECT_TRUE(BitmapTileRects(0, 0, 100, 100, 10, -1).empty());
}
