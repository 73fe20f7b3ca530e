// The main window's box commands: new, open, append, close, Open Multiplay, drops, Set Frames.
#include "app/TMainForm.h"

#include "core/frames/TFrameSet.h"
#include "core/view/BlocksMime.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "support/MainFormTest.h"

#include "gui/controls/TMFODlgForm.h"
#include "gui/controls/TMultiOpenDialog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

TEST_F(MainFormTest, NewBoxNamesFollowTheCounter) {
    auto form = Make();
    form->Run(TCommand::FileNewBox);
    form->Run(TCommand::FileNewBox);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "Data1", "Data2"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 2);
    form->Run(TCommand::FileNewFile); // New File: all boxes go, the counter goes on
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "Data3"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 1);

    m_Ask.FileAnswers.push_back(Q(Recording("sweep0001.dat", 2)));
    form->Run(TCommand::FileOpen); // Open resets the counter
    form->Run(TCommand::FileNewBox);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "SWEEP0001.DA", "Data1"}));
}

TEST_F(MainFormTest, OpenAppendAndTryRepair) {
    auto form = Make();
    const auto a = Recording("a.dat", 3);
    const auto b = Recording("Bee.dt", 2, "xyz");
    m_Ask.FileAnswers.push_back(Q(a));
    form->Run(TCommand::FileOpen);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 1);
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/a.mvl");
    form->AppIdle();
    EXPECT_EQ(form->SPKolvo()->text(), "0 : 3");

    // Append with "Try repair?" answered Yes: the whole records, the title stays.
    m_Ask.FileAnswers.push_back(Q(b));
    m_Ask.MessageAnswers.push_back(mbYes);
    form->Run(TCommand::FileAppend);
    EXPECT_EQ(m_Ask.Asked.back().Text, "Wrong format file or file corrupted. Try repair?");
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT", "BEE.DT"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 2);
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/a.mvl");

    // Open with No: the file is not opened, so every box, the current one and the title stay.
    m_Ask.FileAnswers.push_back(Q(b));
    m_Ask.MessageAnswers.push_back(mbNo);
    form->Run(TCommand::FileOpen);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT", "BEE.DT"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 2);
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/a.mvl");
}

TEST_F(MainFormTest, AFileThatFailsWhileReadIsReportedAndMakesNoBox) {
    auto form = Make();
    TOskanRecord bad;
    bad.G = 0;
    WriteRecords(m_Dir / "bad.dat", {TOskanRecord{}, bad});
    m_Ask.FileAnswers.push_back(Q(m_Dir / "bad.dat"));
    form->Run(TCommand::FileAppend);
    ASSERT_FALSE(m_Ask.Asked.empty());
    EXPECT_THAT(m_Ask.Asked.back().Text.toStdString(), HasSubstr("bad.dat: record 2"));
    EXPECT_EQ(BoxNames(*form), QStringList{"Trash"});
}

TEST_F(MainFormTest, CloseBoxAsksAndLeavesTrash) {
    auto form = Make();
    form->Run(TCommand::FileNewBox);
    form->SBPanel()->SetItemIndex(0);
    form->Run(TCommand::FileCloseBox);
    EXPECT_EQ(m_Ask.Asked.back().Text, "Do you want close Trash-box?");
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "Data1"}));
    form->SBPanel()->SetItemIndex(1);
    m_Ask.MessageAnswers.push_back(mbNo);
    form->Run(TCommand::FileCloseBox);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "Data1"}));
    m_Ask.MessageAnswers.push_back(mbYes);
    form->Run(TCommand::FileCloseBox);
    EXPECT_EQ(m_Ask.Asked.back().Text, "Do you want close Data1-box?");
    EXPECT_EQ(BoxNames(*form), QStringList{"Trash"});
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 0);
}

TEST_F(MainFormTest, CommandLineLoadsOnlyTheFirstFileAndSurvivesAMissingOne) {
    const auto a = Recording("first.dat", 2), b = Recording("second.dat", 2);
    auto form = Make({Q(a), Q(b)});
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "FIRST.DAT"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 1);

    auto missing = Make({Q(m_Dir / "nothing.dat")});
    ASSERT_FALSE(m_Ask.Asked.empty());
    EXPECT_THAT(m_Ask.Asked.back().Text.toStdString(), HasSubstr("nothing.dat"));
    EXPECT_EQ(missing->SBPanel()->ItemIndex(), 0);
}

TEST_F(MainFormTest, DropsMoveBlocksUnselectedToTheEndOfTheTarget) {
    auto form = Make({Q(Recording("d.dat", 4))});
    TBlockList& list = *form->CurrentList();
    list[1]->Selected = true;
    list[3]->Selected = true;
    form->DropBlocksOn(0);
    ASSERT_EQ(list.size(), 2u);
    const TBlockList& trash = form->Session().Boxes().List(0);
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
    QWidget* trash = form->SBPanel()->Button(0);
    const QPoint target = trash->mapTo(form.get(), trash->rect().center());
    QTimer::singleShot(50, form.get(), [&] {
        QTest::mouseMove(window, target);
        QTimer::singleShot(50, form.get(), [&] {
            QTest::mouseMove(window, target + QPoint(1, 0));
            QTest::mouseRelease(window, Qt::LeftButton, {}, target + QPoint(1, 0));
        });
    });
    const QPoint cell = form->Boxes()->mapTo(form.get(), QPoint(10, 10));
    QTest::mousePress(window, Qt::LeftButton, {}, cell);
    EXPECT_EQ(form->CurrentList()->size(), 2u);
    ASSERT_EQ(form->Session().Boxes().List(0).size(), 1u);
    EXPECT_EQ(form->Session().Boxes().List(0).front()->Comment, "b0");
}

TEST_F(MainFormTest, ADropThatTheGridDidNotStartMovesNothing) {
    auto form = Make({Q(Recording("d.dat", 3))});
    (*form->CurrentList())[1]->Selected = true;
    // The grid's data, but from no drag of this window (another program offering it).
    QMimeData blocks;
    blocks.setData(kBlocksMimeType, "1");
    QDragEnterEvent enter(QPoint(3, 3), Qt::MoveAction, &blocks, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->SBPanel()->Button(0), &enter);
    QSignalSpy dropped(form->SBPanel(), &TListBtnPanel::BlocksDropped);
    QDropEvent drop(QPointF(3, 3), Qt::MoveAction, &blocks, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->SBPanel()->Button(0), &drop);
    ASSERT_EQ(dropped.count(), 1); // the box bar took the drop; the window refused the move
    EXPECT_EQ(form->CurrentList()->size(), 3u);
    EXPECT_TRUE(form->Session().Boxes().List(0).empty());
}

TEST_F(MainFormTest, OpenMultiplayReportsMissingFilesAndLoadsTheOthers) {
    auto form = Make();
    form->Run(TCommand::FileNewBox);
    const auto a = Recording("one.dat", 2), b = Recording("two.dat", 3);
    const QString missing = Q(m_Dir / "gone.dat");
    form->DlgOpenMultiplay()->Runner = [&](TMFODlgForm& dialog) {
        for (const QString& file : {Q(a), missing, Q(b)}) dialog.LB->addItem(file);
        return static_cast<int>(QDialog::Accepted);
    };
    form->Run(TCommand::FileOpenMultiplay);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "ONE.DAT", "TWO.DAT"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 1);
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_EQ(m_Ask.Asked[0].Text, missing + " not exists!");
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/untitled.mvl");
    form->Run(TCommand::FileNewBox);
    EXPECT_EQ(BoxNames(*form).back(), "Data1"); // the counter starts again

    // Nothing exists: one message per file, and the boxes stay as they were.
    m_Ask.Asked.clear();
    form->DlgOpenMultiplay()->Runner = [&](TMFODlgForm& dialog) {
        dialog.LB->addItem(missing);
        dialog.LB->addItem(Q(m_Dir / "also-gone.dat"));
        return static_cast<int>(QDialog::Accepted);
    };
    form->Run(TCommand::FileOpenMultiplay);
    EXPECT_EQ(m_Ask.Asked.size(), 2u);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "ONE.DAT", "TWO.DAT", "Data1"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 3);
}

TEST_F(MainFormTest, SetFramesHandsAtMostFiveCopiesAndRestoresTheSetOnCancel) {
    auto form = Make({Q(Recording("f.dat", 12))});
    const TFrameSet before = form->DlgFrames()->Frames();
    // The editor is modal: close it from the event loop with Escape as soon as it shows.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("TFramesForm")) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &escape);
            }
    });
    form->Run(TCommand::ExportSetFrames);
    EXPECT_EQ(form->DlgFrames()->Frames().Frames(), before.Frames());
    EXPECT_EQ(form->DlgFrames()->Blocks(), nullptr);
    EXPECT_EQ(form->Boxes()->BaseFrame(), before.Frame(0).Span);
}

// A recording of two channels opens as a box per channel; the bar keeps each channel's name in
// sight, the whole name is the button's tool tip, and the readout speaks the channel's unit.
TEST_F(MainFormTest, AMultiChannelRecordingOpensAsABoxPerChannel) {
    auto form = Make();
    const auto ramp = SampleRecording("18702001-ramp.abf"); // IN 0 in pA, IN 1 in A
    m_Ask.FileAnswers.push_back(Q(ramp));
    form->Run(TCommand::FileOpen);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "1870200 IN 0", "1870200 IN 1"}));
    EXPECT_EQ(form->SBPanel()->Button(2)->toolTip(), "18702001-RAMP.ABF IN 1");
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 1);
    ASSERT_EQ(form->CurrentList()->size(), 3u);

    form->show();
    const TGridPoint cell = form->Boxes()->CellSize();
    ASSERT_GT(cell.X, 0);
    // Each box opens fitted to its blocks; keypad asterisk shows the channel's whole range, whose
    // top edge at gain 1 is half the 16-bit range: 32768 counts. The readout follows at once.
    for (const auto& [box, top] :
         {std::pair{1, "0.00 ms : 4000.00 pA"}, {2, "0.00 ms : 10.00 A"}}) {
        form->SBPanel()->SetItemIndex(box);
        MoveMouse(*form, 0, 0, 0);
        EXPECT_NE(form->SPGain()->text(), "x1") << box;
        EXPECT_NE(form->SPMouse()->text(), top) << box;
        QTest::keyClick(form->Boxes(), Qt::Key_Asterisk, Qt::KeypadModifier);
        EXPECT_EQ(form->SPGain()->text(), "x1") << box;
        EXPECT_EQ(form->SPMouse()->text(), top) << box;
    }
}

TEST_F(MainFormTest, ADamagedRecordingIsReportedAndMakesNoBox) {
    auto form = Make();
    const auto cut = m_Dir / "cut.abf";
    WriteFileBytes(cut, ReadFileBytes(SampleRecording("18702001-ramp.abf")).substr(0, 10000));
    m_Ask.FileAnswers.push_back(Q(cut));
    form->Run(TCommand::FileOpen);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash"}));
    ASSERT_FALSE(m_Ask.Asked.empty());
    // No "Try repair?" first: reading less of the file would not mend it.
    EXPECT_EQ(m_Ask.Asked.size(), 2u); // the open dialog, then the error
    EXPECT_EQ(m_Ask.Asked.back().Text.toStdString(),
              cut.string() + ": the data (120000 samples from byte 6656) run past the end of the "
                             "file (10000 bytes)");
}

// The command line opens a file as File > Open does: the title names it and its first box shows.
TEST_F(MainFormTest, TheCommandLineAndFileOpenGiveTheSameWindow) {
    const auto ramp = SampleRecording("18702001-ramp.abf");
    auto started = Make({Q(ramp)});
    auto opened = Make();
    m_Ask.FileAnswers.push_back(Q(ramp));
    opened->Run(TCommand::FileOpen);
    for (TMainForm* form : {started.get(), opened.get()}) {
        EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "1870200 IN 0", "1870200 IN 1"}));
        EXPECT_EQ(form->SBPanel()->ItemIndex(), 1);
        EXPECT_EQ(form->Boxes()->Blocks(), form->CurrentList());
        EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/18702001-ramp.mvl");
        EXPECT_EQ(form->SPStatus()->text(), form->TitleName().toUpper());
    }
}

// Results of the Blocks menu are not lost to an open without a question, nor to an open that
// fails.
TEST_F(MainFormTest, OpeningOverResultsAsksAndAFailedOpenKeepsThem) {
    auto form = Make({Q(Recording("a.dat", 3))});
    form->MenuItem("MMBlocksAverage")->trigger();
    ASSERT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT", "AVG A.DAT"}));
    // A file that cannot be read: reported, nothing asked, everything stays.
    m_Ask.Asked.clear();
    m_Ask.FileAnswers.push_back(Q(m_Dir / "gone.dat"));
    form->MenuItem("MMFileOpen")->trigger();
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT", "AVG A.DAT"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 2);
    EXPECT_EQ(form->Boxes()->Blocks(), form->CurrentList());
    // Another file: the question, No keeps the results.
    m_Ask.FileAnswers.push_back(Q(Recording("b.dat", 2)));
    m_Ask.MessageAnswers.push_back(mbNo);
    form->MenuItem("MMFileOpen")->trigger();
    EXPECT_EQ(m_Ask.Asked.back().Text,
              "The boxes hold results or changes that are in no file. Discard them?");
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT", "AVG A.DAT"}));
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/a.mvl");
}
