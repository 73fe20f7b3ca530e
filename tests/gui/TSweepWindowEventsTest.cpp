// The sweep window and its box's events: the list beside the sweep, sorted, its rows showing
// their events, Delete removing them; events put with E and the menu; the marks of the shown
// block's events.
#include "gui/sweep/TSweepWindow.h"

#include "gui/base/TQuestions.h"
#include "gui/sweep/TEventsPanel.h"
#include "gui/sweep/TSweepView.h"
#include "support/SyntheticEvents.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr double kDt = 0.05;
constexpr std::int64_t kSweep = 12000; // 600 ms

// Sweeps of two upward events each, at 100 and 400 ms, of 10 + k and 20 + k SDs in sweep k.
TBlockList Sweeps(int count) {
    TBlockList sweeps;
    for (int k = 0; k < count; ++k) {
        TBlockList one = SegmentBlocks(
            SyntheticTrace(kSweep, kDt, 0.5, 5, {{2000, 10.0 + k}, {8000, 20.0 + k}}, 0.5, 30 + k),
            kDt, kSweep, 0.01);
        one.front()->StartMs = std::nan("");
        sweeps.push_back(std::move(one.front()));
    }
    return sweeps;
}

// Pixels of image of colour.
int CountOf(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == colour;
    return n;
}

class SweepWindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        TSweepWindow::SetPlacementHooks({});
        m_Session.Boxes().AddResultBox("A.DAT", Sweeps(2));
    }
    void TearDown() override {
        delete m_Window.data();
        QCoreApplication::processEvents();
    }
    TSweepWindow* Open() {
        TSweepSettings settings;
        settings.EventOptions = [this] { return m_Options; };
        settings.EventExtract = [] { return TEventExtract{5, 20}; };
        m_Window = new TSweepWindow(m_Session, 1, 0, settings);
        m_Window->resize(1100, 500);
        m_Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_Window));
        return m_Window;
    }
    TEventsPanel* Panel() const { return m_Window->EventsPanel(); }
    const TBoxEventTable* Table() const { return m_Session.Events().Table(1); }
    void ClickRow(int row) {
        QTableView* view = Panel()->View();
        const QRect cell = view->visualRect(view->model()->index(row, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The mouse over the drawing at time t.
    void MouseAt(double t) {
        TSweepView* view = m_Window->SweepView();
        const QRect area = view->PlotArea();
        const QPointF at(area.left() + view->Mapping().Column(t), area.center().y());
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }

    TScriptedQuestions m_Ask;
    TQuestionsScope m_Scope{&m_Ask};
    TSession m_Session;
    TEventOptions m_Options;
    QPointer<TSweepWindow> m_Window;
};

} // namespace

TEST_F(SweepWindowEvents, TheListShowsTheBoxsEventsAndARowShowsItsEvent) {
    TSweepWindow* w = Open();
    EXPECT_FALSE(w->EventsDock()->isVisible()); // no events searched yet
    ASSERT_EQ(m_Session.Events().Detect(1, TEventOptions{}), 4u);
    EXPECT_TRUE(w->EventsDock()->isVisible());
    ASSERT_EQ(Panel()->Count(), 4);
    const TEvent& last = Table()->Events[3];
    EXPECT_EQ(Panel()->Text(3, TEventsPanel::ckBlock), "2");
    EXPECT_EQ(Panel()->Text(3, TEventsPanel::ckNumber), "2");
    EXPECT_EQ(Panel()->Text(3, TEventsPanel::ckOnset), QString::number(last.OnsetMs, 'f', 2));
    EXPECT_EQ(Panel()->Text(3, TEventsPanel::ckAmplitude), QString::number(last.Amplitude, 'g', 4));
    EXPECT_EQ(Panel()->Text(0, TEventsPanel::ckInterval), ""); // a sweep's first has none

    // Sorted by amplitude, largest first: sweep 2's second event (21 SDs), then sweep 1's (20).
    Panel()->SortBy(TEventsPanel::ckAmplitude, Qt::DescendingOrder);
    EXPECT_EQ(Panel()->EventOfRow(0), 3u);
    EXPECT_EQ(Panel()->EventOfRow(1), 1u);
    // A click on a row shows its block and the time around its onset.
    ClickRow(0);
    EXPECT_EQ(w->Index(), 1);
    EXPECT_EQ(w->SweepView()->Range().Time(), (TSweepSpan{last.OnsetMs - 5, last.OnsetMs + 20}));
    EXPECT_EQ(Panel()->SelectedEvents(), std::vector<std::size_t>{3});

    // Delete removes the selected rows' events; the sort stays.
    QTableView* view = Panel()->View();
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(Table()->Events.size(), 2u);
    ASSERT_EQ(Panel()->Count(), 2);
    EXPECT_GE(Panel()->Text(0, TEventsPanel::ckAmplitude).toDouble(),
              Panel()->Text(1, TEventsPanel::ckAmplitude).toDouble());
    EXPECT_EQ(Panel()->Text(0, TEventsPanel::ckNumber), "1");

    m_Session.Events().Clear(1);
    EXPECT_FALSE(w->EventsDock()->isVisible());
    EXPECT_EQ(Panel()->Count(), 0);
}

TEST_F(SweepWindowEvents, EventsArePutAtTheMouseAndMarkedOnTheShownBlock) {
    TSweepWindow* w = Open();
    const QColor onset(255, 128, 0);
    EXPECT_EQ(CountOf(w->SweepView()->Picture(), onset), 0);
    // A box without events takes the Options' method for the first put by hand.
    m_Options.Method = TEventMethod::Deconvolution;
    ASSERT_TRUE(w->AddEventAt(100.02));
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Table()->Options.Method, TEventMethod::Deconvolution);
    EXPECT_EQ(Table()->Events[0].OnsetSample, 2000); // the nearest sample
    EXPECT_TRUE(std::isnan(Table()->Events[0].Criterion));
    EXPECT_TRUE(w->EventsDock()->isVisible());
    EXPECT_EQ(Panel()->SelectedEvents(), std::vector<std::size_t>{0});
    // Not twice on one sample: the status line says why.
    EXPECT_FALSE(w->AddEventAt(100.0));
    EXPECT_FALSE(w->Message()->text().isEmpty());

    // E puts one where the mouse is; so does the menu of a right click.
    MouseAt(400);
    QTest::keyClick(w->SweepView(), Qt::Key_E);
    ASSERT_EQ(Table()->Events.size(), 2u);
    EXPECT_NEAR(Table()->Events[1].OnsetMs, 400, 0.5);
    EXPECT_NEAR(Table()->Events[1].Amplitude, 20, 2);
    EXPECT_EQ(Panel()->SelectedEvents(), std::vector<std::size_t>{1});
    ASSERT_EQ(w->ContextMenu()->actions().size(), 1);
    EXPECT_EQ(w->ContextMenu()->actions()[0]->text(), "Add Event &Here");

    // The onsets and peaks of the shown block's events are marked; the other block's are not.
    const QImage marked = w->SweepView()->Picture();
    EXPECT_GT(CountOf(marked, onset), 10);
    EXPECT_GT(CountOf(marked, QColor(200, 0, 200)), 10);
    w->StepBlock(1);
    EXPECT_EQ(CountOf(w->SweepView()->Picture(), onset), 0);
    w->StepBlock(-1);
    m_Session.Events().Clear(1);
    EXPECT_EQ(CountOf(w->SweepView()->Picture(), onset), 0);
}
