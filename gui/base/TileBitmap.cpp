// TileBitmap: drawing the tiles of BitmapTileRects.
#include "gui/base/TileBitmap.h"

#include "core/base/BitmapTileRects.h"

// Draws the picture once per rectangle from BitmapTileRects, passing the far edges as left + width
// and top + height because QRect::right() and bottom() are one less.
void TileBitmap(QPainter& painter, const QPixmap& bitmap, const QRect& rect) {
    if (bitmap.isNull()) return;
    for (const TTileRect& t :
         BitmapTileRects(rect.left(), rect.top(), rect.left() + rect.width(),
                         rect.top() + rect.height(), bitmap.width(), bitmap.height()))
        painter.drawPixmap(QPoint(t.Left, t.Top), bitmap, QRect(0, 0, t.Width, t.Height));
}
