// Windows brought onto the screen at a usable size: the arithmetic, placement texts of any
// window, plot windows and the help window on the offscreen screen.
#include "gui/base/ScreenFit.h"
#include "gui/base/THelpWindow.h"
#include "gui/base/TPlaceForm.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QSize kFallback(410, 320);

QRect Area() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}
} // namespace

TEST(ScreenFit, FramesAreMovedInAndSizedToWhatCanBeUsed) {
    const QMargins m(1, 20, 1, 1); // a frame: 1-pixel borders and a title bar of 20
    const QRect screen(0, 0, 1024, 768);
    const struct {
        const char* Name;
        QRect Frame;
        QRect Area;
        QRect Expected;
    } cases[] = {
        {"inside: unchanged", {100, 100, 552, 421}, screen, {100, 100, 552, 421}},
        {"on the edges: unchanged", {0, 0, 1024, 768}, screen, {0, 0, 1024, 768}},
        {"off right and bottom", {5000, 5000, 552, 421}, screen, {472, 347, 552, 421}},
        {"partly off right", {900, 100, 552, 421}, screen, {472, 100, 552, 421}},
        {"off left and top", {-3000, -200, 552, 421}, screen, {0, 0, 552, 421}},
        {"larger than the screen", {10, 10, 3000, 2000}, screen, {0, 0, 1024, 768}},
        {"width and height 0", {10, 10, 2, 21}, screen, {10, 10, 412, 341}},
        {"only the height 0", {10, 10, 602, 21}, screen, {10, 10, 602, 341}},
        {"just usable", {10, 10, 202, 171}, screen, {10, 10, 202, 171}},
        // A panel at the top and a second screen to the right.
        {"below a panel", {50, 0, 552, 421}, {0, 30, 1024, 738}, {50, 30, 552, 421}},
        {"on a second screen", {1900, 700, 552, 421}, {1024, 0, 1280, 1024}, {1752, 603, 552, 421}},
        // The main window's default place at scale factor 2 on 1024 x 768: 512 x 384 pixels.
        {"550 x 400 on 512 x 384", {-18, -8, 552, 421}, {0, 0, 512, 384}, {0, 0, 512, 384}},
        // A screen smaller than the fallback: as much of it as there is.
        {"tiny screen", {0, 0, 2, 21}, {0, 0, 300, 200}, {0, 0, 300, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FittedFrame(c.Frame, m, c.Area, kFallback), c.Expected) << c.Name;

    EXPECT_EQ(FittedClientSize({820, 600}, {0, 0, 512, 384}, kFallback), QSize(512 - 16, 384 - 40));
    EXPECT_EQ(FittedClientSize({0, 300}, screen, kFallback), QSize(410, 300));
}

TEST(ScreenFit, PlacementTextsBringAnyWindowOntoTheScreen) {
    const QRect area = Area();
    for (const char* text : {"5000,5000,550,400,", "-5000,-5000,550,400,", "1,1,0,0,",
                             "1,1,30000,30000,", "20000,100,0,300,p"}) {
        TPlaceForm form;
        LoadPlacement(text, &form);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(form.frameGeometry())) << text;
        EXPECT_GE(form.width(), kUsableWidth) << text;
        EXPECT_GE(form.height(), kUsableHeight) << text;
        // What is saved is where the window is: the next start finds it on the screen.
        const QString saved = SavePlacement(form);
        TPlaceForm again;
        LoadPlacement(saved, &again);
        EXPECT_EQ(again.pos(), form.pos()) << text;
        EXPECT_EQ(again.size(), form.size()) << text;
    }
    // A width or height of 0 becomes the default's; a window that fits stays as it was.
    QWidget plain;
    LoadPlacement("10,20,0,250,", &plain);
    EXPECT_EQ(plain.geometry(), QRect(10, 20, 410, 250));
}

TEST(ScreenFit, PlotWindowsAndTheHelpWindowOpenInsideTheScreen) {
    const QRect area = Area();
    TPlot plot;
    plot.ApplyPlacementText("1,1,0,0,");
    EXPECT_EQ(plot.size(), kFallback);
    plot.ApplyPlacementText("1,1,9000,9000,");
    EXPECT_EQ(plot.size(), area.size().shrunkBy(kFrameReserve));

    // The help window (820 pixels wide) is wider than the offscreen screen (800), and left off it.
    ASSERT_LT(area.width(), 820 + kFrameReserve.left() + kFrameReserve.right());
    HelpWindow().move(5000, 5000);
    ShowHelpContents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&HelpWindow()));
    EXPECT_TRUE(area.contains(HelpWindow().frameGeometry()))
        << HelpWindow().frameGeometry().x() << "," << HelpWindow().frameGeometry().y();
    HelpWindow().close();
}

TEST(ScreenFit, NewWindowsCascadeInsideTheArea) {
    // A screen of 1600 x 1000 with a panel of 30 pixels at the top.
    const QRect area(0, 30, 1600, 970);
    const QSize reserve(kFrameReserve.left() + kFrameReserve.right(),
                        kFrameReserve.top() + kFrameReserve.bottom());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CascadeFrame(kFallback, area, i, kFallback),
                  QRect(QPoint(24 * i, 30 + 24 * i), kFallback + reserve))
            << i;
    // After ten places the cascade starts again at the corner.
    EXPECT_EQ(CascadeFrame(kFallback, area, 10, kFallback).topLeft(), area.topLeft());
    // A window as large as the screen fills the area, wherever its place would be.
    for (int i : {0, 4}) EXPECT_EQ(CascadeFrame({3000, 3000}, area, i, kFallback), area) << i;
    // One that fits at the corner but not at its place moves in as far as it must.
    const QRect moved = CascadeFrame({1500, 900}, area, 5, kFallback);
    EXPECT_TRUE(area.contains(moved));
    EXPECT_EQ(moved.bottom(), area.bottom());
}

TEST(ScreenFit, PlotWindowsOpenAtPlacesOfTheirOwnAllInsideTheScreen) {
    const QRect area = Area();
    TPlotData x, y;
    for (double v : {0.0, 1.0}) {
        x.Add(v);
        y.Add(v);
    }
    // Windows of the default size each at their own place, and windows as large as the screen
    // (a placement saved from a large window), never reaching off it.
    for (const QString& saved : {QString(), QString("0,0,9000,9000,")}) {
        SCOPED_TRACE(saved.toStdString());
        TPlot::SetPlacementHooks({[saved] { return saved; }, {}});
        std::vector<TPlot*> plots;
        for (int i = 0; i < 3; ++i) {
            plots.push_back(ShowPlot("plot", {x, y}));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(plots.back()));
        }
        QTest::qWait(450); // after the windows are fitted again once framed
        std::vector<QPoint> corners;
        for (const TPlot* plot : plots) {
            const QRect frame = plot->frameGeometry();
            EXPECT_TRUE(area.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            corners.push_back(frame.topLeft());
        }
        if (saved.isEmpty()) {
            EXPECT_NE(corners[0], corners[1]);
            EXPECT_NE(corners[1], corners[2]);
        }
        TPlotWindows::Instance().CloseAll();
    }
    TPlot::SetPlacementHooks({});
}
