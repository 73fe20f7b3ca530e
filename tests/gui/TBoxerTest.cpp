// The box grid view rendered offscreen: pixel rows and cells of the curves, grid lines, labels,
// right-button selection, the scroll bar and paging.
#include "gui/view/TBoxer.h"
#include "BoxerTestBlocks.h"
#include "core/boxes/BlockArithmetic.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A 400 x 300 view of 4 x 4 cells, Gap 3: cell areas 94 x 69, cell (c, r) at
// (4 + 99c, 4 + 74r).
class BoxerView : public testing::Test {
protected:
    void SetUp() override {
        m_Boxer.resize(400, 300);
        m_Boxer.SetShowGrid(false);
        m_Boxer.SetShowTime(false);
        m_Boxer.SetShowComment(false);
    }
    QImage Render() {
        QImage image(m_Boxer.size(), QImage::Format_RGB32);
        image.fill(Qt::gray);
        m_Boxer.render(&image);
        return image;
    }
    void Show() {
        m_Boxer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Boxer));
    }
    QPoint InCell(int c, int r, int dx = 10, int dy = 40) const {
        const TGridPoint o = m_Boxer.CellOrigin({c, r});
        return {o.X + dx, o.Y + dy};
    }
    // The first row from the top of column dx of cell (c, 0)'s drawing area that the curve
    // takes; -1 for none.
    static int CurveRow(const QImage& image, TGridPoint origin, int dx, int height) {
        for (int y = 0; y <= height; ++y)
            if (image.pixel(origin.X + dx, origin.Y + y) == kBlack) return y;
        return -1;
    }
    void Wheel(QWidget* target, int angle, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF at(5, 5);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
    TBoxer m_Boxer;
};

} // namespace

TEST_F(BoxerView, CurveLandsOnItsPixelRowsInItsCell) {
    TBlockList list = FlatBlocks(3);
    // Block 1 (cell (1, 0)): 1024 for the first half, then -3000 (clamped to the bottom row).
    list[1] = MakeBlock([](int i) -> std::int16_t { return i < 250 ? 1024 : -3000; });
    m_Boxer.SetBlocks(&list);
    const QImage image = Render();
    ASSERT_EQ(m_Boxer.CellSize(), (TGridPoint{94, 69}));

    // Block 0 is flat at 0: row nearest(34.5) = 34 from x 4 to 97; the end point at x 98 (the
    // right border) is not drawn.
    for (int x = 4; x <= 97; ++x) ASSERT_EQ(image.pixel(x, 4 + 34), kBlack) << x;
    EXPECT_EQ(image.pixel(98, 4 + 34), kLime); // the current cell's border
    EXPECT_EQ(image.pixel(50, 4 + 33), kWhite);
    EXPECT_EQ(image.pixel(50, 4 + 35), kWhite);

    // Block 1: 34.5 - 1024 x 69 / 4096 = 17.25 -> row 17; -3000 clamps to row 69, the bottom
    // border row of the area at y 4 + 69.
    EXPECT_EQ(image.pixel(103, 4 + 17), kBlack);
    EXPECT_EQ(image.pixel(140, 4 + 17), kBlack);
    EXPECT_EQ(image.pixel(160, 4 + 69), kBlack);
    EXPECT_EQ(image.pixel(160, 4 + 34), kWhite);
    // Cell (1, 0) spans x 102 .. 197: its borders are blue, the gaps show the background.
    EXPECT_EQ(image.pixel(102, 10), kBlue);
    EXPECT_EQ(image.pixel(197, 10), kBlue);
    EXPECT_EQ(image.pixel(101, 10), m_Boxer.Color().rgb());
    EXPECT_EQ(image.pixel(198, 10), m_Boxer.Color().rgb());
    // Cells past the end of the box stay empty fields.
    EXPECT_EQ(image.pixel(InCell(3, 0, 50, 34)), kWhite);
    EXPECT_EQ(image.pixel(InCell(0, 1, 50, 34)), kWhite);
}

TEST_F(BoxerView, SelectedBlocksAndTheCurrentCell) {
    TBlockList list = FlatBlocks(2);
    list[1]->Selected = true;
    m_Boxer.SetBlocks(&list);
    const QImage image = Render();
    EXPECT_EQ(image.pixel(50, 4 + 34), kBlack);
    EXPECT_EQ(image.pixel(150, 4 + 34), kRed);
    // The current cell (0, 0) has the lime border.
    EXPECT_EQ(image.pixel(3, 3), kLime);
    EXPECT_EQ(image.pixel(98, 50), kLime);
    EXPECT_EQ(image.pixel(102, 3), kBlue);
}

TEST_F(BoxerView, LabelsAndCommentsAreWrittenInTheBlockColour) {
    TBlockList list = FlatBlocks(2, 2048); // curves on the top row, out of the text's way
    list[0]->Comment = "stim";
    list[1]->Selected = true;
    m_Boxer.SetShowComment(true);
    m_Boxer.SetBlocks(&list);
    const QImage image = Render();
    // Text is smoothed: count the pixels that lean to a colour.
    const auto dark = [](QRgb p) { return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; };
    const auto reddish = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 140 && qBlue(p) < 140; };
    const auto count = [&](int c, int top, int bottom, const std::function<bool(QRgb)>& is) {
        int n = 0;
        const TGridPoint o = m_Boxer.CellOrigin({c, 0});
        for (int y = o.Y + top; y < o.Y + bottom; ++y)
            for (int x = o.X + 1; x < o.X + 90; ++x) n += is(image.pixel(x, y));
        return n;
    };
    EXPECT_GT(count(0, 3, 18, dark), 0);    // the label "1"
    EXPECT_GT(count(1, 3, 18, reddish), 0); // "* 2"
    EXPECT_EQ(count(1, 3, 18, dark), 0);
    EXPECT_GT(count(0, 18, 35, dark), 0);    // the comment
    EXPECT_EQ(count(1, 18, 35, reddish), 0); // no comment
    // "* 2" is wider than "2": without black-and-white mode the label ends further left.
    const auto rightmost = [&](const QImage& im) {
        for (int x = 190; x >= 103; --x)
            for (int y = 7; y < 22; ++y)
                if (reddish(im.pixel(x, y))) return x;
        return -1;
    };
    const int withMark = rightmost(image);
    m_Boxer.SetBlackWhite(false);
    const QImage plain = Render();
    EXPECT_LT(rightmost(plain), withMark);
    EXPECT_EQ(plain.pixel(150, 4), kRed); // still the selected colour
}

TEST_F(BoxerView, GridLinesStopOnePixelShort) {
    m_Boxer.SetShowGrid(true);
    const QImage image = Render(); // no blocks: empty fields with their grid
    // Cell (1, 0), area from (103, 4). Vertical lines at nearest(k x 94 / 5) = 19, 38, 56, 75
    // over rows 0 .. 68 of the area; row 69 is the border.
    for (int x : {19, 38, 56, 75}) {
        EXPECT_EQ(image.pixel(103 + x, 4), kGreen) << x;
        EXPECT_EQ(image.pixel(103 + x, 4 + 68), kGreen) << x;
        EXPECT_EQ(image.pixel(103 + x, 4 + 69), kBlue) << x;
    }
    EXPECT_EQ(image.pixel(103 + 20, 10), kWhite);
    // Horizontal lines at nearest(k x 69 / 5) = 14, 28, 41, 55, over columns 0 .. 93.
    for (int y : {14, 28, 41, 55}) {
        EXPECT_EQ(image.pixel(103, 4 + y), kGreen) << y;
        EXPECT_EQ(image.pixel(103 + 93, 4 + y), kGreen) << y;
        EXPECT_EQ(image.pixel(103 + 94, 4 + y), kBlue) << y;
    }
}

TEST_F(BoxerView, RightDragTogglesTheRectangle) {
    TBlockList list = FlatBlocks(12);
    m_Boxer.SetBlocks(&list);
    Show();
    QSignalSpy changed(&m_Boxer, &TBoxer::SelectionChanged);
    // From cell (1, 0) to cell (0, 1): blocks 0, 1, 4, 5.
    QTest::mousePress(&m_Boxer, Qt::RightButton, {}, InCell(1, 0));
    QTest::mouseRelease(&m_Boxer, Qt::RightButton, {}, InCell(0, 1));
    EXPECT_EQ(m_Boxer.SelectedCount(), 4);
    for (int i : {0, 1, 4, 5}) EXPECT_TRUE(list[i]->Selected) << i;
    EXPECT_EQ(m_Boxer.CurrentCell(), (TGridPoint{1, 0}));
    EXPECT_EQ(changed.count(), 1);
    // Redrawn at once in the selected colour.
    EXPECT_EQ(m_Boxer.grab().toImage().pixel(InCell(0, 1, 50, 34)), kRed);
    // A right click toggles one block back.
    QTest::mouseClick(&m_Boxer, Qt::RightButton, {}, InCell(0, 1));
    EXPECT_FALSE(list[4]->Selected);
    EXPECT_EQ(m_Boxer.SelectedCount(), 3);
    // Over the end of the box: rows 2 and 3 hold blocks 8 .. 11 only.
    QTest::mousePress(&m_Boxer, Qt::RightButton, {}, InCell(3, 3));
    QTest::mouseRelease(&m_Boxer, Qt::RightButton, {}, InCell(0, 2));
    EXPECT_EQ(m_Boxer.SelectedCount(), 7);
    // A left press moves the current cell and toggles nothing; it asks for a drag.
    QSignalSpy drag(&m_Boxer, &TBoxer::DragBlocksRequested);
    QTest::mouseClick(&m_Boxer, Qt::LeftButton, {}, InCell(2, 1));
    EXPECT_EQ(m_Boxer.CurrentCell(), (TGridPoint{2, 1}));
    EXPECT_EQ(m_Boxer.SelectedCount(), 7);
    ASSERT_EQ(drag.count(), 1);
    EXPECT_EQ(drag.at(0).at(0).toInt(), 7);
}

TEST_F(BoxerView, RightReleaseInTheMarginsReachesTheNextRowAndPage) {
    TBlockList list = FlatBlocks(40);
    m_Boxer.SetBlocks(&list);
    Show();
    const int bottomMargin = m_Boxer.height() - 2;
    ASSERT_EQ(m_Boxer.CellAt({InCell(3, 3).x(), bottomMargin}).Y, 4);
    // Cell (3, 3) to the margin below it: blocks 15 and 19 (19 is on the next page).
    QTest::mousePress(&m_Boxer, Qt::RightButton, {}, InCell(3, 3));
    QTest::mouseRelease(&m_Boxer, Qt::RightButton, {}, QPoint(InCell(3, 3).x(), bottomMargin));
    EXPECT_TRUE(list[15]->Selected);
    EXPECT_TRUE(list[19]->Selected);
    EXPECT_EQ(m_Boxer.SelectedCount(), 2);
    // A press in the right margin makes column Columns current: the next row's first block.
    const QPoint rightMargin(m_Boxer.ScrollBar()->x() - 1, InCell(0, 1).y());
    ASSERT_EQ(m_Boxer.CellAt(rightMargin).X, 4);
    QTest::mouseClick(&m_Boxer, Qt::RightButton, {}, rightMargin);
    EXPECT_EQ(m_Boxer.CurrentCell(), (TGridPoint{4, 1}));
    EXPECT_EQ(m_Boxer.BlockIndex(m_Boxer.CurrentCell()), 8);
    EXPECT_TRUE(list[8]->Selected);
    // Released outside the view, left of and above it: the nearest cells.
    QTest::mousePress(&m_Boxer, Qt::RightButton, {}, InCell(0, 0));
    QTest::mouseRelease(&m_Boxer, Qt::RightButton, {}, QPoint(-500, -500));
    EXPECT_TRUE(list[0]->Selected);
    EXPECT_EQ(m_Boxer.SelectedCount(), 4);
}

TEST_F(BoxerView, MouseMoveReportsTheBlockAndThePointInItsCell) {
    TBlockList list = FlatBlocks(5);
    m_Boxer.SetBlocks(&list);
    Show();
    QSignalSpy moves(&m_Boxer, &TBoxer::BoxesMouseEvent);
    QSignalSpy readouts(&m_Boxer, &TBoxer::MouseReadoutChanged);
    QTest::mouseMove(&m_Boxer, QPoint(103 + 47, 4 + 23));
    ASSERT_GE(moves.count(), 1);
    EXPECT_EQ(moves.last().at(0).toInt(), 1);
    EXPECT_EQ(moves.last().at(1).toInt(), 47);
    EXPECT_EQ(moves.last().at(2).toInt(), 23);
    const auto readout = readouts.last().at(0).value<TMouseReadout>();
    EXPECT_TRUE(readout.Valid);
    EXPECT_DOUBLE_EQ(readout.Time, 50.0);
    // In a gap: no point, and the block number is not checked against the box.
    QTest::mouseMove(&m_Boxer, QPoint(101, 250));
    EXPECT_EQ(moves.last().at(0).toInt(), 13);
    EXPECT_EQ(moves.last().at(1).toInt(), -1);
    EXPECT_FALSE(readouts.last().at(0).value<TMouseReadout>().Valid);
    // Leaving the view from over a block: no block and no point.
    QTest::mouseMove(&m_Boxer, QPoint(103 + 47, 4 + 23));
    ASSERT_TRUE(readouts.last().at(0).value<TMouseReadout>().Valid);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&m_Boxer, &leave);
    EXPECT_EQ(moves.last().at(0).toInt(), -1);
    EXPECT_EQ(moves.last().at(1).toInt(), -1);
    EXPECT_EQ(moves.last().at(2).toInt(), -1);
    EXPECT_FALSE(readouts.last().at(0).value<TMouseReadout>().Valid);
}

TEST_F(BoxerView, ScrollBarAppearsAt17BlocksFor16Cells) {
    Show();
    TBlockList sixteen = FlatBlocks(16);
    TBlockList seventeen = FlatBlocks(17);
    m_Boxer.SetBlocks(&sixteen);
    EXPECT_TRUE(m_Boxer.ScrollBar()->isHidden());
    EXPECT_EQ(m_Boxer.CellSize().X, 94);
    m_Boxer.SetBlocks(&seventeen);
    EXPECT_FALSE(m_Boxer.ScrollBar()->isHidden());
    EXPECT_EQ(m_Boxer.ScrollBar()->maximum(), 16);
    EXPECT_EQ(m_Boxer.ScrollBar()->pageStep(), 16);
    EXPECT_EQ(m_Boxer.focusWidget(), m_Boxer.ScrollBar());
    const int s = m_Boxer.ScrollBar()->width();
    EXPECT_EQ(m_Boxer.ScrollBar()->geometry(), QRect(400 - s, 0, s, 300));
    EXPECT_EQ(m_Boxer.CellSize().X, (400 - s - 15) / 4 - 2);
    // To the end: the last block alone in the first cell.
    m_Boxer.ScrollBar()->setValue(16);
    EXPECT_EQ(m_Boxer.BlockIndex(0, 0), 16);
    QImage image = m_Boxer.grab().toImage();
    EXPECT_EQ(image.pixel(InCell(0, 0, 50, 34)), kBlack);
    EXPECT_EQ(image.pixel(InCell(1, 0, 50, 34)), kWhite);
    // Back to 16 blocks: hidden, the first block in the first cell, the focus on the view.
    m_Boxer.SetBlocks(&sixteen);
    EXPECT_TRUE(m_Boxer.ScrollBar()->isHidden());
    EXPECT_EQ(m_Boxer.BlockIndex(0, 0), 0);
    EXPECT_EQ(m_Boxer.focusWidget(), &m_Boxer);
}

TEST_F(BoxerView, ScrollBarKeysStepByRowsBlocksAndPages) {
    TBlockList list = FlatBlocks(40);
    m_Boxer.SetBlocks(&list);
    Show();
    QScrollBar* bar = m_Boxer.ScrollBar();
    struct TStep {
        Qt::Key Key;
        int Position;
    };
    const TStep steps[] = {{Qt::Key_Right, 4},     {Qt::Key_Right, 8},     {Qt::Key_Left, 4},
                           {Qt::Key_Down, 5},      {Qt::Key_Up, 4},        {Qt::Key_PageDown, 20},
                           {Qt::Key_PageDown, 36}, {Qt::Key_PageDown, 39}, {Qt::Key_Right, 39},
                           {Qt::Key_Home, 0},      {Qt::Key_Left, 0},      {Qt::Key_End, 39}};
    for (const TStep& step : steps) {
        QTest::keyClick(bar, step.Key);
        EXPECT_EQ(bar->value(), step.Position) << step.Key;
        EXPECT_EQ(m_Boxer.BlockIndex(0, 0), step.Position);
    }
    // Other keys reach the view's gain keys.
    QTest::keyClick(bar, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(m_Boxer.Gain(), 1.5);
}

TEST_F(BoxerView, LayoutChangesReevaluateTheScrollBar) {
    TBlockList list = FlatBlocks(20);
    m_Boxer.SetBlocks(&list);
    EXPECT_FALSE(m_Boxer.ScrollBar()->isHidden());
    m_Boxer.SetLayout(5, 4);
    EXPECT_TRUE(m_Boxer.ScrollBar()->isHidden());
    EXPECT_EQ(m_Boxer.ScrollBar()->pageStep(), 20);
    EXPECT_EQ(m_Boxer.CellSize(), (TGridPoint{(400 - 18) / 5 - 2, 69}));
    m_Boxer.SetColumns(0); // brought into range
    EXPECT_EQ(m_Boxer.Columns(), 1);
    m_Boxer.SetRows(99);
    EXPECT_EQ(m_Boxer.Rows(), 20);
    m_Boxer.SetGap(0);
    EXPECT_EQ(m_Boxer.CellOrigin({0, 0}), (TGridPoint{1, 1}));
}

TEST_F(BoxerView, ArrowKeysKeepPagingAfterACellIsPressed) {
    TBlockList list = FlatBlocks(40);
    m_Boxer.SetBlocks(&list);
    Show();
    m_Boxer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_Boxer));
    ASSERT_EQ(QApplication::focusWidget(), m_Boxer.ScrollBar());
    // Pressing a cell marks it; the keys still go to the scroll bar.
    QTest::mouseClick(&m_Boxer, Qt::LeftButton, {}, InCell(1, 1));
    QTest::mouseClick(&m_Boxer, Qt::RightButton, {}, InCell(2, 1));
    EXPECT_EQ(QApplication::focusWidget(), m_Boxer.ScrollBar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(m_Boxer.ScrollBar()->value(), 16);
    EXPECT_EQ(m_Boxer.BlockIndex(0, 0), 16);
}

TEST_F(BoxerView, TheWheelScrollsARowPerNotchAndWithCtrlChangesTheGain) {
    TBlockList list = FlatBlocks(40); // 4 columns: ten rows, the last position 39
    m_Boxer.SetBlocks(&list);
    Show();
    QScrollBar* bar = m_Boxer.ScrollBar();
    const auto wheel = [](QWidget* target, int angle, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF at(5, 5);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    struct TStep {
        QWidget* Target;
        int Angle; // eighths of a degree, 120 a notch; negative: towards the user
        int Position;
    };
    const TStep steps[] = {
        {&m_Boxer, -120, 4},
        {&m_Boxer, -240, 12},
        {&m_Boxer, 120, 8},
        // Half notches add up; a turn back starts afresh.
        {&m_Boxer, -60, 8},
        {&m_Boxer, -60, 12},
        {&m_Boxer, -60, 12},
        {&m_Boxer, 60, 12},
        {&m_Boxer, 60, 8},
        // Over the scroll bar the same row per notch, not its own step of blocks.
        {bar, -120, 12},
        {bar, 120, 8},
        // Never past the ends.
        {&m_Boxer, 1200, 0},
        {&m_Boxer, -12000, 39},
        {&m_Boxer, -120, 39}};
    for (const TStep& step : steps) {
        wheel(step.Target, step.Angle);
        EXPECT_EQ(bar->value(), step.Position) << step.Angle;
        EXPECT_EQ(m_Boxer.BlockIndex(0, 0), step.Position) << step.Angle;
    }
    EXPECT_EQ(m_Boxer.Gain(), 1.0);

    // With Ctrl: a step of the gain scale up (away from the user) or down per notch, as Ctrl and
    // the keypad's plus and minus; the blocks stay where they are.
    m_Boxer.SetShowGrid(true);
    const struct {
        QWidget* Target;
        int Angle;
        double Gain;
    } gains[] = {{&m_Boxer, 120, 1.5}, {&m_Boxer, -360, 0.5}, {bar, 120, 0.7}};
    for (const auto& g : gains) {
        wheel(g.Target, g.Angle, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(m_Boxer.Gain(), g.Gain) << g.Angle;
        EXPECT_EQ(bar->value(), 39);
    }
    // The grid comes back over the redrawn curves, as after the gain keys.
    const QImage& image = m_Boxer.Surface();
    const TGridPoint o = m_Boxer.CellOrigin({0, 0});
    const int x =
        o.X + TBoxerGeometry::GridLineOffset(1, m_Boxer.CellSize().X, m_Boxer.GridVertical());
    EXPECT_EQ(image.pixel(x, o.Y + 5), m_Boxer.ColorGrid().rgb());
}

// Two results of one operation, pulses of 10 and 30 mV above a baseline, each stored at a step of
// its own: drawn at one scale, their pulses stand in the ratio of their values.
TEST_F(BoxerView, ResultsOfDifferentAmplitudeAreDrawnAtOneScale) {
    TBlockList source;
    for (const double pulse : {10.0, 30.0})
        source.push_back(
            RecordedBlock([](int i) { return static_cast<std::int16_t>(i >= 500 ? 1000 : 0); },
                          1001, pulse / 1000 * 4096, -70));
    TBlockList results = SubtractBaselines(source, MakeFrameSpan(1, 9));
    ASSERT_NE(results[0]->Scale, results[1]->Scale);
    m_Boxer.SetBlocks(&results);
    const QImage image = Render();
    const int h = m_Boxer.CellSize().Y;
    const TGridPoint a = m_Boxer.CellOrigin({0, 0});
    const TGridPoint b = m_Boxer.CellOrigin({1, 0});
    // Columns 20 (before the pulse) and 80 (on it) of each area.
    const int base = CurveRow(image, a, 20, h);
    EXPECT_EQ(CurveRow(image, b, 20, h), base);
    const int low = base - CurveRow(image, a, 80, h);
    const int high = base - CurveRow(image, b, 80, h);
    EXPECT_EQ(low, 21); // 69 rows span 30 / 0.9 mV
    EXPECT_EQ(high, 3 * low);
}

// The last, shorter segment of a recording takes its share of the width; stretched, the whole.
TEST_F(BoxerView, AShorterBlockTakesItsShareOfTheWidthUnlessStretched) {
    TBlockList list;
    for (const double ms : {100.0, 100.0, 40.0})
        list.push_back(RecordedBlock([](int) -> std::int16_t { return 0; }, 401, 1, 0, ms));
    m_Boxer.SetBlocks(&list);
    QImage image = Render();
    const int row = 34; // the middle row of 69
    const TGridPoint full = m_Boxer.CellOrigin({0, 0});
    const TGridPoint part = m_Boxer.CellOrigin({2, 0});
    EXPECT_EQ(image.pixel(full.X + 93, full.Y + row), kBlack);
    // 40 of 100 ms: 38 of 94 pixels (37.6), the line short of its end point.
    EXPECT_EQ(image.pixel(part.X + 37, part.Y + row), kBlack);
    for (int x = 38; x < 94; ++x) ASSERT_EQ(image.pixel(part.X + x, part.Y + row), kWhite) << x;
    m_Boxer.SetStretchToPane(true);
    image = Render();
    EXPECT_EQ(image.pixel(part.X + 93, part.Y + row), kBlack);
}

// The readout under a mouse that stands still follows what comes under it: a scroll, a gain key,
// another view.
TEST_F(BoxerView, TheReadoutFollowsAScrollAndAGainChangeUnderAStillMouse) {
    TBlockList list = FlatBlocks(40);
    m_Boxer.SetBlocks(&list);
    Show();
    QSignalSpy readouts(&m_Boxer, &TBoxer::MouseReadoutChanged);
    const auto last = [&] { return readouts.last().at(0).value<TMouseReadout>(); };
    QTest::mouseMove(&m_Boxer, InCell(0, 0, 10, 0));
    ASSERT_TRUE(last().Valid);
    EXPECT_EQ(last().Block, list[0].get());
    EXPECT_DOUBLE_EQ(last().Value, 5.0); // Scale 10, the top edge
    Wheel(&m_Boxer, -120);
    EXPECT_EQ(last().Block, list[4].get());
    QTest::keyClick(&m_Boxer, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(last().Value, 5.0 / 1.5);
    m_Boxer.SetView(dvNorP);
    EXPECT_TRUE(last().Ratio);
    // Gone from the view: nothing follows.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&m_Boxer, &leave);
    const qsizetype count = readouts.count();
    Wheel(&m_Boxer, -120);
    EXPECT_EQ(readouts.count(), count);
}

// A trace of -71 mV with spikes to +30 mV on a pane of +-1000 mV is a flat line; View > Fit (and
// its key) fits the view on show: the real view to the blocks' range, the linearised view to
// their departure from the baseline.
TEST_F(BoxerView, FitFillsThePaneWithTheBlocks) {
    TBlockList list;
    list.push_back(RestingWithSpikes());
    list.push_back(RestingWithSpikes());
    QMenu menu;
    m_Boxer.SetMenu(&menu);
    QAction* fit = menu.actions().front();
    ASSERT_EQ(fit->text(), "&Fit");
    EXPECT_EQ(fit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    m_Boxer.SetBlocks(&list);
    const int h = m_Boxer.CellSize().Y;
    // The rows the curve of cell (0, 0) takes.
    const auto rows = [&] {
        const QImage image = Render();
        const TGridPoint o = m_Boxer.CellOrigin({0, 0});
        int top = h, bottom = 0;
        for (int x = 20; x < m_Boxer.CellSize().X; ++x)
            for (int y = 0; y <= h; ++y)
                if (image.pixel(o.X + x, o.Y + y) == kBlack) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair{top, bottom};
    };
    const auto [flatTop, flatBottom] = rows();
    EXPECT_LE(flatBottom - flatTop, 4);
    fit->trigger();
    EXPECT_EQ(m_Boxer.Gain(), 17);
    EXPECT_NEAR(m_Boxer.Offset(), -20.5, 0.05);
    const auto [top, bottom] = rows();
    EXPECT_GE(top, 3);
    EXPECT_LE(bottom, h - 3);
    EXPECT_GE(bottom - top, h * 8 / 10);

    m_Boxer.SetView(dvLine);
    EXPECT_EQ(m_Boxer.Gain(), 1);
    fit->trigger();
    EXPECT_EQ(m_Boxer.Gain(), 8.9);
    const auto [lineTop, lineBottom] = rows();
    EXPECT_EQ(lineBottom, 34); // the baseline on the middle row
    EXPECT_LE(lineTop, 5);
    m_Boxer.SetView(dvReal);
    EXPECT_EQ(m_Boxer.Gain(), 17);
}

// The onsets of a box's events are ticks at the bottom of their cells, where the curve draws
// their time (a shorter block over its share of the width); nothing else changes, and a box
// without events draws none.
TEST_F(BoxerView, EventOnsetsAreTicksAtTheBottomOfTheirCells) {
    TBlockList list;
    for (const double ms : {100.0, 100.0, 40.0})
        list.push_back(RecordedBlock([](int) -> std::int16_t { return 0; }, 401, 1, 0, ms));
    m_Boxer.SetBlocks(&list);
    const QImage plain = Render();
    m_Boxer.SetEventOnsets({{25.0, 100.0}, {}, {20.0}});
    const QImage marked = Render();
    const QRgb tick = m_Boxer.ColorEvents().rgb();
    const TGridPoint a = m_Boxer.CellOrigin({0, 0});
    const TGridPoint c = m_Boxer.CellOrigin({2, 0});
    // 25 of 100 ms: 23.5 of 94 pixels, at 24; 100 ms at the last column; 20 of 40 ms over 37.6
    // pixels at 19. Five rows high, up from the area's last row (68).
    std::vector<QPoint> ticks;
    for (const int x : {a.X + 24, a.X + 93, c.X + 19})
        for (int y = 64; y <= 68; ++y) ticks.emplace_back(x, a.Y + y);
    for (const QPoint& p : ticks) EXPECT_EQ(marked.pixel(p), tick) << p.x() << "," << p.y();
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) changed += plain.pixel(x, y) != marked.pixel(x, y);
    EXPECT_EQ(changed, static_cast<int>(ticks.size()));
    m_Boxer.SetEventOnsets({});
    EXPECT_EQ(Render(), plain);
}
