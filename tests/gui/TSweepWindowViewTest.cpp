// The sweep window's drawing on its own: the values of each view on their rows, the fit, the wheel
// and drags that zoom and pan it, the frame bands dragged and double-clicked, the marks' layer, a
// long sweep zoomed in, and the typed windows of frames.
#include "gui/sweep/FrameWindowText.h"
#include "gui/sweep/TSweepView.h"

#include "BoxerTestBlocks.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "gui/base/RgbColor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// 2.5 (1024 counts at Scale 10) for the first half of 100 ms, then -2.5.
std::unique_ptr<TBlock> StepBlock() {
    return MakeBlock([](int i) -> std::int16_t { return i < 250 ? 1024 : -1024; });
}

class SweepView : public ::testing::Test {
protected:
    void SetUp() override {
        m_View.resize(600, 400);
        m_Block = StepBlock();
    }
    void Show(TViewType view = dvReal) {
        TSweepScene scene;
        scene.Block = m_Block.get();
        scene.Frames = &m_Frames;
        scene.View = view;
        scene.TimeUnit = "ms";
        scene.ValueUnit = "mV";
        m_View.SetScene(scene, true);
    }
    // The pixel of the view where time t and value v lie.
    QPoint At(double t, double v) const {
        const QRect area = m_View.PlotArea();
        const TSweepMapping map = m_View.Mapping();
        return {area.left() + static_cast<int>(std::lround(map.Column(t))),
                area.top() + static_cast<int>(std::lround(map.Row(v)))};
    }
    int XOf(double t) const { return At(t, 0).x(); }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = {}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(p), m_View.mapToGlobal(QPointF(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
        QApplication::sendEvent(&m_View, &event);
    }
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = {}) {
        Mouse(QEvent::MouseButtonPress, from, button, modifiers);
        Mouse(QEvent::MouseMove, (from + to) / 2, button, modifiers);
        Mouse(QEvent::MouseMove, to, button, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, button, modifiers);
    }
    void Wheel(QPoint p, int angle, Qt::KeyboardModifiers modifiers = {}) {
        QWheelEvent event(QPointF(p), m_View.mapToGlobal(QPointF(p)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m_View, &event);
    }

    TFrameSet m_Frames = DefaultFrameSet(); // (1, 10), (11, 20) .. (41, 50) ms
    std::unique_ptr<TBlock> m_Block;
    TSweepView m_View;
};

} // namespace

TEST_F(SweepView, EachViewPutsItsValuesOnTheirRowsAndHomeFitsThem) {
    // Frame 0 (the baseline window) over the first half.
    m_Frames.Frame(0).Span = {1, 9};
    m_Frames.SetCount(2);
    struct Case {
        TViewType View;
        TFrameSpan Norm;  // frame 1, the normalisation window
        double High, Low; // the values of the two halves
    };
    // Real: the physical values; Linearised: less the baseline 2.5; Normalised: in multiples of
    // the distance of the window's extreme from the baseline, -5 here (a Normalised+ whose
    // maximum lies below the baseline as well); an extreme on the baseline gives a flat line.
    const Case cases[] = {{dvReal, {60, 90}, 2.5, -2.5},
                          {dvLine, {60, 90}, 0, -5},
                          {dvNorN, {60, 90}, 0, -1},
                          {dvNorP, {60, 90}, 0, -1},
                          {dvNorP, {1, 9}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.View));
        m_Frames.Frame(1).Span = c.Norm;
        Show(c.View);
        const double spread = c.High - c.Low;
        const TSweepSpan value = m_View.Range().Value();
        if (spread > 0) {
            EXPECT_NEAR(value.Low, c.Low - spread / 20, 1e-9);
            EXPECT_NEAR(value.High, c.High + spread / 20, 1e-9);
        } else {
            EXPECT_NEAR(value.Low, -1, 1e-9);
            EXPECT_NEAR(value.High, 1, 1e-9);
        }
        EXPECT_EQ(m_View.Range().Time(), (TSweepSpan{0, 100}));
        const QImage image = m_View.Picture();
        EXPECT_EQ(image.pixel(At(30, c.High)), kBlack);
        EXPECT_EQ(image.pixel(At(75, c.Low)), kBlack);
        // Nothing of the curve half way between the two halves' rows, away from the step.
        if (spread > 0) {
            EXPECT_NE(image.pixel(At(75, (c.High + c.Low) / 2)), kBlack);
        }
    }
}

TEST_F(SweepView, TheWheelZoomsAboutTheMouseAndHomeRestoresTheWholeSweep) {
    Show();
    const TSweepRange whole = m_View.Range();
    const QRect area = m_View.PlotArea();
    const QPoint p(area.left() + area.width() / 4, area.top() + area.height() / 3);
    const double t = m_View.Mapping().TimeAt(p.x() - area.left());
    const double v = m_View.Mapping().ValueAt(p.y() - area.top());

    Wheel(p, 120); // one notch away from the user: in
    EXPECT_NEAR(m_View.Range().Time().Size(), 100 * TSweepView::kNotchZoom, 1e-9);
    EXPECT_NEAR(m_View.Mapping().TimeAt(p.x() - m_View.PlotArea().left()), t, 1e-9);
    EXPECT_EQ(m_View.Range().Value(), whole.Value());
    Wheel(p, -240); // two back: out
    EXPECT_NEAR(m_View.Range().Time().Size(), 100 / TSweepView::kNotchZoom, 1e-9);

    Wheel(p, 120, Qt::ShiftModifier);
    EXPECT_NEAR(m_View.Range().Value().Size(), whole.Value().Size() * TSweepView::kNotchZoom, 1e-9);
    EXPECT_NEAR(m_View.Mapping().ValueAt(p.y() - m_View.PlotArea().top()), v, 1e-9);

    // However far it is turned, at least four sample intervals (0.2 ms each) stay in sight.
    Wheel(p, 120 * 60);
    EXPECT_NEAR(m_View.Range().Time().Size(), 0.8, 1e-9);

    m_View.Fit();
    EXPECT_EQ(m_View.Range().Time(), whole.Time());
    EXPECT_EQ(m_View.Range().Value(), whole.Value());
}

TEST_F(SweepView, ADragPansAndARubberBandZoomsToItsRectangle) {
    Show();
    const TSweepMapping before = m_View.Mapping();
    // From a point in no band (the frames end at 50 ms) 100 pixels to the left: later times.
    const QPoint from = At(75, 0);
    Drag(from, from - QPoint(100, 0));
    EXPECT_NEAR(m_View.Range().Time().Low, 100 * before.TimePerPixel(), 1e-9);
    EXPECT_NEAR(m_View.Range().Time().Size(), 100, 1e-9);
    m_View.Fit();

    // The right button spans a rectangle; Ctrl and the left button do the same.
    const QRect area = m_View.PlotArea();
    const QPoint a(area.left() + 100, area.top() + 50), b(area.left() + 300, area.top() + 150);
    Drag(a, b, Qt::RightButton);
    EXPECT_NEAR(m_View.Range().Time().Low, before.TimeAt(100), 1e-9);
    EXPECT_NEAR(m_View.Range().Time().High, before.TimeAt(300), 1e-9);
    EXPECT_NEAR(m_View.Range().Value().High, before.ValueAt(50), 1e-9);
    EXPECT_NEAR(m_View.Range().Value().Low, before.ValueAt(150), 1e-9);
    m_View.Fit();
    // A rectangle of two rows zooms the time alone; a click zooms nothing.
    Drag(a, a + QPoint(200, 1), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_NEAR(m_View.Range().Time().Size(), 200 * before.TimePerPixel(), 1e-9);
    EXPECT_EQ(m_View.Range().Value(), before.Value);
    const TSweepRange zoomed = m_View.Range();
    Drag(a, a, Qt::RightButton);
    EXPECT_EQ(m_View.Range().Time(), zoomed.Time());
}

TEST_F(SweepView, DraggingABandOrAnEdgeMovesItsFrame) {
    Show();
    QSignalSpy moved(&m_View, &TSweepView::FrameMoved);
    const double perPixel = m_View.Mapping().TimePerPixel();
    const auto last = [&] {
        const QList<QVariant> args = moved.takeLast();
        return std::pair(args[0].toInt(), args[1].value<TFrameSpan>());
    };
    // The middle of frame 3 (31 .. 40 ms), 40 pixels on: the whole window moves.
    const QPoint middle = At(35.5, 0);
    EXPECT_EQ(m_View.BandAt(middle), (TBandHit{3, TBandPart::Whole}));
    Drag(middle, middle + QPoint(40, 0));
    ASSERT_EQ(moved.count(), 1);
    auto [frame, span] = last();
    EXPECT_EQ(frame, 3);
    EXPECT_NEAR(span.Start, 31 + 40 * perPixel, 1e-9);
    EXPECT_NEAR(span.Finish, 40 + 40 * perPixel, 1e-9);
    // The view shows the frame set's window again: the set is the window's to change.
    EXPECT_EQ(m_View.ShownSpan(3), (TFrameSpan{31, 40}));

    // Frame 4's start edge dragged past its finish (50 ms) becomes the finish.
    const QPoint edge(XOf(41) + 1, middle.y());
    EXPECT_EQ(m_View.BandAt(edge), (TBandHit{4, TBandPart::Start}));
    Drag(edge, QPoint(XOf(60), edge.y()));
    std::tie(frame, span) = last();
    EXPECT_EQ(frame, 4);
    EXPECT_NEAR(span.Start, 50, 1e-9);
    EXPECT_NEAR(span.Finish, 41 + (XOf(60) - edge.x()) * perPixel, 1e-9);

    // Escape ends a drag where it began; a click moves nothing.
    Mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    Mouse(QEvent::MouseMove, middle + QPoint(30, 0), Qt::LeftButton);
    EXPECT_NE(m_View.ShownSpan(3), (TFrameSpan{31, 40}));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&m_View, &escape);
    Mouse(QEvent::MouseButtonRelease, middle + QPoint(30, 0), Qt::LeftButton);
    EXPECT_EQ(m_View.ShownSpan(3), (TFrameSpan{31, 40}));
    Drag(middle, middle);
    EXPECT_EQ(moved.count(), 0);

    QSignalSpy typed(&m_View, &TSweepView::FrameDoubleClicked);
    Mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, middle, Qt::LeftButton);
    Mouse(QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, middle, Qt::LeftButton);
    ASSERT_EQ(typed.count(), 1);
    EXPECT_EQ(typed.takeFirst()[0].toInt(), 3);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(SweepView, TheMarksOfTheMeasurementsAreDrawnOverTheCurve) {
    m_Block = std::move(FlatBlocks(1, 2048).front()); // 5 at Scale 10
    Show();
    const QColor colour = ToQColor(FrameColor(m_Frames.Frame(2).Kind));
    int asked = 0;
    m_View.SetMarkSource([&](const TBlock&, const TFrameSet&, int frame) {
        ++asked;
        TSweepMarks marks;
        if (frame == 2) marks.Points.push_back({70, 5}); // on the curve
        if (frame == 3) throw std::runtime_error("no marks here");
        return marks;
    });
    const QImage image = m_View.Picture();
    EXPECT_EQ(asked, 3); // frames 2, 3 and 4
    // The cross's arms, over the curve's row.
    const QPoint c = At(70, 5);
    EXPECT_EQ(QColor(image.pixel(c)), colour);
    EXPECT_EQ(QColor(image.pixel(c + QPoint(3, 3))), colour);
    EXPECT_EQ(QColor(image.pixel(c + QPoint(-3, 3))), colour);
    EXPECT_EQ(image.pixel(At(90, 5)), kBlack);
}

// The marks come from a list of sources: every frames' source for every enabled frame, and the
// sources of marks of no frame in their own colour; SetMarkSource leaves one frames' source.
TEST_F(SweepView, EverySourceOfTheListDrawsItsMarks) {
    m_Block = std::move(FlatBlocks(1, 2048).front()); // 5 at Scale 10
    Show();
    const QColor own(10, 200, 30);
    int first = 0, second = 0;
    m_View.AddMarkSource([&](const TBlock&, const TFrameSet&, int) {
        ++first;
        return TSweepMarks{};
    });
    m_View.AddMarkSource([&](const TBlock&, const TFrameSet&, int frame) {
        ++second;
        TSweepMarks marks;
        if (frame == 2) marks.Points.push_back({30, 5});
        return marks;
    });
    m_View.AddBlockMarkSource([&](const TBlock& block) {
        EXPECT_EQ(&block, m_Block.get());
        return std::vector<TSweepBlockMarks>{{own, {{{70, 5}}, {}}}};
    });
    m_View.AddBlockMarkSource(
        [](const TBlock&) -> std::vector<TSweepBlockMarks> { throw std::runtime_error("none"); });
    QImage image = m_View.Picture();
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(QColor(image.pixel(At(30, 5))), ToQColor(FrameColor(m_Frames.Frame(2).Kind)));
    EXPECT_EQ(QColor(image.pixel(At(70, 5) + QPoint(2, 2))), own);
    m_View.SetMarkSource({});
    image = m_View.Picture();
    EXPECT_EQ(first, 3);
    EXPECT_EQ(image.pixel(At(30, 5)), kBlack);
    EXPECT_EQ(QColor(image.pixel(At(70, 5) + QPoint(2, 2))), own);
}

// A right click that spans no rubber band asks for the menu where it is, and zooms nothing.
TEST_F(SweepView, ARightClickAsksForTheMenuAndKeepsTheRange) {
    Show();
    QSignalSpy menu(&m_View, &TSweepView::ContextMenuAt);
    const TSweepRange before = m_View.Range();
    const QPoint p = At(40, 0);
    Drag(p, p + QPoint(2, 1), Qt::RightButton);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.takeFirst()[0].toPoint(), p + QPoint(2, 1));
    EXPECT_EQ(m_View.Range().Time(), before.Time());
    ASSERT_TRUE(m_View.MouseTime());
    EXPECT_NEAR(*m_View.MouseTime(), 40, 0.5);
    Drag(p, p + QPoint(60, 40), Qt::RightButton); // a band: a zoom, no menu
    EXPECT_EQ(menu.count(), 0);
    EXPECT_NE(m_View.Range().Time(), before.Time());
}

TEST_F(SweepView, ALongSweepZoomedInShowsTheSamplesOfItsSpan) {
    // 2,000,001 samples at 0.1 ms, flat at 0 but for a spike at 123456.7 ms.
    constexpr int kSpike = 1234567;
    m_Block = MakeBlock([](int i) -> std::int16_t { return i == kSpike ? 20000 : 0; }, 2000001);
    m_Block->Duration = 200000;
    Show();
    const auto spikeDrawn = [&] {
        const QImage image = m_View.Picture();
        const int x = XOf(123456.7);
        const QRect area = m_View.PlotArea();
        if (x < area.left() || x > area.right()) return false;
        return image.pixel(x, At(0, 48.0).y()) == kBlack; // 48.8 is the spike's value
    };
    EXPECT_TRUE(spikeDrawn());
    m_View.SetRange({123400, 123500}, m_View.Range().Value());
    EXPECT_TRUE(spikeDrawn());
    // A span just after it: the flat line to its edges, no spike.
    m_View.SetRange({123456.8, 123460}, m_View.Range().Value());
    const QImage image = m_View.Picture();
    const QRect area = m_View.PlotArea();
    const int zeroRow = At(0, 0).y();
    for (int x = area.left(); x <= area.right(); ++x) ASSERT_EQ(image.pixel(x, zeroRow), kBlack);
    for (int y = area.top(); y < zeroRow - 1; ++y)
        ASSERT_NE(image.pixel(area.left() + 1, y), kBlack) << y;
}

TEST(FrameWindowText, ReadsTheWindowsThatCanBeTypedAndNothingElse) {
    EXPECT_EQ(FrameWindowText({1, 10.25}), "1 - 10.25");
    EXPECT_EQ(FrameWindowText({-0.00001, 2.123456}, ","), "0 - 2,1235");
    struct Case {
        const char* Text;
        const char* Separator;
        std::optional<TFrameSpan> Span;
    };
    const Case cases[] = {
        {"1 - 10.25", ".", TFrameSpan{1, 10.25}},
        {" 1.00 - 10.00 ms", ".", TFrameSpan{1, 10}},
        {"-5 - 10", ".", TFrameSpan{-5, 10}},
        {"1e-3 - 5", ".", TFrameSpan{0.001, 5}},
        {"12;40", ".", TFrameSpan{12, 40}},
        {"12  40", ".", TFrameSpan{12, 40}},
        {"1,5 - 3", ",", TFrameSpan{1.5, 3}},
        {"40 - 12", ".", TFrameSpan{40, 12}}, // the order is the caller's to check
        {"12", ".", std::nullopt},
        {"", ".", std::nullopt},
        {"1 - 2 - 3", ".", std::nullopt},
        {"a - 3", ".", std::nullopt},
        {"1.5 - 3", ",", std::nullopt},
        {"1 - inf", ".", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<TFrameSpan> span = ParseFrameWindow(c.Text, c.Separator);
        ASSERT_EQ(span.has_value(), c.Span.has_value());
        if (span) {
            EXPECT_EQ(*span, *c.Span);
        }
    }
}
