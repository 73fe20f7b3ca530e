// Tools > Plots on real windows offscreen: Tile, Cascade and Close All over the activation list.
#include "gui/export/TPlotWindows.h"
#include "gui/base/TQuestions.h"
#include "gui/export/TPlot.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {
// A fixed area handed to Tile and Cascade, so the expected frames don't depend on the screen; 1200
// x 900 divides evenly into the two and three columns and rows used below.
const QRect kDesktop(0, 0, 1200, 900);

void ProcessEvents() {
    // processEvents alone does not carry out deferred deletions when no event loop is running, so
    // they are sent first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class PlotWindows : public ::testing::Test {
protected:
    void SetUp() override {
        TPlot::SetPlacementHooks({});
        m_Main.setWindowTitle("main");
        m_Main.setGeometry(300, 200, 550, 400);
        m_Main.show();
        TPlotWindows::Instance().SetMainWindow(&m_Main);
    }
    void TearDown() override {
        // The hooks go before CloseAll, which stores the placement of each plot it closes: a
        // test's hooks may capture locals that no longer exist here.
        TPlot::SetPlacementHooks({});
        TPlotWindows::Instance().CloseAll();
        // The window list outlives the fixture, so it must let go of m_Main before that member is
        // destroyed.
        TPlotWindows::Instance().SetMainWindow(nullptr);
        ProcessEvents();
    }

    // n plot windows, the first opened the most recently active.
    std::vector<TPlot*> OpenPlots(int n) {
        std::vector<TPlot*> plots;
        for (int i = 0; i < n; ++i) {
            TPlotData x, y;
            x.Add(0), x.Add(1), y.Add(0), y.Add(1);
            plots.push_back(ShowPlot(QString("plot %1").arg(i + 1), {x, y}));
        }
        // Activations caused by showing the windows have to be through first, or they could
        // reorder the list after the calls below. These run from last to first, so for n = 3 plot
        // 1 is activated last and leads the list.
        ProcessEvents();
        for (int i = n - 1; i >= 0; --i)
            TPlotWindows::Instance().Activated(plots[static_cast<std::size_t>(i)]);
        return plots;
    }

    static std::vector<QRect> FramesOf(const std::vector<TPlot*>& plots) {
        ProcessEvents();
        std::vector<QRect> frames;
        for (TPlot* p : plots) frames.push_back(p->frameGeometry());
        return frames;
    }

    TScriptedQuestions m_Questions;
    // Declared after m_Questions, which it points to, so that it is destroyed first.
    TQuestionsScope m_Scope{&m_Questions};
    QWidget m_Main;
};
} // namespace

TEST_F(PlotWindows, ActivationOrderFollowsTheWindows) {
    const auto plots = OpenPlots(2);
    EXPECT_EQ(TPlotWindows::Instance().Windows(),
              (std::vector<QWidget*>{plots[0], plots[1], &m_Main}));
    // Activation by the window system moves a window to the front.
    m_Main.activateWindow();
    ProcessEvents();
    EXPECT_EQ(TPlotWindows::Instance().Windows(),
              (std::vector<QWidget*>{&m_Main, plots[0], plots[1]}));
    plots[1]->activateWindow();
    ProcessEvents();
    EXPECT_EQ(TPlotWindows::Instance().Windows(),
              (std::vector<QWidget*>{plots[1], &m_Main, plots[0]}));
    // Deleted directly, without close or events: the window has to leave the list at once, or a
    // dangling pointer would stay in it.
    delete plots[1];
    EXPECT_EQ(TPlotWindows::Instance().Windows(), (std::vector<QWidget*>{&m_Main, plots[0]}));
}

TEST_F(PlotWindows, TileThreeAndFiveBothChoices) {
    struct Case {
        int plots;
        bool vertical;
        std::vector<QRect> expected;
    };
    // Frames are listed in activation order, filling row by row. Five plots make 3 columns by 2
    // rows when vertical (400 x 450 each) and 2 columns by 3 rows otherwise (600 x 300), with the
    // last cell left empty.
    const std::vector<Case> cases{
        {3, true, {{0, 0, 400, 900}, {400, 0, 400, 900}, {800, 0, 400, 900}}},
        {3, false, {{0, 0, 1200, 300}, {0, 300, 1200, 300}, {0, 600, 1200, 300}}},
        {5,
         true,
         {{0, 0, 400, 450},
          {400, 0, 400, 450},
          {800, 0, 400, 450},
          {0, 450, 400, 450},
          {400, 450, 400, 450}}},
        {5,
         false,
         {{0, 0, 600, 300},
          {600, 0, 600, 300},
          {0, 300, 600, 300},
          {600, 300, 600, 300},
          {0, 600, 600, 300}}},
    };
    for (const Case& c : cases) {
        const auto plots = OpenPlots(c.plots);
        TPlotWindows::Instance().Tile(c.vertical, kDesktop);
        EXPECT_EQ(FramesOf(plots), c.expected) << c.plots << " " << c.vertical;
        EXPECT_EQ(m_Main.geometry(), QRect(300, 200, 550, 400));
        EXPECT_EQ(TPlotWindows::Instance().Windows().front(), &m_Main);
        // The next case must tile its own plots only.
        TPlotWindows::Instance().CloseAll();
    }
}

TEST_F(PlotWindows, TileWithOnlyTheMainWindowDoesNothing) {
    TPlotWindows::Instance().Tile(true, kDesktop);
    TPlotWindows::Instance().Cascade(QRect());
    ProcessEvents();
    EXPECT_EQ(m_Main.frameGeometry().topLeft(), QPoint(0, 0));
    // Cascade has moved the main window to the corner, so it is put back to show that Tile alone
    // leaves it in place.
    m_Main.setGeometry(300, 200, 550, 400);
    TPlotWindows::Instance().Tile(false, kDesktop);
    ProcessEvents();
    EXPECT_EQ(m_Main.geometry(), QRect(300, 200, 550, 400));
}

TEST_F(PlotWindows, CascadeTwo) {
    const auto plots = OpenPlots(2);
    TPlotWindows::Instance().Cascade(kDesktop);
    // Each frame is half the desktop in both directions and 17 pixels further right and down than
    // the one before; the main window comes first, at 0, 0.
    EXPECT_EQ(FramesOf(plots), (std::vector<QRect>{{17, 17, 600, 450}, {34, 34, 600, 450}}));
    EXPECT_EQ(m_Main.frameGeometry(), QRect(0, 0, 600, 450));
}

TEST_F(PlotWindows, CloseAllDestroysOnlyPlotsLastCreatedFirst) {
    QStringList stored;
    TPlot::SetPlacementHooks(
        {[] { return QString(); }, [&](const QString& text) { stored << text; }});
    const auto plots = OpenPlots(3);
    // Different sizes tell in the stored texts which plot was closed when.
    plots[0]->resize(301, 201);
    plots[2]->resize(303, 203);
    ProcessEvents();
    QWidget other;
    other.show();
    // These become null when their window is destroyed; checked with no events processed in
    // between, they show that CloseAll destroys the plots before it returns.
    std::vector<QPointer<TPlot>> watched(plots.begin(), plots.end());
    TPlotWindows::Instance().CloseAll();
    for (const auto& p : watched) EXPECT_TRUE(p.isNull());
    EXPECT_TRUE(TPlotWindows::Instance().Plots().empty());
    EXPECT_EQ(TPlotWindows::Instance().Windows(), (std::vector<QWidget*>{&m_Main}));
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(m_Main.isVisible());
    ASSERT_EQ(stored.size(), 3);
    EXPECT_TRUE(stored[0].endsWith(",303,203,")) << stored[0].toStdString();
    EXPECT_TRUE(stored[2].endsWith(",301,201,"))
        << stored[2].toStdString(); // the first opened decides
    TPlot::SetPlacementHooks({});
    TPlotWindows::Instance().CloseAll(); // none left: nothing happens
}
