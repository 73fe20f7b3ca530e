// BitmapTileRects: tiling a rectangle with a picture.
#include "core/base/BitmapTileRects.h"

#include <algorithm>

// Counts columns and rows rounded up, then sizes each tile by what remains of the rectangle at its
// offset.
std::vector<TTileRect> BitmapTileRects(int left, int top, int right, int bottom, int tileWidth,
                                       int tileHeight) {
    std::vector<TTileRect> tiles;
    const int W = right - left;
    const int H = bottom - top;
    // Must precede the divisions below, which a zero tile size would break.
    if (tileWidth <= 0 || tileHeight <= 0 || W <= 0 || H <= 0) return tiles;
    const int columns = W / tileWidth + (W % tileWidth > 0 ? 1 : 0);
    const int rows = H / tileHeight + (H % tileHeight > 0 ? 1 : 0);
    // Widened before multiplying, so the product cannot overflow int.
    tiles.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        const int y = r * tileHeight;
        const int height = std::min(tileHeight, H - y);
        for (int c = 0; c < columns; ++c) {
            const int x = c * tileWidth;
            // With W = 25 and tileWidth = 10, x = 20 leaves a width of 5.
            tiles.push_back({left + x, top + y, std::min(tileWidth, W - x), height});
        }
    }
    return tiles;
}
