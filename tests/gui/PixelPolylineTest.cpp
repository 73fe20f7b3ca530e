// The program's one-pixel lines: each line without its end point, clipped to the image.
#include "gui/base/PixelPolyline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The image as rows of '#' (drawn) and '.'.
std::string Picture(const std::vector<QPoint>& points, int w = 6, int h = 6) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawPixelPolyline(image, points.data(), static_cast<int>(points.size()), qRgb(0, 0, 0));
    std::string text;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) text += image.pixel(x, y) == qRgb(0, 0, 0) ? '#' : '.';
        text += '\n';
    }
    return text;
}

} // namespace

TEST(PixelPolyline, LinesLeaveOutTheirEndPoints) {
    struct TCase {
        std::vector<QPoint> Points;
        const char* Picture;
    };
    const TCase cases[] = {
        // Down, then up again in the same column: the start row of each line is drawn.
        {{{1, 1}, {1, 4}, {1, 2}}, "......\n.#....\n.#....\n.#....\n.#....\n......\n"},
        // Up a column, across, then down a column: the last point stays undrawn.
        {{{0, 4}, {0, 1}, {3, 1}, {3, 3}}, "......\n####..\n#..#..\n#.....\n#.....\n......\n"},
        // A diagonal by Bresenham's rule, and a line of no length, which draws nothing.
        {{{0, 0}, {4, 2}, {4, 2}}, "#.....\n.##...\n...#..\n......\n......\n......\n"},
        {{{2, 2}, {2, 2}}, "......\n......\n......\n......\n......\n......\n"},
        // Clipped at the edges, in and out of the image.
        {{{-2, 2}, {7, 2}}, "......\n......\n######\n......\n......\n......\n"},
        {{{5, -3}, {5, 9}}, ".....#\n.....#\n.....#\n.....#\n.....#\n.....#\n"},
        {{{8, 0}, {8, 5}, {-1, 5}}, "......\n......\n......\n......\n......\n######\n"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Picture(c.Points), c.Picture);
}
