// The main window as a desktop program: Exit closes the help and plot windows with it, leaving
// the grid resets the readout, dropped files open as with File > Open, File > Recent Files, the
// open dialog's filters, and a damaged placement brought onto the screen.
#include "app/TMainForm.h"

#include "gui/base/DialogFilters.h"
#include "gui/base/ScreenFit.h"
#include "gui/base/THelpWindow.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"
#include "gui/view/TBoxer.h"
#include "support/MainFormTest.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// Drags mime over the window's grid and drops it there; true when the window took the drag.
bool DropOn(TMainForm& form, QMimeData* mime) {
    const QPoint at = form.Boxes()->mapTo(&form, QPoint(20, 20));
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    const bool accepted = enter.isAccepted();
    if (accepted) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
    }
    QApplication::processEvents();
    delete mime;
    return accepted;
}

QMimeData* FileUrls(const std::vector<std::filesystem::path>& files) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const auto& f : files) urls << QUrl::fromLocalFile(Q(f));
    mime->setUrls(urls);
    return mime;
}

QStringList RecentItems(TMainForm& form) {
    QStringList texts;
    for (const QAction* item : form.MMFileRecent()->actions()) texts << item->text();
    return texts;
}

} // namespace

TEST_F(MainFormTest, ExitClosesTheHelpAndPlotWindowsWithTheMainWindow) {
    auto form = Make();
    form->show();
    ShowHelpContents();
    ASSERT_TRUE(HelpWindow().isVisible());
    TPlotData x, y;
    for (double v : {0.0, 1.0}) {
        x.Add(v);
        y.Add(v);
    }
    ShowPlot("a plot", {x, y});
    ASSERT_EQ(TPlotWindows::Instance().Plots().size(), 1u);
    form->Run(TCommand::FileExit);
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(HelpWindow().isVisible());
    EXPECT_EQ(TPlotWindows::Instance().Plots().size(), 0u);
    // No window of the program is left to keep it running.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible())
            << w->metaObject()->className() << " " << w->windowTitle().toStdString();
}

TEST_F(MainFormTest, LeavingTheGridShowsADashInTheReadout) {
    auto form = Make({Q(Recording("m.dat", 2))});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseMove(form->Boxes(), QPoint(20, 30));
    ASSERT_NE(form->SPMouse()->text(), "-");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->Boxes(), &leave);
    EXPECT_EQ(form->SPMouse()->text(), "-");
}

TEST_F(MainFormTest, DroppedFilesOpenAsWithFileOpen) {
    auto form = Make();
    form->Run(TCommand::FileNewBox); // Data1, discarded by the drop
    const auto a = Recording("a.dat", 3);
    const auto b = Recording("b.dt", 2);
    EXPECT_TRUE(DropOn(*form, FileUrls({a, b})));
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "A.DAT", "B.DT"}));
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 1);
    EXPECT_EQ(form->TitleName(), Q(m_Dir.Path()) + "/a.mvl");
    form->Run(TCommand::FileNewBox);
    EXPECT_EQ(BoxNames(*form).back(), "Data1"); // the counter starts again, as after Open

    // A file that cannot be read is reported with its name, as File > Open reports it, and the
    // boxes stay as they were.
    const QStringList before = BoxNames(*form);
    EXPECT_TRUE(DropOn(*form, FileUrls({m_Dir / "gone.dat"})));
    ASSERT_FALSE(m_Ask.Asked.empty());
    EXPECT_THAT(m_Ask.Asked.back().Text.toStdString(), HasSubstr("gone.dat"));
    EXPECT_EQ(BoxNames(*form), before);

    // Text, addresses on the network and the grid's own blocks are not files to open.
    auto* text = new QMimeData;
    text->setText(Q(a));
    EXPECT_FALSE(DropOn(*form, text));
    auto* remote = new QMimeData;
    remote->setUrls({QUrl("https://example.org/a.dat")});
    EXPECT_FALSE(DropOn(*form, remote));
    EXPECT_EQ(BoxNames(*form), before);
}

TEST_F(MainFormTest, RecentFilesListTheFilesOpenedLastAndAreKept) {
    const auto a = Recording("a.dat", 1);
    const auto b = Recording("b&c.dat", 1);
    {
        auto form = Make({Q(a)});
        EXPECT_EQ(RecentItems(*form), QStringList{"&1 " + Q(a)});
        m_Ask.FileAnswers.push_back(Q(b));
        form->Run(TCommand::FileAppend); // Append
        m_Ask.FileAnswers.push_back(Q(a));
        form->Run(TCommand::FileOpen); // Open: a moves up again
        EXPECT_EQ(RecentItems(*form), (QStringList{"&1 " + Q(a), "&2 " + Q(m_Dir / "b&&c.dat")}));
        // A file that made no box is not listed.
        m_Ask.FileAnswers.push_back(Q(Recording("short.dat", 1, "xyz")));
        m_Ask.MessageAnswers.push_back(mbNo);
        form->Run(TCommand::FileOpen);
        EXPECT_EQ(RecentItems(*form).size(), 2);
    }
    EXPECT_THAT(ReadFileBytes(m_Dir / "tervako.ini"),
                HasSubstr("[Recent]\r\nFile1=" + a.string() + "\r\nFile2=" + b.string() + "\r\n"));

    // The next run lists them; choosing one opens it, and one that is gone is reported and goes.
    auto form = Make();
    ASSERT_EQ(form->MMFileRecent()->actions().size(), 2);
    form->MMFileRecent()->actions()[1]->trigger();
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "B&C.DAT"}));
    EXPECT_EQ(RecentItems(*form).front(), "&1 " + Q(m_Dir / "b&&c.dat"));
    std::filesystem::remove(a);
    form->OpenRecentFile(1);
    EXPECT_EQ(m_Ask.Asked.back().Text, Q(a) + " not exists!");
    EXPECT_EQ(RecentItems(*form).size(), 1);
    EXPECT_EQ(BoxNames(*form), (QStringList{"Trash", "B&C.DAT"}));
}

TEST(DialogFilters, EachPatternShowsOnce) {
    const struct {
        QString Filter;
        QStringList Expected;
    } cases[] = {
        {"Oskan files (*.dat,*.dt)|*.dat;*.dt|Oskan dat files (*.dat)|*.dat|Mirvel files "
         "(*.mvl)|*.mvl|All files (*.*)|*",
         {"Oskan files (*.dat *.dt)", "Oskan dat files (*.dat)", "Mirvel files (*.mvl)",
          "All files (*)"}},
        {"Recordings (*.dat *.dt *.abf *.atf)|*.dat;*.dt;*.abf;*.atf|Axon text files (ATF)|*.atf|"
         "Text|*.txt; *.TXT",
         {"Recordings (*.dat *.dt *.abf *.atf)", "Axon text files (ATF) (*.atf)",
          "Text (*.txt *.TXT)"}},
        {"No patterns given|", {"No patterns given ()"}},
        {"A name alone", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogFilters(c.Filter), c.Expected) << c.Filter.toStdString();
}

TEST_F(MainFormTest, TheOpenDialogShowsEachPatternOnce) {
    auto form = Make();
    for (const QString& filter :
         form->Dialogs().DlgOpen.Filters + form->Dialogs().DlgSave.Filters + form->Dialogs().DlgExpo.Filters) {
        EXPECT_EQ(filter.count('('), 1) << filter.toStdString();
    }
    EXPECT_EQ(form->Dialogs().DlgOpen.Filters.front(), "Recordings (*.dat *.dt *.abf *.atf *.nwb)");
    EXPECT_EQ(form->Dialogs().DlgOpen.Filters.at(1), "Oskan files (*.dat *.dt)");
}

TEST_F(MainFormTest, ADamagedPlacementComesOntoTheScreenAtAUsableSize) {
    for (const char* place : {"3000,3000,0,0,", "-900,-900,550,400,", "1,1,9999,9999,"}) {
        WriteFileBytes(m_Dir / "tervako.ini", std::string("[Places]\nMain=") + place + "\n");
        TMainForm form(Files(), {});
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(area.contains(form.frameGeometry()))
            << place << " " << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
            << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " in "
            << area.width() << "x" << area.height();
        EXPECT_GE(form.width(), kUsableWidth) << place;
        EXPECT_GE(form.height(), kUsableHeight) << place;
    }
}

TEST_F(MainFormTest, TheFirstRunOpensLargeEnoughForThePanesLabels) {
    // No settings file: the main window is 800 x 600, or what the screen has room for.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize expected = kFirstRunSize.boundedTo(area.size().shrunkBy(kFrameReserve));
    TMainForm form(Files(), {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), expected);
    EXPECT_TRUE(area.contains(form.frameGeometry()));
    // A saved placement keeps its own size.
    form.close();
    WriteFileBytes(m_Dir / "tervako.ini", "[Places]\nMain=10,10,420,300,\n");
    TMainForm saved(Files(), {});
    EXPECT_EQ(saved.size(), QSize(420, 300));
}

TEST_F(MainFormTest, ALongTitleIsCutAtThePanelAndDoesNotWidenTheWindow) {
    auto form = Make();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto least = [&form] {
        QApplication::processEvents();
        return form->minimumSizeHint().width();
    };
    const int before = least();
    form->Dialogs().DlgSave.InitialDir = "/" + QString(200, 'd');
    form->ShowStatus(true, "a.dat");
    EXPECT_GT(form->SPStatus()->fontMetrics().horizontalAdvance(form->SPStatus()->text()), 1000);
    EXPECT_EQ(least(), before);
    EXPECT_LT(before, 512); // the width of 1024 pixels at scale factor 2
}
