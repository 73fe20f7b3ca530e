// Sweep windows opened from the main window: a double click on a pane, Enter and View > Sweep, the
// windows following the grid's view and current block, and their size kept in the settings file.
#include "gui/sweep/TSweepView.h"
#include "gui/sweep/TSweepWindow.h"

#include "core/settings/TSettings.h"
#include "support/MainFormTest.h"
#include "support/SweepWindows.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gmock/gmock.h>

namespace {

QStringList Titles() {
    QStringList titles;
    for (const TSweepWindow* w : SweepWindows()) titles << w->windowTitle();
    titles.sort();
    return titles;
}

// A press or double click of button on the drawing area of the grid's cell (column, row).
void Click(TMainForm& form, QEvent::Type type, int column, int row,
           Qt::MouseButton button = Qt::LeftButton) {
    TBoxer& grid = *form.Boxes();
    const TGridPoint o = grid.CellOrigin({column, row});
    const QPointF at(o.X + 10, o.Y + 10);
    QMouseEvent event(type, at, grid.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&grid, &event);
}

} // namespace

TEST_F(MainFormTest, ADoubleClickOnAPaneEnterOrViewSweepOpensASweepWindow) {
    auto form = Make({Q(Recording("g.dat", 3))});
    QAction* sweep = form->MenuItem("MMViewSweep");
    ASSERT_NE(sweep, nullptr);
    // First in the View menu, before the grid's own commands.
    QStringList view;
    for (const QAction* a : form->MMView()->actions()) view << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(view.join(' '),
              "&Sweep - &Fit &Time &Comment &Grid - &Real &Linearised Normalised+ &Normalised-");

    Click(*form, QEvent::MouseButtonDblClick, 1, 0);
    EXPECT_EQ(Titles(), QStringList{"Sweep 2 - G.DAT"});
    // A double click on a cell without a block, with the right button, or between two panes
    // opens nothing.
    Click(*form, QEvent::MouseButtonDblClick, 3, 0);
    Click(*form, QEvent::MouseButtonDblClick, 0, 0, Qt::RightButton);
    const TGridPoint o = form->Boxes()->CellOrigin({1, 0});
    const QPointF gap(o.X - 2, o.Y + 10);
    QMouseEvent between(QEvent::MouseButtonDblClick, gap, form->Boxes()->mapToGlobal(gap),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Boxes(), &between);
    EXPECT_EQ(SweepWindows().size(), 1u);

    // Enter on the current cell's block; View > Sweep the same; one more window each time.
    Click(*form, QEvent::MouseButtonPress, 2, 0, Qt::RightButton);
    QTest::keyClick(form->Boxes(), Qt::Key_Return);
    form->AppIdle();
    ASSERT_TRUE(sweep->isEnabled());
    sweep->trigger();
    EXPECT_EQ(Titles(), (QStringList{"Sweep 2 - G.DAT", "Sweep 3 - G.DAT", "Sweep 3 - G.DAT"}));
    EXPECT_EQ(SweepWindows().front()->property("helpContext").toInt(), hcSweep);
    // The current cell past the blocks: nothing to open.
    Click(*form, QEvent::MouseButtonPress, 3, 0, Qt::RightButton);
    form->AppIdle();
    EXPECT_FALSE(sweep->isEnabled());
    QTest::keyClick(form->Boxes(), Qt::Key_Enter);
    EXPECT_EQ(SweepWindows().size(), 3u);
}

TEST_F(MainFormTest, SweepWindowsFollowTheGridsViewAndWhenAskedItsCurrentBlock) {
    auto form = Make({Q(Recording("g.dat", 3))});
    Click(*form, QEvent::MouseButtonDblClick, 0, 0);
    ASSERT_EQ(SweepWindows().size(), 1u);
    TSweepWindow* w = SweepWindows().front();
    form->Boxes()->SetView(dvLine);
    EXPECT_EQ(w->View(), dvLine);

    // Not following: the grid's current cell is the grid's own.
    Click(*form, QEvent::MouseButtonPress, 1, 0, Qt::RightButton);
    EXPECT_EQ(w->windowTitle(), "Sweep 1 - G.DAT");
    // Following: at once the current cell's block, then each cell pressed.
    QTest::keyClick(w->SweepView(), Qt::Key_F);
    EXPECT_EQ(w->windowTitle(), "Sweep 2 - G.DAT");
    Click(*form, QEvent::MouseButtonPress, 2, 0, Qt::RightButton);
    EXPECT_EQ(w->windowTitle(), "Sweep 3 - G.DAT");
    // Another box: the block of the current cell there.
    m_Ask.FileAnswers = {Q(Recording("h.dat", 4))};
    form->Run(TCommand::FileAppend);
    form->Session().Boxes().SetItemIndex(2);
    EXPECT_EQ(w->windowTitle(), "Sweep 3 - H.DAT");
    Click(*form, QEvent::MouseButtonPress, 3, 0, Qt::RightButton);
    EXPECT_EQ(w->windowTitle(), "Sweep 4 - H.DAT");
}

TEST_F(MainFormTest, SweepWindowsCloseWithTheMainWindowAndKeepTheirSize) {
    {
        auto form = Make({Q(Recording("g.dat", 2))});
        form->Settings().SavePlacePlot = true;
        Click(*form, QEvent::MouseButtonDblClick, 0, 0);
        ASSERT_EQ(SweepWindows().size(), 1u);
        TSweepWindow* w = SweepWindows().front();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->resize(610, 390);
        QCoreApplication::processEvents();
        form->close();
        EXPECT_TRUE(SweepWindows().empty());
    }
    EXPECT_THAT(ReadWindowPlacement(Files().SettingsFile, kKeySweep),
                ::testing::HasSubstr(",610,390,"));
    auto form = Make({Q(Recording("g.dat", 2))});
    Click(*form, QEvent::MouseButtonDblClick, 1, 0);
    ASSERT_EQ(SweepWindows().size(), 1u);
    EXPECT_EQ(SweepWindows().front()->size(), QSize(610, 390));
}

// A real double click, under X (the SweepWindowUnderX test of tests/e2e): each press on the grid
// begins a drag of the block, which the release ends; the window system's double click comes
// after the second.
TEST_F(MainFormTest, ARealDoubleClickOnAPaneOpensASweepWindow) {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no drag and drop here";
    auto form = Make({Q(Recording("g.dat", 3))});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWindow* window = form->windowHandle();
    const TGridPoint o = form->Boxes()->CellOrigin({1, 0});
    const QPoint cell = form->Boxes()->mapTo(form.get(), QPoint(o.X + 10, o.Y + 10));
    // Each release comes while its press's drag runs; the test's clock is set back so that the
    // two clicks stay one double click (a release of the test's own moves it past one).
    const auto release = [&] {
        QTest::mouseRelease(window, Qt::LeftButton, {}, cell);
        QTest::lastMouseTimestamp -= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    };
    QTimer::singleShot(50, form.get(), [&] {
        release();
        QTimer::singleShot(50, form.get(), release);
    });
    QTest::mousePress(window, Qt::LeftButton, {}, cell);
    QTest::mousePress(window, Qt::LeftButton, {}, cell);
    for (int i = 0; i < 50 && SweepWindows().empty(); ++i) QTest::qWait(20);
    EXPECT_EQ(Titles(), QStringList{"Sweep 2 - G.DAT"});
    // Nothing was moved: the drags ended where they began.
    EXPECT_EQ(form->CurrentList()->size(), 3u);
}
