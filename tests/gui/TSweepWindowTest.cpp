// The sweep window over a session: its title and the block steps, following the box's blocks and
// closing with its box, the side table against the frames export, the overlays, the frame set
// edited by dragging and typing, a painting error reported once, and the placement hooks.
#include "gui/sweep/TSweepWindow.h"

#include "BoxerTestBlocks.h"
#include "core/boxes/BlockEdits.h"
#include "core/export/FramesExport.h"
#include "gui/base/TQuestions.h"
#include "gui/sweep/TSweepView.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using ::testing::HasSubstr;

namespace {

void ProcessEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SweepWindow : public ::testing::Test {
protected:
    void SetUp() override { TSweepWindow::SetPlacementHooks({}); }
    void TearDown() override {
        for (QPointer<TSweepWindow>& w : m_Windows) delete w.data();
        ProcessEvents();
        TSweepWindow::SetPlacementHooks({});
    }
    // A box "A.DAT" of blocks, each flat at its value (counts) and commented "b<i>", current.
    void Box(std::initializer_list<std::int16_t> values) {
        TBlockList blocks;
        int i = 0;
        for (const std::int16_t v : values) {
            blocks.push_back(MakeBlock([v](int) { return v; }));
            blocks.back()->Comment = "b" + std::to_string(i++);
        }
        m_Session.Boxes().AddResultBox("A.DAT", std::move(blocks));
    }
    TBlockList& List() { return m_Session.Boxes().List(1); }
    TSweepWindow* Open(int index, int box = 1) {
        TSweepSettings settings;
        settings.ExportOptions = [this] { return m_Options; };
        auto* w = new TSweepWindow(m_Session, box, index, settings);
        w->resize(700, 450);
        m_Windows.emplace_back(w);
        return w;
    }
    static void Key(TSweepWindow* w, int key) {
        // To the drawing, which has the keys; what it leaves goes to the window.
        QTest::keyClick(w->SweepView(), static_cast<Qt::Key>(key));
    }
    static QString Comment(const TSweepWindow* w) {
        return w->Block() ? QString::fromStdString(w->Block()->Comment) : QString();
    }
    // The pixel of the drawing where time t and a raw sample of value counts lie, for a block of
    // Scale 10 in the real view.
    static QPoint At(const TSweepView* view, double t, double counts) {
        const QRect area = view->PlotArea();
        const TSweepMapping map = view->Mapping();
        return {area.left() + static_cast<int>(std::lround(map.Column(t))),
                area.top() + static_cast<int>(std::lround(map.Row(counts * 10 / 4096.0)))};
    }

    TScriptedQuestions m_Ask;
    TQuestionsScope m_Scope{&m_Ask};
    TSession m_Session;
    TExportOptions m_Options;
    std::vector<QPointer<TSweepWindow>> m_Windows;
};

} // namespace

// The recording's comment and tags stand under the table; a box made in the program has none.
TEST_F(SweepWindow, ShowsTheCommentOfTheBoxsRecording) {
    TTempDir dir;
    WriteFileBytes(dir / "noted.atf", "ATF\t1.0\n1\t2\n\"Comment=cell 3\"\n\"Time (s)\"\t"
                                      "\"IN 0 (pA)\"\n0\t1\n0.001\t2\n");
    ASSERT_TRUE(m_Session.Boxes().Open(dir / "noted.atf", {}));
    TSweepWindow* noted = Open(0);
    EXPECT_EQ(noted->Details()->text(), "Comment: cell 3");
    EXPECT_FALSE(noted->Details()->isHidden());
    Box({0, 0});
    TSweepWindow* made = Open(0, 2);
    EXPECT_TRUE(made->Details()->isHidden());
}

TEST_F(SweepWindow, TheTitleNamesTheBlockAndTheBoxAndFollowsTheSteps) {
    Box({0, 0, 0, 0});
    TSweepWindow* w = Open(1);
    EXPECT_EQ(w->windowTitle(), "Sweep 2 - A.DAT");
    Key(w, Qt::Key_PageDown);
    EXPECT_EQ(w->windowTitle(), "Sweep 3 - A.DAT");
    Key(w, Qt::Key_Right);
    Key(w, Qt::Key_Down); // no block after the last
    EXPECT_EQ(w->windowTitle(), "Sweep 4 - A.DAT");
    EXPECT_EQ(Comment(w), "b3");
    Key(w, Qt::Key_PageUp);
    Key(w, Qt::Key_Left);
    Key(w, Qt::Key_Up);
    Key(w, Qt::Key_Up);
    EXPECT_EQ(w->windowTitle(), "Sweep 1 - A.DAT");
    // The name as the bar shows it: its first 12 characters.
    m_Session.RenameCurrent("A LONG BOX NAME");
    EXPECT_EQ(w->windowTitle(), "Sweep 1 - A LONG BOX N");
    // A step keeps the zoom; Home fits the sweep again.
    w->SweepView()->SetRange({20, 30}, {-1, 1});
    Key(w, Qt::Key_PageDown);
    EXPECT_EQ(w->SweepView()->Range().Time(), (TSweepSpan{20, 30}));
    Key(w, Qt::Key_Home);
    EXPECT_EQ(w->SweepView()->Range().Time(), (TSweepSpan{0, 100}));
}

TEST_F(SweepWindow, TheShownBlockFollowsTheBoxAndTheWindowClosesWithIt) {
    Box({0, 0, 0, 0});
    QPointer<TSweepWindow> w = Open(2);
    ASSERT_EQ(Comment(w), "b2");
    // b0 cut: b2 moves up one place and stays on show.
    List()[0]->Selected = true;
    ASSERT_TRUE(m_Session.Cut());
    EXPECT_EQ(w->Index(), 1);
    EXPECT_EQ(Comment(w), "b2");
    EXPECT_EQ(w->windowTitle(), "Sweep 2 - A.DAT");
    // b2 deleted: the block now at its place.
    List()[1]->Selected = true;
    ASSERT_TRUE(m_Session.Delete());
    EXPECT_EQ(Comment(w), "b3");
    // The last block deleted: the one before it.
    List()[1]->Selected = true;
    ASSERT_TRUE(m_Session.Delete());
    EXPECT_EQ(Comment(w), "b1");
    EXPECT_EQ(w->windowTitle(), "Sweep 1 - A.DAT");

    // A window on "Trash" goes when the trash is emptied; one on the box when the box closes.
    QPointer<TSweepWindow> trash = Open(0, 0);
    EXPECT_EQ(trash->windowTitle(), "Sweep 1 - Trash");
    m_Session.Boxes().SetItemIndex(1);
    TBoxPrompts yes;
    yes.ConfirmClose = [](const std::string&) { return true; };
    ASSERT_TRUE(m_Session.Boxes().CloseBox(yes));
    EXPECT_EQ(w->Block(), nullptr);
    ProcessEvents();
    EXPECT_TRUE(w.isNull());
    ASSERT_FALSE(trash.isNull());
    m_Session.Boxes().DiscardAll();
    ProcessEvents();
    EXPECT_TRUE(trash.isNull());

    // A box emptied closes its window too; a window asked for on an empty box never stays.
    Box({0});
    QPointer<TSweepWindow> last = Open(0, 1);
    List()[0]->Selected = true;
    ASSERT_TRUE(m_Session.Delete());
    QPointer<TSweepWindow> none = Open(0, 1);
    ProcessEvents();
    EXPECT_TRUE(last.isNull());
    EXPECT_TRUE(none.isNull());
}

TEST_F(SweepWindow, TheTableHoldsEachEnabledFramesValueAsTheFramesExportWritesIt) {
    // A ramp from -250 to 250 counts, so that each frame measures something else.
    TBlockList blocks;
    blocks.push_back(MakeBlock([](int i) { return static_cast<std::int16_t>(i - 250); }));
    m_Session.Boxes().AddResultBox("R.DAT", std::move(blocks));
    TFrameSet& frames = m_Session.EditFrames();
    frames.Frame(2).Kind = 4; // MinLatency
    frames.Frame(3).Kind = 1; // Maximum
    frames.Frame(4).Kind = 3; // MinInMax
    frames.AddFrame();        // frame 5, (51, 60) ms
    frames.Frame(5).Enabled = false;
    m_Session.FramesChanged();
    TSweepWindow* w = Open(0);

    const auto table = [&] {
        std::vector<std::string> rows;
        const QTableWidget* t = w->FrameTable();
        for (int r = 0; r < t->rowCount(); ++r)
            rows.push_back(
                (t->item(r, 0)->text() + " " + t->item(r, 1)->text() + " " + t->item(r, 2)->text())
                    .toStdString());
        return rows;
    };
    // The cells of the export's line of the block (no time column), at X 3000.
    const auto exported = [&] {
        TExpoList list(1);
        list[0].Assign(*List()[0]);
        list[0].NumberInBox = 1;
        TExportOptions options = m_Options;
        options.ExportBlockTime = 5; // NONE
        std::ostringstream out;
        ExportFrames(out, "f.dat", m_Session.Frames(), list, options, kDefaultX);
        std::istringstream lines(out.str());
        std::string heading, line, cell;
        std::getline(lines, heading);
        std::getline(lines, line);
        std::istringstream cells(line);
        std::vector<std::string> values;
        while (cells >> cell) values.push_back(cell);
        return values;
    };
    const auto expected = [&](const std::vector<std::string>& values) {
        const std::vector<std::string> types = {"2 MinLatency ", "3 Maximum ", "4 MinInMax "};
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < values.size(); ++i) rows.push_back(types[i] + values[i]);
        return rows;
    };
    std::vector<std::string> values = exported();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(table(), expected(values));
    // The maximum of 31 .. 40 ms (at 40 ms, -50 counts) less the mean of 1 .. 10 ms (samples 5 ..
    // 50, -222.5 counts), at Scale 10.
    EXPECT_EQ(values[1], "0.42");

    // The export's sign follows the Options: the table is filled anew when the frames change.
    m_Options.ExportNegate = true;
    m_Session.FramesChanged();
    values = exported();
    EXPECT_EQ(values[1], "-0.42");
    EXPECT_EQ(table(), expected(values));
    // Another block: its values.
    List().push_back(MakeBlock([](int i) { return static_cast<std::int16_t>(250 - i); }));
    m_Session.Boxes().BlocksChanged(1);
    Key(w, Qt::Key_PageDown);
    std::swap(List()[0], List()[1]);
    values = exported();
    std::swap(List()[0], List()[1]);
    EXPECT_EQ(table(), expected(values));

    // A baseline window that cannot be measured leaves every cell blank and says why.
    m_Session.EditFrames().Frame(0).Span = {9, 1};
    m_Session.FramesChanged();
    ASSERT_EQ(w->FrameTable()->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        const QTableWidgetItem* bad = w->FrameTable()->item(r, 2);
        EXPECT_EQ(bad->text(), "");
        EXPECT_EQ(bad->toolTip(), "Internal Block Calculations Error");
    }
}

TEST_F(SweepWindow, SAndAOverlayTheSelectedBlocksAndTheAverageWhenTheirSizesMatch) {
    Box({0, 600, 1800, 0});
    TSweepWindow* w = Open(0);
    TSweepView* view = w->SweepView();
    const QRgb overlay = view->ColorOverlay.rgb(), average = view->ColorAverage.rgb();
    const auto pixel = [&](double counts) { return view->Picture().pixel(At(view, 70, counts)); };
    ASSERT_EQ(pixel(0), kBlack);
    EXPECT_EQ(pixel(600), kWhite);

    Key(w, Qt::Key_S);
    EXPECT_TRUE(w->ShowSelected());
    EXPECT_THAT(w->Message()->text().toStdString(), HasSubstr("selected"));
    List()[1]->Selected = List()[2]->Selected = true;
    m_Session.Boxes().SelectionChanged(1);
    EXPECT_EQ(pixel(600), overlay);
    EXPECT_EQ(pixel(1800), overlay);

    Key(w, Qt::Key_S);
    Key(w, Qt::Key_A);
    EXPECT_EQ(pixel(1200), average); // of the selected blocks
    EXPECT_EQ(pixel(600), kWhite);
    List()[1]->Selected = List()[2]->Selected = false;
    m_Session.Boxes().SelectionChanged(1);
    EXPECT_EQ(pixel(600), average); // of all four: (0 + 600 + 1800 + 0) / 4
    EXPECT_EQ(pixel(1200), kWhite);

    // A block of another size: no average, and the status line says why.
    List().push_back(MakeBlock([](int) { return 0; }, 400));
    m_Session.Boxes().BlocksChanged(1);
    EXPECT_FALSE(w->ShowAverage());
    EXPECT_THAT(w->Message()->text().toStdString(), HasSubstr("different Size"));
    EXPECT_EQ(pixel(600), kWhite);
}

TEST_F(SweepWindow, DraggingABandOrTypingAWindowChangesTheSessionsFrames) {
    Box({0, 0});
    TSweepWindow* w = Open(0);
    int told = 0;
    auto subscription = m_Session.Subscribe([&](const TSessionEvent& e) {
        if (e.Change == TSessionChange::Frames) ++told;
    });
    TSweepView* view = w->SweepView();
    const double perPixel = view->Mapping().TimePerPixel();
    // Frame 3 (31 .. 40 ms) dragged 30 pixels to the right by its middle.
    const QPoint from = At(view, 35.5, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 0)),
                     view->mapToGlobal(QPointF(from + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(30, 0));
    const TFrameSpan moved = m_Session.Frames().Frame(3).Span;
    EXPECT_NEAR(moved.Start, 31 + 30 * perPixel, 1e-9);
    EXPECT_NEAR(moved.Finish, 40 + 30 * perPixel, 1e-9);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(view->ShownSpan(3), moved);

    // A double click on a band asks for its exact window, offered as it stands.
    m_Ask.InputAnswers = {"12.5 - 40"};
    QTest::mouseDClick(view, Qt::LeftButton, {}, At(view, 5, 0));
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_EQ(m_Ask.Asked[0].Request.FileName, "1 - 10"); // frame 0's window
    EXPECT_EQ(m_Session.Frames().Frame(0).Span, (TFrameSpan{12.5, 40}));
    EXPECT_EQ(told, 2);
    // What gives no window, or one that ends before it starts, is refused with a message; a cancel
    // and an answer left as offered change nothing.
    m_Ask.Asked.clear();
    m_Ask.InputAnswers = {"twelve", "40 - 12", QString(), "2 - 3"};
    for (int i = 0; i < 4; ++i) w->TypeFrame(4);
    ASSERT_EQ(m_Ask.Asked.size(), 6u);
    EXPECT_EQ(m_Ask.Asked[1].Style, TMsgStyle::Error);
    EXPECT_THAT(m_Ask.Asked[1].Text.toStdString(), HasSubstr("\"twelve\""));
    EXPECT_EQ(m_Ask.Asked[3].Style, TMsgStyle::Error);
    EXPECT_EQ(m_Session.Frames().Frame(4).Span, (TFrameSpan{2, 3}));
    m_Ask.InputAnswers = {"2 - 3"};
    w->TypeFrame(4);
    EXPECT_EQ(told, 3);
}

TEST_F(SweepWindow, ABlockThatCannotBeDrawnIsReportedOnceAndTheWindowGoesOn) {
    Box({0, 0});
    TSweepWindow* w = Open(0);
    w->SetView(dvLine);
    // A baseline window that ends before it starts cannot be measured.
    m_Session.EditFrames().Frame(0).Span = {9, 1};
    m_Session.FramesChanged();
    QSignalSpy failed(w->SweepView(), &TSweepView::PaintFailed);
    w->SweepView()->Picture();
    w->SweepView()->Picture();
    ProcessEvents();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(w->Message()->text(), "Internal Block Calculations Error");
    Key(w, Qt::Key_PageDown);
    EXPECT_EQ(w->windowTitle(), "Sweep 2 - A.DAT");
    // The real view needs no baseline.
    w->SetView(dvReal);
    w->SweepView()->Picture();
    ProcessEvents();
    EXPECT_TRUE(w->SweepView()->LastPaintError().isEmpty());
    EXPECT_EQ(w->Message()->text(), "");
}

TEST_F(SweepWindow, FollowShowsTheBlockItIsToldOnlyWhenOn) {
    Box({0, 0, 0});
    TSweepWindow* w = Open(0);
    QSignalSpy changed(w, &TSweepWindow::FollowChanged);
    w->FollowBlock(1, 2);
    EXPECT_EQ(w->Index(), 0);
    Key(w, Qt::Key_F);
    EXPECT_TRUE(w->Follow());
    EXPECT_TRUE(w->FollowBox()->isChecked());
    ASSERT_EQ(changed.count(), 1);
    w->FollowBlock(1, 2);
    EXPECT_EQ(w->windowTitle(), "Sweep 3 - A.DAT");
    w->FollowBlock(1, 7); // no such block: it stays
    w->FollowBlock(0, 0); // the trash is empty
    EXPECT_EQ(w->windowTitle(), "Sweep 3 - A.DAT");
}

TEST_F(SweepWindow, ANewWindowTakesItsSizeFromTheHooksAndHandsItBack) {
    Box({0});
    QStringList stored;
    TPlotPlacementHooks hooks;
    hooks.Load = [] { return QString("5,5,500,330,"); };
    hooks.Store = [&](const QString& text) { stored << text; };
    TSweepWindow::SetPlacementHooks(hooks);
    auto* w = new TSweepWindow(m_Session, 1, 0, {});
    EXPECT_EQ(w->size(), QSize(500, 330));
    delete w; // never shown: nothing handed back
    EXPECT_TRUE(stored.isEmpty());
    w = new TSweepWindow(m_Session, 1, 0, {});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->resize(520, 340);
    ProcessEvents();
    delete w;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_THAT(stored[0].toStdString(), HasSubstr(",520,340,"));
}
