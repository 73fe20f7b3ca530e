// TileBitmap: drawing the tiles of TileRects.
#include "gui/base/TileBitmap.h"

#include "core/base/TileRects.h"

void TileBitmap(QPainter& painter, const QPixmap& bitmap, const QRect& rect) {
    if (bitmap.isNull()) return;
    for (const TTileRect& t :
         TileRects(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
                   bitmap.width(), bitmap.height()))
        painter.drawPixmap(QPoint(t.Left, t.Top), bitmap, QRect(0, 0, t.Width, t.Height));
}
