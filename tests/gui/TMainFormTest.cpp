// The main window driven through its handlers and the question interface: start, boxes, titles,
// file commands, drops, the status panels, and the settings written at exit.
#include "app/TMainForm.h"

#include "app/TParamsForm.h"
#include "core/frames/TFrameSet.h"
#include "core/settings/TSettings.h"
#include "core/view/BlocksMime.h"
#include "gui/base/THelpWindow.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"
#include "support/TestFiles.h"

#include "gui/controls/TMFODlgForm.h"
#include "gui/controls/TMultiOpenDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

class MainFormTest : public ::testing::Test {
protected:
    TProgramFiles Files() const {
        return {m_Dir / "tervako.ini", m_Dir / "tervako.frs", m_Dir.Path().string() + "/"};
    }
    std::unique_ptr<TMainForm> Make(const QStringList& arguments = {}) {
        auto form = std::make_unique<TMainForm>(Files(), arguments);
        form->resize(800, 600);
        return form;
    }
    std::filesystem::path Recording(const std::string& name, int blocks,
                                    const std::string& extra = "") {
        std::vector<TOskanRecord> records(static_cast<std::size_t>(blocks));
        for (int i = 0; i < blocks; ++i)
            records[static_cast<std::size_t>(i)].Comment = "b" + std::to_string(i);
        WriteRecords(m_Dir / name, records, extra);
        return m_Dir / name;
    }
    QStringList BoxNames(TMainForm& form) const {
        QStringList names;
        for (int i = 0; i < form.SBPanel->Count(); ++i) names << form.SBPanel->Button(i)->text();
        return names;
    }

    TTempDir m_Dir;
    TScriptedQuestions m_Ask;
    TQuestionsScope m_Scope{&m_Ask};
};

} // namespace

TEST_F(MainFormTest, StartsWithTheDefaults) {
    auto form = Make();
    const QString dir = Q(m_Dir.Path());
    EXPECT_EQ(form->TitleName(), dir + "/untitled.mvl");
    EXPECT_EQ(form->SPStatus->text(), (dir + "/untitled.mvl").toUpper());
    form->AppIdle();
    EXPECT_EQ(form->SPKolvo->text(), "0 : 0");
    EXPECT_EQ(form->SPView->text(), "R");
    EXPECT_EQ(form->SPMouse->text(), "-");
    EXPECT_EQ(form->Boxes->Columns(), 4);
    EXPECT_EQ(form->Boxes->Rows(), 4);
    EXPECT_EQ(BoxNames(*form), QStringList{"Trash"});
    EXPECT_EQ(form->SBPanel->ItemIndex(), 0);
    EXPECT_EQ(form->DlgFrames->Frames().Count(), 5);
    // The Help buttons (and F1) of the frames editor and of the multi-file open window.
    EXPECT_EQ(form->DlgFrames->HelpContext(), 9);
    EXPECT_EQ(form->DlgOpenMultiplay->HelpContext, 7);
    EXPECT_TRUE(m_Ask.Asked.empty());
}

TEST_F(MainFormTest, MenuItemsCarryTheirCaptionsTagsAndShortcuts) {
    auto form = Make();
    struct Row {
        const char* name;
        const char* caption;
        int tag;
        const char* shortcut;
    };
    const Row rows[] = {{"MMFileOpen", "&Open...", 2, "Ctrl+O"},
                        {"MMFileAppend", "&Append...", 4, "Ctrl+D"},
                        {"MMFileExit", "E&xit", 99, ""},
                        {"MMEditDelete", "&Delete", 5, "Del"},
                        {"MMEditSelectAll", "Select &All", 1, "A"},
                        {"MMExportFFile", "Fr&ames - > File", 4, "F3"},
                        {"MMExportBPlot", "&Overlay Blocks", 1, "F9"},
                        {"MMWindowTile", "&Tile", 1, "Shift+F4"},
                        {"MMWindowCloseAll", "Close &All", 3, "Ctrl+F4"},
                        {"MMToolsOptions", "&Options", 9, "F2"},
                        {"MMHelpAbout", "&About...", 99, ""}};
    for (const auto& r : rows) {
        QAction* item = form->MenuItem(r.name);
        ASSERT_NE(item, nullptr) << r.name;
        EXPECT_EQ(item->text(), r.caption) << r.name;
        EXPECT_EQ(item->data().toInt(), r.tag) << r.name;
        EXPECT_EQ(item->shortcut(), QKeySequence(r.shortcut)) << r.name;
    }
    EXPECT_FALSE(form->MenuItem("MMFileSave")->isVisible());
    QStringList tops;
    for (QAction* a : form->MM->actions()) tops << a->text();
    EXPECT_EQ(tops, (QStringList{"&File", "&Edit", "&View", "E&xport", "&Tools", "&Help"}));

    // The visible items of each menu in order, "-" for a separator, "Sub>" for a submenu.
    const auto layout = [](const QMenu* menu) {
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
    const auto menu = [&](const char* name) { return form->MM->findChild<QMenu*>(name); };
    EXPECT_EQ(layout(menu("MMFile")), "&New> &Open... Open &Multiplay &Close> &Append... - E&xit");
    EXPECT_EQ(layout(menu("MMEdit")),
              "Cu&t &Copy &Paste Paste &Special... &Delete - Select &All &Invert Selection");
    EXPECT_EQ(layout(menu("MMExport")),
              "&Overlay Blocks Fra&mes -> Plot - &Blocks -> File Fr&ames - > File - &Set Frames");
    EXPECT_EQ(layout(menu("MMTools")), "&Blocks Count Rename Bo&x - &Plots> &Options");
    EXPECT_EQ(layout(menu("MMToolsPlots")), "&Tile &Cascade Close &All");
    EXPECT_EQ(layout(menu("MMHelp")), "&Contents &Search for Help On... - &About...");
    EXPECT_EQ(layout(form->SBPopup), "&Close Box &Rename Box");
}

TEST_F(MainFormTest, NewBoxNamesFollowTheCounter) {
    auto form = Make();
    form->MMFileClick(11);
    form->MMFileClick(11);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "Data1", "Data2"}));
    EXPECT_EQ(form->SBPanel->ItemIndex(), 2);
    form->MMFileClick(12); // New File: all boxes go, the counter goes on
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "Data3"}));
    EXPECT_EQ(form->SBPanel->ItemIndex(), 1);

    m_Ask.FileAnswers.push_back(Q(Recording("sweep0001.dat", 2)));
    form->MMFileClick(2); // Open resets the counter
    form->MMFileClick(11);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "SWEEP0001.DA", "Data1"}));
}

TEST_F(MainFormTest, OpenAppendAndTryRepair) {
    auto form = Make();
    const auto a = Recording("a.dat", 3);
    const auto b = Recording("Bee.dt", 2, "xyz");
    m_Ask.FileAnswers.push_back(Q(a));
    form->MMFileClick(2);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT"}));
    EXPECT_EQ(form->SBPanel->ItemIndex(), 1);
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/a.mvl");
    form->AppIdle();
    EXPECT_EQ(form->SPKolvo->text(), "0 : 3");

    // Append with "Try repair?" answered Yes: the whole records, the title stays.
    m_Ask.FileAnswers.push_back(Q(b));
    m_Ask.MessageAnswers.push_back(mbYes);
    form->MMFileClick(4);
    EXPECT_EQ(m_Ask.Asked.back().Text, "Wrong format file or file corrupted. Try repair?");
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT", "BEE.DT"}));
    EXPECT_EQ(form->SBPanel->ItemIndex(), 2);
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/a.mvl");

    // Open with No: every box gone, "Trash" current, the title is the chosen file's all the same.
    m_Ask.FileAnswers.push_back(Q(b));
    m_Ask.MessageAnswers.push_back(mbNo);
    form->MMFileClick(2);
    EXPECT_EQ(BoxNames(*form), QStringList{"Trash"});
    EXPECT_EQ(form->SBPanel->ItemIndex(), 0);
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/Bee.mvl");
}

TEST_F(MainFormTest, AFileThatFailsWhileReadIsReportedAndMakesNoBox) {
    auto form = Make();
    TOskanRecord bad;
    bad.G = 0;
    WriteRecords(m_Dir / "bad.dat", {TOskanRecord{}, bad});
    m_Ask.FileAnswers.push_back(Q(m_Dir / "bad.dat"));
    form->MMFileClick(4);
    ASSERT_FALSE(m_Ask.Asked.empty());
    EXPECT_THAT(m_Ask.Asked.back().Text.toStdString(), HasSubstr("bad.dat: record 2"));
    EXPECT_EQ(BoxNames(*form), QStringList{"Trash"});
}

TEST_F(MainFormTest, CloseBoxAsksAndLeavesTrash) {
    auto form = Make();
    form->MMFileClick(11);
    form->SBPanel->SetItemIndex(0);
    form->MMFileClick(31);
    EXPECT_EQ(m_Ask.Asked.back().Text, "Do you want close Trash-box?");
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "Data1"}));
    form->SBPanel->SetItemIndex(1);
    m_Ask.MessageAnswers.push_back(mbNo);
    form->MMFileClick(31);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "Data1"}));
    m_Ask.MessageAnswers.push_back(mbYes);
    form->MMFileClick(31);
    EXPECT_EQ(m_Ask.Asked.back().Text, "Do you want close Data1-box?");
    EXPECT_EQ(BoxNames(*form), QStringList{"Trash"});
    EXPECT_EQ(form->SBPanel->ItemIndex(), 0);
}

TEST_F(MainFormTest, CommandLineLoadsOnlyTheFirstFileAndSurvivesAMissingOne) {
    const auto a = Recording("first.dat", 2), b = Recording("second.dat", 2);
    auto form = Make({Q(a), Q(b)});
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "FIRST.DAT"}));
    EXPECT_EQ(form->SBPanel->ItemIndex(), 1);

    auto missing = Make({Q(m_Dir / "nothing.dat")});
    ASSERT_FALSE(m_Ask.Asked.empty());
    EXPECT_THAT(m_Ask.Asked.back().Text.toStdString(), HasSubstr("nothing.dat"));
    EXPECT_EQ(missing->SBPanel->ItemIndex(), 0);
}

TEST_F(MainFormTest, DropsMoveBlocksUnselectedToTheEndOfTheTarget) {
    auto form = Make({Q(Recording("d.dat", 4))});
    TBlockList& list = *form->CurrentList();
    list[1]->Selected = true;
    list[3]->Selected = true;
    form->DropBlocksOn(0);
    ASSERT_EQ(list.size(), 2u);
    const TBlockList& trash = *form->SBPanel->Lists(0);
    ASSERT_EQ(trash.size(), 2u);
    EXPECT_EQ(trash[0]->Comment, "b1");
    EXPECT_EQ(trash[1]->Comment, "b3");
    EXPECT_FALSE(trash[0]->Selected);
    // Nothing selected: the block of the current cell (cell 0 -> block 0) moves.
    form->DropBlocksOn(0);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(trash.back()->Comment, "b0");
}

// A real drag and drop; the offscreen platform has none, so this runs under X (the DragAndDrop
// test of tests/e2e).
TEST_F(MainFormTest, DraggingFromTheGridOntoABoxButtonMovesTheBlock) {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no drag and drop here";
    auto form = Make({Q(Recording("g.dat", 3))});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWindow* window = form->windowHandle();
    QWidget* trash = form->SBPanel->Button(0);
    const QPoint target = trash->mapTo(form.get(), trash->rect().center());
    QTimer::singleShot(50, form.get(), [&] {
        QTest::mouseMove(window, target);
        QTimer::singleShot(50, form.get(), [&] {
            QTest::mouseMove(window, target + QPoint(1, 0));
            QTest::mouseRelease(window, Qt::LeftButton, {}, target + QPoint(1, 0));
        });
    });
    const QPoint cell = form->Boxes->mapTo(form.get(), QPoint(10, 10));
    QTest::mousePress(window, Qt::LeftButton, {}, cell);
    EXPECT_EQ(form->CurrentList()->size(), 2u);
    ASSERT_EQ(form->SBPanel->Lists(0)->size(), 1u);
    EXPECT_EQ(form->SBPanel->Lists(0)->front()->Comment, "b0");
}

TEST_F(MainFormTest, ADropThatTheGridDidNotStartMovesNothing) {
    auto form = Make({Q(Recording("d.dat", 3))});
    (*form->CurrentList())[1]->Selected = true;
    // The grid's data, but from no drag of this window (another program offering it).
    QMimeData blocks;
    blocks.setData(kBlocksMimeType, "1");
    QDragEnterEvent enter(QPoint(3, 3), Qt::MoveAction, &blocks, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->SBPanel->Button(0), &enter);
    QSignalSpy dropped(form->SBPanel, &TListBtnPanel::BlocksDropped);
    QDropEvent drop(QPointF(3, 3), Qt::MoveAction, &blocks, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->SBPanel->Button(0), &drop);
    ASSERT_EQ(dropped.count(), 1); // the box bar took the drop; the window refused the move
    EXPECT_EQ(form->CurrentList()->size(), 3u);
    EXPECT_TRUE(form->SBPanel->Lists(0)->empty());
}

TEST_F(MainFormTest, TransientMessagesGiveWayToTheTitleAfterFiveSeconds) {
    auto form = Make();
    form->ShowStatus(false, "3 frames from 12 blocks exported in sweep0-f.dat file");
    EXPECT_EQ(form->SPStatus->text(), "3 FRAMES FROM 12 BLOCKS EXPORTED IN SWEEP0-F.DAT FILE");
    form->AppIdle();
    EXPECT_THAT(form->SPStatus->text().toStdString(), HasSubstr("EXPORTED"));
    form->SetClockOffset(5001);
    form->AppIdle();
    EXPECT_EQ(form->SPStatus->text(), form->TitleName().toUpper());
    // An empty message reads "untitled", as an empty title does.
    form->ShowStatus(false, "");
    EXPECT_EQ(form->SPStatus->text(), "UNTITLED");
}

TEST_F(MainFormTest, MouseReadout) {
    auto form = Make({Q(Recording("m.dat", 2))});
    form->show();
    const TGridPoint cell = form->Boxes->CellSize();
    ASSERT_GT(cell.X, 0);
    form->BoxesBoxesMouseEvent(0, cell.X / 2, 0);
    EXPECT_EQ(form->SPMouse->text(), "50.00 ms : 5.00 mV"); // Scale 10, the top edge is +1/2
    form->Boxes->SetView(dvNorP);
    form->BoxesBoxesMouseEvent(0, 0, 0);
    EXPECT_EQ(form->SPMouse->text(), "0.00 ms : 1.11 mV");
    EXPECT_EQ(form->SPView->text(), "N+");
    form->BoxesBoxesMouseEvent(5, 1, 1);
    EXPECT_EQ(form->SPMouse->text(), "-");
    form->BoxesBoxesMouseEvent(0, -1, 4);
    EXPECT_EQ(form->SPMouse->text(), "-");
}

TEST_F(MainFormTest, MouseReadoutUsesTheLocalesDecimalSeparatorAndNoGrouping) {
    TOskanRecord record;
    record.Duration2 = 10000; // 5000 ms
    WriteRecords(m_Dir / "long.dat", {record});
    auto form = Make({Q(m_Dir / "long.dat")});
    form->show();
    const TGridPoint cell = form->Boxes->CellSize();
    ASSERT_GT(cell.X, 0);
    struct TLocaleScope {
        ~TLocaleScope() { QLocale::setDefault(QLocale::c()); }
    } scope;
    const std::pair<QLocale, const char*> cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "2500.00 ms : 5.00 mV"},
        {QLocale(QLocale::German, QLocale::Germany), "2500,00 ms : 5,00 mV"},
    };
    for (const auto& [locale, expected] : cases) {
        QLocale::setDefault(locale);
        form->BoxesBoxesMouseEvent(0, cell.X / 2, 0);
        EXPECT_EQ(form->SPMouse->text().toStdString(), expected) << locale.name().toStdString();
    }
}

TEST_F(MainFormTest, SettingsAndFramesAreReadAtStartAndWrittenAtExit) {
    WriteFileBytes(m_Dir / "tervako.ini",
                   "[Options]\r\nColumns=0x6\r\nRows=3\r\nXTitle=s\r\n[Mine]\r\nKeep=me\r\n");
    {
        auto form = Make();
        EXPECT_EQ(form->Boxes->Columns(), 6);
        EXPECT_EQ(form->Boxes->Rows(), 3);
        form->Boxes->SetLayout(7, 2);
    }
    const std::string ini = ReadFileBytes(m_Dir / "tervako.ini");
    EXPECT_THAT(ini, HasSubstr("Columns=7\r\n"));
    EXPECT_THAT(ini, HasSubstr("Rows=2\r\n"));
    EXPECT_THAT(ini, HasSubstr("XTitle=s\r\n"));
    EXPECT_THAT(ini, HasSubstr("Keep=me"));
    EXPECT_THAT(ini, HasSubstr("B & W="));
    EXPECT_THAT(ini, HasSubstr("ScaleStep(%)="));
    EXPECT_EQ(std::filesystem::file_size(m_Dir / "tervako.frs"), 5u * 14u);
}

TEST_F(MainFormTest, FramesFromTheFileDriveTheGridWindows) {
    TFrameSet set = DefaultFrameSet();
    set.Frame(0).Span = MakeFrameSpan(2, 4);
    set.Frame(1).Span = MakeFrameSpan(30, 60);
    set.SaveFrames(m_Dir / "tervako.frs");
    auto form = Make();
    EXPECT_EQ(form->Boxes->BaseFrame(), MakeFrameSpan(2, 4));
    EXPECT_EQ(form->Boxes->NormFrame(), MakeFrameSpan(30, 60));
}

TEST_F(MainFormTest, AnUnwritableSettingsFileIsReportedAndTheProgramStillEnds) {
    std::filesystem::create_directory(m_Dir / "tervako.ini"); // a folder where the file should be
    {
        auto form = Make();
        m_Ask.Asked.clear();
    }
    ASSERT_FALSE(m_Ask.Asked.empty());
    EXPECT_THAT(m_Ask.Asked.back().Text.toStdString(), HasSubstr("tervako.ini"));
}

TEST_F(MainFormTest, AnUnwritableFramesFileIsReportedAndTheSettingsAreWrittenAllTheSame) {
    std::filesystem::create_directory(m_Dir / "tervako.frs"); // a folder where the file should be
    {
        auto form = Make();
        m_Ask.Asked.clear();
        form->Boxes->SetLayout(7, 2);
    }
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_THAT(m_Ask.Asked[0].Text.toStdString(), HasSubstr("tervako.frs"));
    EXPECT_THAT(ReadFileBytes(m_Dir / "tervako.ini"), HasSubstr("Columns=7\r\n"));

    // Both unwritable: one message names both.
    std::filesystem::remove(m_Dir / "tervako.ini");
    std::filesystem::create_directory(m_Dir / "tervako.ini");
    {
        auto form = Make();
        m_Ask.Asked.clear();
    }
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_THAT(m_Ask.Asked[0].Text.toStdString(), HasSubstr("tervako.frs"));
    EXPECT_THAT(m_Ask.Asked[0].Text.toStdString(), HasSubstr("tervako.ini"));
}

TEST_F(MainFormTest, OpenMultiplayReportsMissingFilesAndLoadsTheOthers) {
    auto form = Make();
    form->MMFileClick(11);
    const auto a = Recording("one.dat", 2), b = Recording("two.dat", 3);
    const QString missing = Q(m_Dir / "gone.dat");
    form->DlgOpenMultiplay->Runner = [&](TMFODlgForm& dialog) {
        for (const QString& file : {Q(a), missing, Q(b)}) dialog.LB->addItem(file);
        return static_cast<int>(QDialog::Accepted);
    };
    form->MMFileClick(5);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "ONE.DAT", "TWO.DAT"}));
    EXPECT_EQ(form->SBPanel->ItemIndex(), 1);
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_EQ(m_Ask.Asked[0].Text, missing + " not exists!");
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/untitled.mvl");
    form->MMFileClick(11);
    EXPECT_EQ(BoxNames(*form).back(), "Data1"); // the counter starts again

    // Nothing exists: one message per file, "Trash" current.
    m_Ask.Asked.clear();
    form->DlgOpenMultiplay->Runner = [&](TMFODlgForm& dialog) {
        dialog.LB->addItem(missing);
        dialog.LB->addItem(Q(m_Dir / "also-gone.dat"));
        return static_cast<int>(QDialog::Accepted);
    };
    form->MMFileClick(5);
    EXPECT_EQ(m_Ask.Asked.size(), 2u);
    EXPECT_EQ(BoxNames(*form), QStringList{"Trash"});
    EXPECT_EQ(form->SBPanel->ItemIndex(), 0);
}

TEST_F(MainFormTest, SetFramesHandsAtMostFiveCopiesAndRestoresTheSetOnCancel) {
    auto form = Make({Q(Recording("f.dat", 12))});
    const TFrameSet before = form->DlgFrames->Frames();
    // The editor is modal: close it from the event loop with Escape as soon as it shows.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("TFramesForm")) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &escape);
            }
    });
    form->MMExportSetFramesClick();
    EXPECT_EQ(form->DlgFrames->Frames().Frames(), before.Frames());
    EXPECT_EQ(form->DlgFrames->Blocks(), nullptr);
    EXPECT_EQ(form->Boxes->BaseFrame(), before.Frame(0).Span);
}

TEST_F(MainFormTest, OptionsStartFromTheCurrentValuesAndAnOkWritesTheSettingsAtOnce) {
    auto form = Make();
    form->Boxes->SetLayout(7, 2);
    form->Boxes->SetGridVertical(8);
    struct TRunnerScope {
        ~TRunnerScope() { TParamsForm::Runner = nullptr; }
    } scope;
    QString shownTicks;
    TParamsForm::Runner = [&](TParamsForm& dialog) {
        shownTicks = dialog.GSE1->text();
        dialog.GSE1->setText("9");
        dialog.ATE1->setText("s");
        dialog.CBPlot->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    };
    form->MMToolsClick(9);
    EXPECT_EQ(shownTicks, "8");
    EXPECT_EQ(form->Boxes->GridVertical(), 9);
    // Written before the program ends: an abnormal end keeps the new values.
    const std::string ini = ReadFileBytes(m_Dir / "tervako.ini");
    EXPECT_THAT(ini, HasSubstr("GridXLines=9\r\n"));
    EXPECT_THAT(ini, HasSubstr("XTitle=s\r\n"));
    EXPECT_THAT(ini, HasSubstr("SavePlaces=111\r\n"));
    EXPECT_THAT(ini, HasSubstr("Columns=7\r\n"));
    EXPECT_TRUE(std::filesystem::exists(m_Dir / "tervako.frs"));

    // Cancel writes nothing.
    std::filesystem::remove(m_Dir / "tervako.ini");
    TParamsForm::Runner = [](TParamsForm& dialog) {
        dialog.GSE1->setText("3");
        return static_cast<int>(QDialog::Rejected);
    };
    form->MMToolsClick(9);
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "tervako.ini"));
    EXPECT_EQ(form->Boxes->GridVertical(), 9);
    EXPECT_TRUE(m_Ask.Asked.empty());
}

TEST_F(MainFormTest, OptionsLeaveTheWindowWhereItIs) {
    auto form = Make();
    form->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(form->isMaximized());
    const QRect before = form->geometry();
    struct TRunnerScope {
        ~TRunnerScope() { TParamsForm::Runner = nullptr; }
    } scope;
    TParamsForm::Runner = [](TParamsForm&) { return static_cast<int>(QDialog::Accepted); };
    form->MMToolsClick(9);
    QApplication::processEvents();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->geometry(), before);
}

TEST_F(MainFormTest, F1OverAnOpenMenuShowsTheTopicOfTheItemOrOfTheMenu) {
    auto form = Make();
    struct Case {
        const char* menu;
        const char* item; // the item under the mouse, or none
        int topic;
    };
    const Case cases[] = {{"MMFile", nullptr, 2},       {"MMEdit", "MMEditCopy", 3},
                          {"MMView", nullptr, 4},       {"MMExport", "MMExportFFile", 5},
                          {"MMTools", nullptr, 6},      {"MMToolsPlots", "MMWindowTile", 7},
                          {"MMHelp", "MMHelpAbout", 8}, {"MMHelp", "MMHelpContents", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        auto* menu = form->MM->findChild<QMenu*>(c.menu);
        ASSERT_NE(menu, nullptr);
        menu->setActiveAction(c.item ? form->MenuItem(c.item) : nullptr);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(menu, &f1);
        EXPECT_EQ(HelpWindow().CurrentUrl(), THelpWindow::TopicUrl(c.topic));
        HelpWindow().ShowContents();
    }
    HelpWindow().close();
}
