// TileBitmap: fills a rectangle with copies of a picture at its own size.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>

// Copies the picture at its own size from rect's top-left corner, row by row; the last column and
// row are cut to fit, so nothing is drawn outside rect. An empty picture draws nothing.
void TileBitmap(QPainter& painter, const QPixmap& bitmap, const QRect& rect);
