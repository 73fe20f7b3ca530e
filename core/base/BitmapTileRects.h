// BitmapTileRects: the tiles that fill a rectangle with copies of a picture.
#pragma once

#include <vector>

// One tile: drawn at (Left, Top), Width x Height pixels, from the picture's top-left corner.
struct TTileRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const TTileRect&, const TTileRect&) = default;
};

// The tiles of a tileWidth x tileHeight picture over the rectangle (left, top) .. (right, bottom),
// right and bottom excluded: row by row from the top-left corner, each tile at the picture's own
// size except that the last column and the last row are cut to fit. An empty picture or an empty
// rectangle gives no tiles.
std::vector<TTileRect> BitmapTileRects(int left, int top, int right, int bottom, int tileWidth,
                                       int tileHeight);
