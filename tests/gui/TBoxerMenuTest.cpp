// The box grid view's menu, gain keys and paint error report, rendered offscreen.
#include "BoxerTestBlocks.h"
#include "gui/view/TBoxer.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// "&Fit" comes before "&Time", "&Comment" and "&Grid".
constexpr int kTime = 1;
} // namespace

TEST(BoxerMenu, BuildsTheViewMenu) {
    TBoxer boxer;
    QMenu menu;
    boxer.SetMenu(&menu);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 9);
    const QStringList captions{"&Fit", "&Time",       "&Comment",    "&Grid",       "",
                               "&Real", "&Linearised", "Normalised+", "&Normalised-"};
    const QStringList shortcuts{"Ctrl+F", "", "", "", "", "F10", "F11", "", "F12"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(items[i]->text(), captions[i]) << i;
        EXPECT_EQ(items[i]->shortcut().toString(), shortcuts[i]) << i;
    }
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_TRUE(items[3]->isChecked());
    for (int i = 5; i < 9; ++i) EXPECT_FALSE(items[i]->isChecked()) << i;
}

TEST(BoxerMenu, SeparatorOnlyAfterOtherItems) {
    TBoxer boxer;
    QMenu menu;
    menu.addAction("&Other");
    boxer.SetMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 11);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_EQ(menu.actions()[2]->text(), "&Fit");
    QMenu ending;
    ending.addAction("&Other");
    ending.addSeparator();
    boxer.SetMenu(&ending);
    EXPECT_EQ(ending.actions().size(), 11);
}

TEST(BoxerMenu, F12FollowsTheLastNormalisedChoice) {
    TBoxer boxer;
    QMenu menu;
    boxer.SetMenu(&menu);
    QSignalSpy views(&boxer, &TCustomBlockPainter::ViewChange);
    const QList<QAction*> items = menu.actions();
    QAction* plus = items[kTime + 6];
    QAction* minus = items[kTime + 7];
    const auto f12 = [&]() -> QAction* {
        for (QAction* a : menu.actions())
            if (a->shortcut() == QKeySequence(Qt::Key_F12)) return a;
        return nullptr;
    };
    // Before any normalised choice F12 chooses Normalised-.
    ASSERT_EQ(f12(), minus);
    plus->trigger();
    EXPECT_EQ(boxer.View(), dvNorP);
    EXPECT_EQ(plus->text(), "Normalised+");
    EXPECT_EQ(minus->text(), "&Normalised-");
    EXPECT_TRUE(plus->isChecked());
    ASSERT_EQ(f12(), minus);
    f12()->trigger();
    EXPECT_EQ(boxer.View(), dvNorN);
    EXPECT_EQ(plus->text(), "&Normalised+");
    EXPECT_EQ(minus->text(), "Normalised-");
    EXPECT_TRUE(minus->isChecked());
    EXPECT_FALSE(plus->isChecked());
    ASSERT_EQ(f12(), plus);
    f12()->trigger();
    EXPECT_EQ(boxer.View(), dvNorP);
    items[kTime + 4]->trigger(); // "&Real"
    EXPECT_EQ(boxer.View(), dvReal);
    EXPECT_TRUE(items[kTime + 4]->isChecked());
    EXPECT_FALSE(plus->isChecked());
    ASSERT_EQ(views.count(), 4);
    EXPECT_EQ(views.at(1).at(0).value<TViewType>(), dvNorN);
    // From code: the check marks stay, and the same view is announced again.
    boxer.SetView(dvLine);
    boxer.SetView(dvLine);
    EXPECT_EQ(views.count(), 6);
    EXPECT_TRUE(items[kTime + 4]->isChecked());
    EXPECT_FALSE(items[kTime + 5]->isChecked());
}

TEST(BoxerMenu, ToggleCommandsAndSettersKeepTheCheckMarks) {
    TBoxer boxer;
    QMenu menu;
    boxer.SetMenu(&menu);
    const QList<QAction*> items = menu.actions();
    items[kTime]->trigger();
    EXPECT_FALSE(boxer.ShowTime());
    EXPECT_FALSE(items[kTime]->isChecked());
    items[kTime + 1]->trigger();
    EXPECT_FALSE(boxer.ShowComment());
    items[kTime + 2]->trigger();
    EXPECT_FALSE(boxer.ShowGrid());
    boxer.SetShowTime(true);
    EXPECT_TRUE(items[kTime]->isChecked());
    boxer.SetShowComment(true);
    EXPECT_TRUE(items[kTime + 1]->isChecked());
    // The grid's check mark is set even when the value does not change.
    items[kTime + 2]->setChecked(true);
    boxer.SetShowGrid(false);
    EXPECT_FALSE(items[kTime + 2]->isChecked());
    boxer.SetShowGrid(true);
    EXPECT_TRUE(items[kTime + 2]->isChecked());
}

TEST(BoxerKeys, KeypadKeysChangeTheGainAndSlashTheGrid) {
    TBoxer boxer;
    struct TStep {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        double Gain;
    };
    const TStep steps[] = {
        {Qt::Key_Minus, Qt::KeypadModifier, 0.5},  {Qt::Key_Minus, Qt::KeypadModifier, 0.0},
        {Qt::Key_Minus, Qt::KeypadModifier, -0.5}, {Qt::Key_Asterisk, Qt::KeypadModifier, 1.0},
        {Qt::Key_Slash, Qt::KeypadModifier, -1.0}, {Qt::Key_Plus, Qt::KeypadModifier, -0.5},
        {Qt::Key_Minus, Qt::NoModifier, -0.5}}; // the main keyboard's minus
    for (const TStep& step : steps) {
        QTest::keyClick(&boxer, step.Key, step.Modifiers);
        EXPECT_DOUBLE_EQ(boxer.Gain(), step.Gain) << step.Key;
    }
    boxer.SetIncrement(10);
    QTest::keyClick(&boxer, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(boxer.Gain(), -0.4);
    EXPECT_TRUE(boxer.ShowGrid());
    QTest::keyClick(&boxer, Qt::Key_Slash);
    EXPECT_FALSE(boxer.ShowGrid());
    EXPECT_DOUBLE_EQ(boxer.Gain(), -0.4);
    QTest::keyClick(&boxer, Qt::Key_Slash);
    EXPECT_TRUE(boxer.ShowGrid());
}

// With Ctrl the keypad's plus and minus step the gain on the scale 1, 1.5, 2, 3, 5, ...; each
// view keeps its own gain (the normalised views share one), and asterisk brings the real view
// back to the whole scale, its offset too.
TEST(BoxerKeys, CtrlStepsTheGainGeometricallyAndEachViewKeepsItsGain) {
    TBoxer boxer;
    QSignalSpy changes(&boxer, &TCustomBlockPainter::ViewStateChanged);
    const Qt::KeyboardModifiers ctrl = Qt::KeypadModifier | Qt::ControlModifier;
    struct TStep {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        double Gain;
    };
    const TStep steps[] = {{Qt::Key_Plus, ctrl, 1.5},
                           {Qt::Key_Plus, ctrl, 2},
                           {Qt::Key_Plus, Qt::KeypadModifier, 2.5},
                           {Qt::Key_Plus, ctrl, 3},
                           {Qt::Key_Plus, ctrl, 5},
                           {Qt::Key_Minus, ctrl, 3},
                           {Qt::Key_Minus, Qt::KeypadModifier, 2.5}};
    for (const TStep& step : steps) {
        QTest::keyClick(&boxer, step.Key, step.Modifiers);
        EXPECT_DOUBLE_EQ(boxer.Gain(), step.Gain) << step.Key;
    }
    EXPECT_EQ(changes.count(), 7);
    boxer.SetView(dvLine);
    EXPECT_EQ(boxer.Gain(), 1);
    QTest::keyClick(&boxer, Qt::Key_Minus, ctrl);
    EXPECT_DOUBLE_EQ(boxer.Gain(), 0.7);
    boxer.SetView(dvNorN);
    EXPECT_EQ(boxer.Gain(), 1);
    QTest::keyClick(&boxer, Qt::Key_Plus, ctrl);
    boxer.SetView(dvNorP);
    EXPECT_DOUBLE_EQ(boxer.Gain(), 1.5);
    boxer.SetView(dvReal);
    EXPECT_DOUBLE_EQ(boxer.Gain(), 2.5);
    boxer.SetOffset(-20);
    QTest::keyClick(&boxer, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(boxer.Gain(), 1);
    EXPECT_EQ(boxer.Offset(), 0);
    EXPECT_EQ(boxer.ViewState(), (TBoxView{dvReal, 1, 0, 0.7, 1.5, false}));
}

TEST(BoxerPainting, ErrorIsABlockError) {
    TBoxer boxer;
    try {
        boxer.Error();
        FAIL() << "no error";
    } catch (const EBlockError& e) {
        EXPECT_STREQ(e.what(), "Blocker Error");
    }
}

TEST(BoxerPainting, RedrawRules) {
    TBoxer boxer;
    boxer.resize(400, 300);
    TBlockList list = FlatBlocks(3);
    boxer.SetBlocks(&list);
    boxer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&boxer));
    QSignalSpy painted(&boxer, &TCustomBlockPainter::Painted);
    QApplication::processEvents();
    painted.clear();
    // Setters that only store.
    boxer.SetShowGrid(true);
    boxer.SetColorData(Qt::darkBlue);
    boxer.SetBlackWhite(false);
    boxer.SetGridVertical(3);
    QApplication::processEvents();
    EXPECT_EQ(painted.count(), 0);
    // Switching the grid off repaints everything at once.
    boxer.SetShowGrid(false);
    EXPECT_EQ(painted.count(), 1);
    // A view or gain change redraws the blocks at once, without a full repaint.
    boxer.SetView(dvLine);
    boxer.SetGain(2.0);
    EXPECT_EQ(painted.count(), 1);
    // Invalidating setters repaint from the event loop.
    boxer.SetColorField(Qt::yellow);
    EXPECT_EQ(painted.count(), 1);
    QApplication::processEvents();
    EXPECT_EQ(painted.count(), 2);
    EXPECT_EQ(boxer.grab().toImage().pixel(50, 60), qRgb(255, 255, 0));
}

TEST(BoxerPainting, PaintErrorIsReportedOnceAndTheOtherCellsAreDrawn) {
    TFrameSet frames;
    TBoxer boxer;
    boxer.resize(400, 300);
    boxer.SetShowGrid(false);
    TBlockList list = FlatBlocks(3);
    list[1] = std::make_unique<TBlock>(); // no samples: no baseline mean
    boxer.SetBlocks(&list);
    QSignalSpy errors(&boxer, &TCustomBlockPainter::PaintError);
    boxer.SetView(dvLine);
    QImage image(boxer.size(), QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i) {
        boxer.render(&image);
        QApplication::processEvents();
    }
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "Data index out of bounds");
    EXPECT_EQ(image.pixel(50, 4 + 34), kBlack);  // block 0
    EXPECT_EQ(image.pixel(150, 4 + 34), kWhite); // block 1: no curve
    EXPECT_EQ(image.pixel(250, 4 + 34), kBlack); // block 2

    // A baseline window that ends before it starts fails every block: once more, once.
    frames.Frame(0).Span = MakeFrameSpan(10, 5);
    boxer.SetFrames(&frames);
    for (int i = 0; i < 3; ++i) {
        boxer.render(&image);
        QApplication::processEvents();
    }
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(1).at(0).toString(), "Internal Block Calculations Error");
    // The view stays usable: back to the real view, every block with samples is drawn.
    boxer.SetView(dvReal);
    boxer.render(&image);
    QApplication::processEvents();
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(image.pixel(50, 4 + 34), kBlack);
    EXPECT_EQ(image.pixel(250, 4 + 34), kBlack);
}

TEST(BoxerPainting, PartialRedrawsDrawOverWhatIsShown) {
    TBoxer boxer;
    boxer.resize(400, 300);
    boxer.SetShowTime(false);
    boxer.SetShowComment(false);
    TBlockList list = FlatBlocks(1);
    boxer.SetBlocks(&list);
    boxer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&boxer));
    boxer.SetShowGrid(false); // a full repaint without the grid
    const QPoint gridPixel(4 + 19, 4 + 10);
    const QPoint oldRow(50, 4 + 34);
    const QPoint newRow(50, 4 + 17); // 1024 at gain 1
    ASSERT_EQ(boxer.Surface().pixel(gridPixel), kWhite);
    ASSERT_EQ(boxer.Surface().pixel(oldRow), kBlack);

    // The samples change behind the view's back: only a redraw of the blocks shows them.
    list[0]->SetCount(0);
    for (int i = 0; i < 501; ++i) list[0]->Add(1024);
    boxer.SetShowGrid(true); // the lines over what is there
    EXPECT_EQ(boxer.Surface().pixel(gridPixel), kGreen);
    EXPECT_EQ(boxer.Surface().pixel(oldRow), kBlack);
    EXPECT_EQ(boxer.Surface().pixel(newRow), kWhite);

    // A gain key redraws the blocks at once without the grid; its release brings the grid back.
    QTest::keyPress(&boxer, Qt::Key_Asterisk, Qt::KeypadModifier); // gain stays 1.0: nothing
    EXPECT_EQ(boxer.Surface().pixel(oldRow), kBlack);
    QTest::keyPress(&boxer, Qt::Key_Minus, Qt::KeypadModifier);
    // 34.5 - 1024 x 0.5 x 69 / 4096 = 25.875 -> row 26.
    EXPECT_EQ(boxer.Surface().pixel(50, 4 + 26), kBlack);
    EXPECT_EQ(boxer.Surface().pixel(oldRow), kWhite);
    EXPECT_EQ(boxer.Surface().pixel(gridPixel), kWhite);
    QTest::keyRelease(&boxer, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(boxer.Surface().pixel(gridPixel), kGreen);

    // A left press moves the current cell's mark at once.
    TBlockList more = FlatBlocks(3);
    boxer.SetBlocks(&more);
    QApplication::processEvents();
    QTest::mouseClick(&boxer, Qt::LeftButton, {}, QPoint(150, 30));
    EXPECT_EQ(boxer.Surface().pixel(102, 3), kLime);
    EXPECT_EQ(boxer.Surface().pixel(3, 3), kBlue);
}
