// TileBitmap on a real surface: the picture repeats from the corner and nothing lands outside.
#include "gui/base/TileBitmap.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(TileBitmap, TilesFromTheCornerAndStaysInside) {
    // A 30 x 10 picture: red with a green first column, so each tile's left edge shows.
    QImage source(30, 10, QImage::Format_RGB32);
    source.fill(QColor(255, 0, 0));
    for (int y = 0; y < 10; ++y) source.setPixel(0, y, qRgb(0, 255, 0));
    const QPixmap picture = QPixmap::fromImage(source);

    QImage target(120, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter p(&target);
        TileBitmap(p, picture, QRect(QPoint(5, 0), QPoint(104, 24))); // (5, 0) .. (105, 25)
    }
    for (int x : {5, 35, 65, 95}) EXPECT_EQ(target.pixel(x, 24), qRgb(0, 255, 0)) << x;
    EXPECT_EQ(target.pixel(104, 24), qRgb(255, 0, 0));
    for (int y = 0; y < 40; ++y) {
        EXPECT_EQ(target.pixel(4, y), qRgb(255, 255, 255));
        EXPECT_EQ(target.pixel(105, y), qRgb(255, 255, 255));
    }
    for (int x = 0; x < 120; ++x) EXPECT_EQ(target.pixel(x, 25), qRgb(255, 255, 255));

    QPainter p(&target);
    TileBitmap(p, QPixmap(), QRect(0, 0, 10, 10)); // an empty picture draws nothing
}
