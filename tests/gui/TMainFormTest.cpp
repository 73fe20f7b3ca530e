// The main window at start: its defaults, menus, status panels, mouse readout and help topics.
#include "app/TMainForm.h"

#include "core/frames/TFrameSet.h"
#include "gui/base/THelpWindow.h"
#include "gui/controls/TMultiOpenDialog.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "support/MainFormTest.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

// Make() without arguments opens the window with no recording, so these values are the ones a user
// meets on an empty start. The title is the full path of a file that need not exist yet. The
// status panel repeats it in capitals, which is why the expected text goes through toUpper().
TEST_F(MainFormTest, StartsWithTheDefaults) {
    auto form = Make();
    const QString dir = Q(m_Dir.Path());
    EXPECT_EQ(form->TitleName(), dir + "/untitled.mvl");
    EXPECT_EQ(form->SPStatus()->text(), (dir + "/untitled.mvl").toUpper());
    // One idle pass runs before the count, view and mouse panels are read, so that they are
    // compared in their settled state.
    form->AppIdle();
    EXPECT_EQ(form->SPKolvo()->text(), "0 : 0");
    EXPECT_EQ(form->SPView()->text(), "R");
    EXPECT_EQ(form->SPMouse()->text(), "-");
    EXPECT_EQ(form->Boxes()->Columns(), 4);
    EXPECT_EQ(form->Boxes()->Rows(), 4);
    // Trash is there from the start and is the box on show, at index 0. Boxes made later follow
    // it, so the first recording opened gets index 1.
    EXPECT_EQ(BoxNames(*form), QStringList{"Trash"});
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 0);
    EXPECT_EQ(form->DlgFrames()->Frames().Count(), 5);
    // The Help buttons (and F1) of the frames editor and of the multi-file open window.
    EXPECT_EQ(form->DlgFrames()->HelpContext(), 9);
    EXPECT_EQ(form->DlgOpenMultiplay()->HelpContext, 7);
    // The scripted questions record whatever the form asks. An empty list proves that starting up
    // brings no prompt.
    EXPECT_TRUE(m_Ask.Asked.empty());
}

// A sample of items is checked against a table, then the order and visibility of whole menus. The
// two parts catch different slips: a wrong tag or shortcut does not show in the layout strings,
// and a moved item does not show in the table.
TEST_F(MainFormTest, MenuItemsCarryTheirCaptionsTagsAndShortcuts) {
    auto form = Make();
    struct Row {
        const char* name;
        const char* caption;
        int tag;
        const char* shortcut;
    };
    // Tags repeat across menus: 4 belongs to both MMFileAppend and MMExportFFile, and 99 to both
    // MMFileExit and MMHelpAbout. A tag therefore names a command only together with its menu.
    const Row rows[] = {{"MMFileOpen", "&Open...", 2, "Ctrl+O"},
                        {"MMFileAppend", "&Append...", 4, "Ctrl+D"},
                        {"MMFileExit", "E&xit", 99, ""},
                        {"MMEditDelete", "&Delete", 5, "Del"},
                        {"MMEditSelectAll", "Select &All", 1, "A"},
                        {"MMExportFFile", "Fr&ames - > File", 4, "F3"},
                        {"MMExportTCsv", "Fi&ts -> CSV...", 3, ""},
                        {"MMExportBPlot", "&Overlay Blocks", 1, "F9"},
                        {"MMWindowTile", "&Tile", 1, "Shift+F4"},
                        {"MMWindowCloseAll", "Close &All", 3, "Ctrl+F4"},
                        {"MMToolsOptions", "&Options", 9, "F2"},
                        {"MMHelpAbout", "&About...", 99, ""}};
    for (const auto& r : rows) {
        QAction* item = form->MenuItem(r.name);
        // A missing item has to stop the test here, because the next lines dereference the
        // pointer. The other checks let the loop go on, and r.name tells which row failed.
        ASSERT_NE(item, nullptr) << r.name;
        EXPECT_EQ(item->text(), r.caption) << r.name;
        EXPECT_EQ(item->data().toInt(), r.tag) << r.name;
        // An empty string makes an empty key sequence, so a row with "" demands that the item has
        // no shortcut at all.
        EXPECT_EQ(item->shortcut(), QKeySequence(r.shortcut)) << r.name;
    }
    // The save item exists and can be found by name but stays hidden. That is why the layout of
    // the File menu below has no entry for it.
    EXPECT_FALSE(form->MenuItem("MMFileSave")->isVisible());
    QStringList tops;
    for (QAction* a : form->MM()->actions()) tops << a->text();
    EXPECT_EQ(tops, (QStringList{"&File", "&Edit", "&Blocks", "&View", "E&xport", "Eve&nts",
                                 "&Tools", "&Help"}));

    // The visible items of each menu in order, "-" for a separator, "Sub>" for a submenu.
    const auto layout = [](const QMenu* menu) {
        // Hidden actions are skipped before anything else is looked at, so a hidden separator
        // leaves no "-" either. The parts are joined by blanks, and a caption may hold blanks
        // itself: "Open &Multiplay" is one item, not two.
        QStringList items;
        for (const QAction* a : menu->actions()) {
            if (!a->isVisible()) continue;
            if (a->isSeparator())
                items << "-";
            else if (a->menu())
                items << a->text() + ">";
            else
                items << a->text();
        }
        return items.join(' ');
    };
    // findChild searches the whole tree below the menu bar, so a nested menu such as MMToolsPlots
    // is found by the same call. An unknown name gives null, which layout would dereference.
    const auto menu = [&](const char* name) { return form->MM()->findChild<QMenu*>(name); };
    EXPECT_EQ(layout(menu("MMFile")),
              "&New> &Open... Open &Multiplay &Close> &Append... Recent &Files> - E&xit");
    EXPECT_EQ(layout(menu("MMEdit")),
              "Cu&t &Copy &Paste Paste &Special... &Delete - Select &All &Invert Selection");
    EXPECT_EQ(layout(menu("MMBlocks")), "&Average Average with &SD - Subtract &Baseline - Set "
                                        "&Reference Subtract R&eference");
    EXPECT_EQ(layout(menu("MMExport")),
              "&Overlay Blocks Fra&mes -> Plot - &Blocks -> File Fr&ames - > File - Blocks -> "
              "&CSV... Frames -> CS&V... Fi&ts -> CSV... - &Set Frames");
    EXPECT_EQ(layout(menu("MMEvents")), "&Detect E&xtract - Events -> &CSV... - C&lear");
    EXPECT_EQ(layout(menu("MMTools")), "&Blocks Count Rename Bo&x - &Plots> &Options");
    EXPECT_EQ(layout(menu("MMToolsPlots")), "&Tile &Cascade Close &All");
    EXPECT_EQ(layout(menu("MMHelp")), "&Contents &Search for Help On... - &About...");
    EXPECT_EQ(layout(form->SBPopup()), "&Close Box &Rename Box");
}

// The form's clock is moved on instead of waiting. The first idle pass must leave the fresh
// message in place. After the shift the next pass brings back the title.
TEST_F(MainFormTest, TransientMessagesGiveWayToTheTitleAfterFiveSeconds) {
    auto form = Make();
    form->ShowStatus(false, "3 frames from 12 blocks exported in sweep0-f.dat file");
    EXPECT_EQ(form->SPStatus()->text(), "3 FRAMES FROM 12 BLOCKS EXPORTED IN SWEEP0-F.DAT FILE");
    form->AppIdle();
    EXPECT_THAT(form->SPStatus()->text().toStdString(), HasSubstr("EXPORTED"));
    // 5001 ms is just past the five seconds, so the test does not depend on what happens at
    // exactly 5000.
    form->SetClockOffset(5001);
    form->AppIdle();
    EXPECT_EQ(form->SPStatus()->text(), form->TitleName().toUpper());
    // An empty message reads "untitled", as an empty title does.
    form->ShowStatus(false, "");
    EXPECT_EQ(form->SPStatus()->text(), "UNTITLED");
}

TEST_F(MainFormTest, MouseReadout) {
    auto form = Make({Q(Recording("m.dat", 2))});
    form->show();
    // Cells get their size from the shown window, hence show() before this line. With a width of
    // 0, half of it would be the left edge and the time below would be wrong for no visible
    // reason.
    const TGridPoint cell = form->Boxes()->CellSize();
    ASSERT_GT(cell.X, 0);
    // Half the cell's width reads 50.00 ms, so the full width stands for 100 ms. The same point
    // serves the next check, where the view changes and the mouse does not move.
    MoveMouse(*form, 0, cell.X / 2, 0);
    EXPECT_EQ(form->SPMouse()->text(), "50.00 ms : 5.00 mV"); // Scale 10, the top edge is +1/2
    // The normalised views read a ratio, without a unit; the readout follows the view at once.
    form->Boxes()->SetView(dvNorP);
    EXPECT_EQ(form->SPMouse()->text(), "50.00 ms : 1.11");
    // The left edge is time 0. The value stays at 1.11 because the height has not changed.
    MoveMouse(*form, 0, 0, 0);
    EXPECT_EQ(form->SPMouse()->text(), "0.00 ms : 1.11");
    EXPECT_EQ(form->SPView()->text(), "N+");
    form->Boxes()->SetView(dvNorN);
    EXPECT_EQ(form->SPMouse()->text(), "0.00 ms : 1.11");
    // Back in a view with real values the unit returns, again without a mouse move.
    form->Boxes()->SetView(dvLine);
    EXPECT_EQ(form->SPMouse()->text(), "0.00 ms : 5.00 mV");
    // Neither index 5 nor a negative x yields a reading, and the panel falls back to the dash it
    // shows at start instead of keeping the last numbers.
    MoveMouse(*form, 5, 1, 1);
    EXPECT_EQ(form->SPMouse()->text(), "-");
    MoveMouse(*form, 0, -1, 4);
    EXPECT_EQ(form->SPMouse()->text(), "-");
}

// The gain panel shows the gain of the view on show of the box on show; each box keeps its own.
TEST_F(MainFormTest, TheStatusBarShowsTheGainOfTheBoxOnShow) {
    auto form = Make({Q(Recording("m.dat", 2))});
    ASSERT_EQ(form->findChild<QLabel*>("SPGain"), form->SPGain());
    EXPECT_EQ(form->SPGain()->text(), "x1"); // an Oskan box at gain 1
    QTest::keyClick(form->Boxes(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(form->SPGain()->text(), "x1.5");
    // With Ctrl the key takes another kind of step. The plain key added 0.5, and three such steps
    // down from 2 would end at 0.5, but the three Ctrl steps further down end at 0.7.
    QTest::keyClick(form->Boxes(), Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(form->SPGain()->text(), "x2");
    // The gain was raised to 2 in the view shown before. This view still has its own 1.
    form->Boxes()->SetView(dvLine);
    EXPECT_EQ(form->SPGain()->text(), "x1");
    // The earlier view is restored before the new box is made, so that the "x1" which follows
    // comes from the new box and not from the change of view.
    form->Boxes()->SetView(dvReal);
    form->Run(TCommand::FileNewBox);
    EXPECT_EQ(form->SPGain()->text(), "x1");
    // Index 1 is the box of the recording, after Trash at 0. Its gain of 2 has outlived the time
    // the new box was on show.
    form->SBPanel()->SetItemIndex(1);
    EXPECT_EQ(form->SPGain()->text(), "x2");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(form->Boxes(), Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(form->SPGain()->text(), "x0.7");
    // Steps of 10 % through 0 leave a rounding that reads as 0.
    form->Boxes()->SetGain(1.0);
    // Taking 0.1 from 1.0 ten times in double arithmetic leaves about 1.4e-16, not 0. The panel
    // must not print that remainder.
    form->Boxes()->SetIncrement(10);
    for (int i = 0; i < 10; ++i) QTest::keyClick(form->Boxes(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(form->SPGain()->text(), "x0");
    // The gain does not stop at zero: one more step gives a negative gain, shown with its sign.
    QTest::keyClick(form->Boxes(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(form->SPGain()->text(), "x-0.1");
}

// The recording lasts 5000 ms so that the middle of the cell reads 2500. Four digits before the
// separator are needed, since with a shorter time a grouping mark such as "2,500.00" could never
// appear.
TEST_F(MainFormTest, MouseReadoutUsesTheLocalesDecimalSeparatorAndNoGrouping) {
    TOskanRecord record;
    record.Duration2 = 10000; // 5000 ms
    WriteRecords(m_Dir / "long.dat", {record});
    auto form = Make({Q(m_Dir / "long.dat")});
    form->show();
    const TGridPoint cell = form->Boxes()->CellSize();
    ASSERT_GT(cell.X, 0);
    // The default locale belongs to the whole process. The destructor puts back the C locale on
    // every way out of the test, so later tests do not read numbers with a German comma.
    struct TLocaleScope {
        ~TLocaleScope() { QLocale::setDefault(QLocale::c()); }
    } scope;
    const std::pair<QLocale, const char*> cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "2500.00 ms : 5.00 mV"},
        {QLocale(QLocale::German, QLocale::Germany), "2500,00 ms : 5,00 mV"},
    };
    for (const auto& [locale, expected] : cases) {
        // The locale changes while the window is already open. The readout has to use the default
        // in force when the mouse moves, not one stored when the form was built.
        QLocale::setDefault(locale);
        MoveMouse(*form, 0, cell.X / 2, 0);
        EXPECT_EQ(form->SPMouse()->text().toStdString(), expected) << locale.name().toStdString();
    }
}

TEST_F(MainFormTest, F1OverAnOpenMenuShowsTheTopicOfTheItemOrOfTheMenu) {
    auto form = Make();
    struct Case {
        const char* menu;
        const char* item; // the item under the mouse, or none
        int topic;
    };
    // A null item asks for the topic of the menu itself. Items may differ from one another: the
    // two rows for MMHelp expect topics 8 and 1.
    const Case cases[] = {{"MMFile", nullptr, 2},       {"MMEdit", "MMEditCopy", 3},
                          {"MMView", nullptr, 4},       {"MMExport", "MMExportFFile", 5},
                          {"MMTools", nullptr, 6},      {"MMToolsPlots", "MMWindowTile", 7},
                          {"MMHelp", "MMHelpAbout", 8}, {"MMHelp", "MMHelpContents", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        auto* menu = form->MM()->findChild<QMenu*>(c.menu);
        ASSERT_NE(menu, nullptr);
        // Setting the active action stands in for the mouse resting on an item, and null clears
        // it. The key event then goes straight to the menu, and sendEvent returns after it is
        // handled, so the result can be read at once.
        menu->setActiveAction(c.item ? form->MenuItem(c.item) : nullptr);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(menu, &f1);
        EXPECT_EQ(HelpWindow().CurrentUrl(), THelpWindow::TopicUrl(c.topic));
        // Going back to the contents keeps the topic of one case from still being on show in the
        // next, where a key press without effect could then go unnoticed.
        HelpWindow().ShowContents();
    }
    // The help window is shared between callers, so it is closed here and not left open for the
    // tests that follow.
    HelpWindow().close();
}
