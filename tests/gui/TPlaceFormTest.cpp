// Placed windows: placement texts applied to a window and produced back, maximized windows and
// the centring flag, Ctrl+Tab.
#include "gui/base/TPlaceForm.h"
#include "gui/export/TPlot.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The tests below place windows from a text, let them be shown, moved or maximized, and compare
// the text SavePlacement gives back; the last two follow the order in which Ctrl+Tab activates
// them. This helper waits until a window is exposed and then handles pending events, so that
// position and size are settled before they are read.
void ShowAndWait(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
}
} // namespace

// The text is left, top, width and height, each closed by a comma, then an optional flag; without
// a flag it ends in the comma.
TEST(TPlaceForm, TextAppliedAndProducedBack) {
    TPlaceForm form;
    LoadPlacement("120,80,600,450,", &form);
    ShowAndWait(form);
    EXPECT_EQ(form.pos(), QPoint(120, 80));
    EXPECT_EQ(form.size(), QSize(600, 450));
    EXPECT_EQ(SavePlacement(form), "120,80,600,450,");

    form.move(130, 90);
    form.resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(SavePlacement(form), "130,90,500,400,");
}

TEST(TPlaceForm, DefaultsForAnEmptyText) {
    TPlaceForm form;
    LoadPlacement("", &form);
    ShowAndWait(form);
    EXPECT_EQ(SavePlacement(form), "50,50,410,320,");
}

// The saved numbers are those of the normal window, so a maximized one can be restored to them
// later.
TEST(TPlaceForm, MaximizedKeepsTheNormalPlacement) {
    TPlaceForm form;
    LoadPlacement("120,80,600,450,m", &form);
    ShowAndWait(form);
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(SavePlacement(form), "120,80,600,450,m");
    form.showNormal();
    QTRY_VERIFY(!form.isMaximized());
    QTRY_COMPARE(form.size(), QSize(600, 450));
    EXPECT_EQ(form.pos(), QPoint(120, 80));
    EXPECT_EQ(SavePlacement(form), "120,80,600,450,");

    // Maximized later, then saved: the size and position before, followed by "m".
    form.showMaximized();
    QTRY_VERIFY(form.isMaximized());
    QApplication::processEvents();
    // The real size differs now, so the saved 600 and 450 cannot have been read from the current
    // geometry.
    EXPECT_NE(form.size(), QSize(600, 450));
    EXPECT_EQ(SavePlacement(form), "120,80,600,450,m");
}

TEST(TPlaceForm, CentredFlagIsReadButNotWritten) {
    TPlaceForm form;
    LoadPlacement("1,1,550,400,p", &form);
    ShowAndWait(form);
    const QRect area = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    // The frame with its borders is centred, not the client area, and the 1,1 in the text is
    // ignored. Integer halving can shift a centre by one pixel.
    EXPECT_NEAR(frame.center().x(), area.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), area.center().y(), 1);
    EXPECT_EQ(form.size(), QSize(550, 400));
    const QString saved = SavePlacement(form);
    EXPECT_FALSE(saved.contains('p'));
    // Left and top depend on the screen, so only the size part is compared.
    EXPECT_TRUE(saved.endsWith(",550,400,"));
}

TEST(TPlaceForm, AnyWindowTakesAPlacement) {
    QWidget plain;
    // Each unusable field falls back alone: "a" to 50 and the empty width to 410. In the second
    // text, 30 lacks its closing comma and does not count.
    LoadPlacement("a,20,,300,", &plain);
    EXPECT_EQ(plain.pos(), QPoint(50, 20));
    EXPECT_EQ(plain.size(), QSize(410, 300));
    LoadPlacement("10,20,30", &plain);
    EXPECT_EQ(plain.pos(), QPoint(10, 20));
    EXPECT_EQ(plain.size(), QSize(410, 320));
}

// Forms() lists the latest active window first, and Ctrl+Tab activates the last entry. From third,
// second, first it picks first, giving first, third, second, so the next press picks second.
TEST(TPlaceForm, CtrlTabBringsTheLeastRecentlyActiveFormToTheFront) {
    TPlaceForm first, second, third;
    for (TPlaceForm* f : {&first, &second, &third}) {
        ShowAndWait(*f);
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    }
    ASSERT_EQ(TPlaceForm::Forms(), (QList<QWidget*>{&third, &second, &first}));
    QTest::keyClick(&third, Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(first.isActiveWindow());
    EXPECT_EQ(TPlaceForm::Forms().front(), &first);
    QTest::keyClick(&first, Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(second.isActiveWindow());
}

// A plot window joins the same list, so with two windows Ctrl+Tab goes back and forth between
// them.
TEST(TPlaceForm, CtrlTabTakesPlotWindowsInTurn) {
    TPlaceForm main;
    TPlot plot;
    for (QWidget* w : std::initializer_list<QWidget*>{&main, &plot}) {
        ShowAndWait(*w);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    ASSERT_EQ(TPlaceForm::Forms(), (QList<QWidget*>{&plot, &main}));
    QTest::keyClick(&plot, Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(main.isActiveWindow());
    QTest::keyClick(&main, Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(plot.isActiveWindow());
}
