// The progress meter: when it repaints, and what its parts look like on screen.
#include "gui/controls/TNeatoMeter.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Watches the meter from outside and counts its paint events. It returns false so that the events
// still reach the meter and it paints as usual.
class PaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

// update() merely posts a request, and several requests merge into one paint. Running the queue
// after each setter keeps repaints apart, so that they can be counted one by one.
void Settle() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

// grab() renders the widget without a visible window, so the pixel tests need neither show() nor a
// wait.
QImage Picture(TNeatoMeter& meter) {
    return meter.grab().toImage();
}
} // namespace

TEST(TNeatoMeter, Defaults) {
    TNeatoMeter meter;
    EXPECT_EQ(meter.size(), QSize(180, 25));
    EXPECT_EQ(meter.Completed(), 50);
    EXPECT_EQ(meter.Total(), 100);
    EXPECT_EQ(meter.Percent(), 50);
    EXPECT_EQ(meter.BevelDepth(), 1);
    EXPECT_EQ(meter.BevelType(), TBevelType::btInset);
    EXPECT_EQ(meter.Direction(), TMeterDirection::mdLeftToRight);
    EXPECT_EQ(meter.ForeColor(), QColor(0, 0, 255));
    EXPECT_EQ(meter.BackColor(), QColor(Qt::white));
    EXPECT_EQ(meter.DisplayText(), "50%");
    meter.SetShowPercent(false);
    // The caption has priority over the percentage. With neither, the text is empty, and switching
    // the percentage on again does not push the caption aside.
    EXPECT_EQ(meter.DisplayText(), "");
    meter.SetCaption("Exporting");
    EXPECT_EQ(meter.DisplayText(), "Exporting");
    meter.SetShowPercent(true);
    EXPECT_EQ(meter.DisplayText(), "Exporting");
}

TEST(TNeatoMeter, RepaintsOnlyWhenTheWholePercentageChanges) {
    TNeatoMeter meter;
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    // With a total of 50000, one per cent is 500 steps. The first paints are settled before the
    // counter is installed, so they are not counted.
    meter.SetTotal(50000);
    meter.SetCompleted(0);
    Settle();
    PaintCounter counter;
    meter.installEventFilter(&counter);
    // Each value from 1 to 499 is still 0 per cent. The percentage is cut off, not rounded:
    // rounding would reach 1 near 250 and cause a paint within this loop.
    for (int i = 1; i < 500; ++i) {
        meter.SetCompleted(i);
        Settle();
    }
    EXPECT_EQ(counter.Count, 0);
    meter.SetCompleted(500);
    Settle();
    EXPECT_EQ(counter.Count, 1);
    EXPECT_EQ(meter.Percent(), 1);
    // Other setters repaint on a change only.
    meter.SetCaption("x");
    Settle();
    EXPECT_EQ(counter.Count, 2);
    meter.SetCaption("x");
    // Blue is already the default colour, so this call and the repeated caption change nothing.
    meter.SetForeColor(QColor(0, 0, 255));
    Settle();
    EXPECT_EQ(counter.Count, 2);
    // Setting the percentage works back to the count: 40 per cent of 50000 is 20000.
    meter.SetPercent(40);
    Settle();
    EXPECT_EQ(counter.Count, 3);
    EXPECT_EQ(meter.Completed(), 20000);
}

TEST(TNeatoMeter, BottomToTopFillsTheLowerRows) {
    TNeatoMeter meter;
    meter.resize(60, 100);
    meter.SetShowPercent(false);
    meter.SetDirection(TMeterDirection::mdBottomToTop);
    meter.SetCompleted(50);
    const QImage image = Picture(meter);
    // Bevel 1: the bar is rows 1 .. 98; the done part is its lower 49 rows, 50 .. 98.
    EXPECT_EQ(QColor(image.pixel(30, 50)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(30, 98)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(30, 49)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(30, 1)), QColor(Qt::white));
    // Inset bevel: shadow at the top, highlight at the bottom.
    EXPECT_EQ(image.pixel(30, 0), meter.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(30, 99), meter.palette().color(QPalette::Light).rgb());
}

TEST(TNeatoMeter, FullBarAndBorder) {
    TNeatoMeter meter;
    meter.resize(100, 20);
    meter.SetShowPercent(false);
    meter.SetBevelType(TBevelType::btNone);
    meter.SetBorderStyle(TBorderStyle::bsSingle);
    // A value above the total is cut down to it, so 1000 of 100 reads as 100 per cent.
    meter.SetCompleted(1000);
    EXPECT_EQ(meter.Completed(), 100);
    EXPECT_EQ(meter.Percent(), 100);
    const QImage image = Picture(meter);
    // The border takes one pixel on each side. The full bar then reaches from column 1 to column
    // 98 with no background left.
    EXPECT_EQ(image.pixel(0, 10), meter.palette().color(QPalette::Shadow).rgb());
    EXPECT_EQ(QColor(image.pixel(98, 10)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(0, 0, 255));
}

TEST(TNeatoMeter, TextReadsInContrastingColours) {
    TNeatoMeter meter;
    meter.resize(200, 30);
    // Without a bevel the bar is 200 pixels wide, so at 50 per cent the edge lies at x = 100, in
    // the middle of the caption. Both loops look at 40 columns next to it. White on the left or
    // blue on the right can come from the letters alone, and one pure pixel on each side is
    // enough.
    meter.SetBevelDepth(0);
    meter.SetCaption("MMMMMMMMMMMM");
    meter.SetCompleted(50);
    const QImage image = Picture(meter);
    // Ink on each side of the edge is the other side's fill colour.
    bool whiteOnBlue = false, blueOnWhite = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 60; x < 100; ++x)
            whiteOnBlue |= QColor(image.pixel(x, y)) == QColor(Qt::white);
        for (int x = 100; x < 140; ++x)
            blueOnWhite |= QColor(image.pixel(x, y)) == QColor(0, 0, 255);
    }
    EXPECT_TRUE(whiteOnBlue);
    EXPECT_TRUE(blueOnWhite);
}

TEST(TNeatoMeter, TileInvertShowsTheNegativeInTheRest) {
    QPixmap picture(10, 10);
    picture.fill(QColor(255, 0, 0));
    TNeatoMeter meter;
    meter.resize(100, 20);
    meter.SetBevelDepth(0);
    meter.SetShowPercent(false);
    meter.SetBitmap(picture);
    meter.SetBitmapDrawStyle(TBitmapDrawStyle::dsTileInvert);
    // The bar is 100 pixels wide, so the edge is at x = 30. Column 5 shows the red tile, and
    // column 50 its negative, cyan.
    meter.SetCompleted(30);
    const QImage image = Picture(meter);
    EXPECT_EQ(QColor(image.pixel(5, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(50, 10)), QColor(0, 255, 255));

    // With plain tiling the rest shows the background colour. Columns 29 and 30 are the last done
    // and the first open one, so an edge off by one pixel would fail.
    meter.SetBitmapDrawStyle(TBitmapDrawStyle::dsTile);
    const QImage tiled = Picture(meter);
    EXPECT_EQ(QColor(tiled.pixel(29, 10)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(tiled.pixel(30, 10)), QColor(Qt::white));
}
