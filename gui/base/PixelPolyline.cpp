// DrawPixelPolyline: Bresenham's lines into the pixels of an image.
#include "gui/base/PixelPolyline.h"

#include <cstddef>
#include <cstdlib>

// Each pair of neighbouring points becomes one line, stepped in integers with every pixel clipped
// on its own. The image version checks the format and hands its pixel memory to the raw one.
void DrawPixelPolyline(quint32* bits, int stride, int width, int height, const QPoint* points,
                       int n, quint32 pixel) {
    for (int k = 0; k + 1 < n; ++k) {
        int x = points[k].x();
        int y = points[k].y();
        const int x1 = points[k + 1].x();
        const int y1 = points[k + 1].y();
        // A repeated point inside the width also lands here and draws nothing.
        if (x == x1 && x >= 0 && x < width) {
            // A vertical line, as most of a long curve drawn by columns: the same pixels as
            // below, without the stepping.
            const int step = y < y1 ? 1 : -1;
            for (; y != y1; y += step)
                if (y >= 0 && y < height) bits[static_cast<std::ptrdiff_t>(y) * stride + x] = pixel;
            continue;
        }
        const int dx = std::abs(x1 - x);
        const int dy = -std::abs(y1 - y);
        const int sx = x < x1 ? 1 : -1;
        const int sy = y < y1 ? 1 : -1;
        int err = dx + dy;
        while (x != x1 || y != y1) {
            if (x >= 0 && x < width && y >= 0 && y < height)
                bits[static_cast<std::ptrdiff_t>(y) * stride + x] = pixel;
            // Both tests use the same e2, so one pass can step in x and y. From (0,0) to (3,1) err
            // starts at 2 and the pixels are (0,0), (1,0) and (2,1).
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
}

void DrawPixelPolyline(QImage& image, const QPoint* points, int n, QRgb colour) {
    if (image.format() != QImage::Format_RGB32 || n < 2) return;
    // bits() detaches an image that shares its data, so other copies keep their pixels.
    DrawPixelPolyline(reinterpret_cast<quint32*>(image.bits()),
                      static_cast<int>(image.bytesPerLine() / 4), image.width(), image.height(),
                      points, n, colour);
}
