// Frames editor geometry: the time axis both ways, curve points, drag windows, marker lengths,
// frame colours, label texts and the view switches.
#include "core/frames/TFramesEditorGeometry.h"
#include "core/base/Errors.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TFramesEditorGeometry, TimeToXRoundsHalvesToEven) {
    struct Case {
        double maxTime;
        int width;
        double t;
        int x;
    } cases[] = {
        {100, 400, 21, 84},   {100, 400, 0, 0},
        {100, 400, 100, 400}, {100, 400, 0.125, 0}, // 0.5 px goes to 0
        {100, 400, 0.375, 2},                       // 1.5 px goes to 2
        {100, 400, -5, -20},                        // before the axis
        {123, 400, 120, 390},                       // 390.24
        {200, 300, 250, 375},                       // beyond the axis
    };
    for (const Case& c : cases) {
        const TFramesEditorGeometry g(c.maxTime, c.width);
        EXPECT_EQ(g.TimeToX(c.t), c.x) << c.maxTime << " " << c.width << " " << c.t;
    }
}

TEST(TFramesEditorGeometry, XToTimeUsesWidthLessTwo) {
    const TFramesEditorGeometry g(100, 402);
    EXPECT_DOUBLE_EQ(g.XToTime(0), 0.0);
    EXPECT_DOUBLE_EQ(g.XToTime(400), 100.0);
    EXPECT_DOUBLE_EQ(g.XToTime(84), 21.0);
    EXPECT_DOUBLE_EQ(g.XToTime(-8), -2.0);
    // Not the exact inverse of TimeToX: the axis is stretched by two pixels.
    EXPECT_EQ(g.TimeToX(g.XToTime(400)), 402);
}

TEST(TFramesEditorGeometry, DegenerateAxesRaiseDivisionByZero) {
    EXPECT_THROW(TFramesEditorGeometry(100, 2).XToTime(5), EDivisionByZero);
    EXPECT_THROW(TFramesEditorGeometry(0, 400).TimeToX(5), EDivisionByZero);
    EXPECT_NO_THROW(TFramesEditorGeometry(100, 0).XToTime(5));
}

TEST(TFramesEditorGeometry, DragSpanOrdersTheEnds) {
    const TFramesEditorGeometry g(100, 402);
    EXPECT_EQ(g.DragSpan(80, 200), MakeFrameSpan(20, 50));
    EXPECT_EQ(g.DragSpan(200, 80), MakeFrameSpan(20, 50));
    // A click without movement: Start = Finish.
    EXPECT_EQ(g.DragSpan(120, 120), MakeFrameSpan(30, 30));
    // A release left of the area gives a negative Start.
    EXPECT_EQ(g.DragSpan(40, -20), MakeFrameSpan(-5, 10));
    // Dragging to 120 ms on a 100 ms axis.
    EXPECT_EQ(g.DragSpan(100, 480), MakeFrameSpan(25, 120));
}

TEST(TFramesEditorGeometry, CurvePointsSpreadOverTheDuration) {
    const TFramesEditorGeometry g(200, 400);
    // A 100 ms block on a 200 ms axis fills half the width; point j at j / c of the duration.
    EXPECT_EQ(g.CurvePointX(100, 0, 501), 0);
    EXPECT_EQ(g.CurvePointX(100, 250, 501), 100); // 99.8
    EXPECT_EQ(g.CurvePointX(100, 500, 501), 200); // 199.6, short of the full 200
    EXPECT_EQ(TFramesEditorGeometry(100, 400).CurvePointX(100, 500, 501), 399); // 399.2
}

TEST(TFramesEditorGeometry, MarkersAndTextPlaces) {
    EXPECT_EQ(MarkerLength(200, false), 200);
    EXPECT_EQ(MarkerLength(200, true), 66);
    EXPECT_EQ(MarkerLength(2, true), 0);
    EXPECT_EQ(MarkerTextLeft(100, 7), 97);
    EXPECT_EQ(MarkerTextLeft(100, 8), 96);
    EXPECT_EQ(kMarkerTextTop, 3);
}

TEST(TFramesEditorGeometry, FrameColorsByKindModTwelve) {
    const TRgb expected[12] = {{255, 0, 255}, {0, 0, 255}, {0, 255, 0},   {255, 255, 0},
                               {0, 255, 255}, {0, 128, 0}, {128, 128, 0}, {128, 0, 128},
                               {128, 0, 0},   {0, 0, 128}, {0, 128, 128}, {255, 255, 255}};
    for (int kind = 0; kind < 12; ++kind) {
        EXPECT_EQ(FrameColor(kind), expected[kind]) << kind;
        EXPECT_EQ(FrameColor(kind + 12), expected[kind]) << kind + 12;
    }
    EXPECT_EQ(FrameColor(255), expected[3]);

    TFrame frame;
    frame.Kind = 1;
    EXPECT_EQ(FrameMarkerColor(0, frame), (TRgb{255, 0, 0}));
    EXPECT_EQ(FrameMarkerColor(1, frame), (TRgb{255, 0, 0}));
    EXPECT_EQ(FrameMarkerColor(2, frame), (TRgb{0, 0, 255}));
}

TEST(TFramesEditorGeometry, LabelTexts) {
    EXPECT_EQ(FramePointsText(MakeFrameSpan(1, 10)), " 1.00 - 10.00 ms");
    EXPECT_EQ(FramePointsText(MakeFrameSpan(21, 30)), " 21.00 - 30.00 ms");
    EXPECT_EQ(FramePointsText(MakeFrameSpan(-2.5, 123.456)), " -2.50 - 123.46 ms");
    // Nothing that rounds to zero shows a minus sign.
    EXPECT_EQ(FramePointsText(MakeFrameSpan(-0.001, 0)), " 0.00 - 0.00 ms");
    EXPECT_EQ(FramePointsText(MakeFrameSpan(1.5, 2), ','), " 1,50 - 2,00 ms");
    EXPECT_EQ(MousePosText(12.5), "12.50 ms ");
    EXPECT_EQ(MousePosText(-0.004), "0.00 ms ");
    EXPECT_EQ(FrameButtonCaption(0), "&0");
    EXPECT_EQ(FrameButtonCaption(12), "&12");
}

TEST(TFramesEditorGeometry, FrameTypeCaptions) {
    TFrameSet set = DefaultFrameSet();
    set.SetCount(8); // frames 5, 6, 7 take kinds 5, 6, 7
    EXPECT_EQ(FrameTypeCaption(0, set), "frame for baseline");
    EXPECT_EQ(FrameTypeCaption(1, set), "frame for norma");
    EXPECT_EQ(FrameTypeCaption(2, set), "frame for Mean");
    EXPECT_EQ(FrameTypeCaption(6, set), "frame for Peak latency");
    EXPECT_EQ(FrameTypeCaption(7, set), "frame for Rise 10-90");
    set.Frame(3).Kind = 4;
    EXPECT_EQ(FrameTypeCaption(3, set), "frame for MinLatency");
}

TEST(TFramesEditorGeometry, SelectionAndCountRules) {
    EXPECT_EQ(InitialFrameButton(5), 2);
    EXPECT_EQ(InitialFrameButton(3), 2);
    EXPECT_EQ(InitialFrameButton(2), 1);
    EXPECT_EQ(FrameCountAfterSetNumber(5, 7), 7);
    EXPECT_EQ(FrameCountAfterSetNumber(5, 2), 2);
    EXPECT_EQ(FrameCountAfterSetNumber(5, 1), 5);
}

TEST(TFramesEditorGeometry, ViewSwitches) {
    struct Case {
        TViewType from, f11, f12;
    } cases[] = {
        {dvReal, dvLine, dvNorN},
        {dvLine, dvReal, dvNorN},
        {dvNorP, dvLine, dvNorN},
        {dvNorN, dvLine, dvNorP},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ViewAfterF11(c.from), c.f11) << int(c.from);
        EXPECT_EQ(ViewAfterF12(c.from), c.f12) << int(c.from);
    }
}

// A part of the axis: the whole axis's arithmetic when it starts at 0, shifted otherwise; the curve
// points and the times of marks on them; the points a zoomed axis draws.
TEST(TFramesEditorGeometry, ZoomedAxis) {
    // The whole axis given as a part of itself converts to the same pixels and times.
    for (const double maxTime : {100.0, 123.0, 37.3}) {
        const TFramesEditorGeometry whole(maxTime, 402), part(MakeFrameSpan(0, maxTime), 402);
        for (const double t : {-5.0, 0.0, 0.125, 21.0, 36.9, 99.99, 120.0})
            EXPECT_EQ(whole.TimeToX(t), part.TimeToX(t)) << maxTime << " " << t;
        for (int x = -10; x < 420; x += 7) EXPECT_EQ(whole.XToTime(x), part.XToTime(x));
        for (int j = 0; j < 501; j += 13)
            EXPECT_EQ(whole.CurvePointX(100, j, 501), part.CurvePointX(100, j, 501));
    }
    // 20 .. 30 ms across 402 pixels.
    const TFramesEditorGeometry g(MakeFrameSpan(20, 30), 402);
    EXPECT_EQ(g.First(), 20.0);
    EXPECT_EQ(g.MaxTime(), 30.0);
    EXPECT_EQ(g.TimeToX(20), 0);
    EXPECT_EQ(g.TimeToX(25), 201);
    EXPECT_EQ(g.TimeToX(30), 402);
    EXPECT_EQ(g.TimeToX(10), -402);
    EXPECT_DOUBLE_EQ(g.XToTime(0), 20.0);
    EXPECT_DOUBLE_EQ(g.XToTime(400), 30.0);
    // 501 points over 100 ms: point j at j / 501 of it.
    EXPECT_EQ(g.CurvePointX(100, 0, 501), -804);
    EXPECT_EQ(g.CurvePointX(100, 125, 501), 199); // 24.95 ms, 198.99
    // A mark at a sample's time sits on that sample's point, and between points in between.
    for (int j : {100, 125, 150})
        EXPECT_EQ(g.CurveTimeX(100, j * 0.2, 501), g.CurvePointX(100, j, 501)) << j;
    EXPECT_EQ(g.CurveTimeX(100, 25.1, 501),
              (g.CurvePointX(100, 125, 501) + g.CurvePointX(100, 126, 501) + 1) / 2);

    // The points on the axis, and one more either side; every point of the whole axis.
    const TFramesEditorGeometry::TPointRange shown = g.VisiblePoints(100, 501);
    EXPECT_LT(g.CurvePointX(100, shown.First, 501), 0);
    EXPECT_GT(g.CurvePointX(100, shown.Last, 501), 402);
    EXPECT_LT(g.CurvePointX(100, shown.First - 1, 501), 0);
    EXPECT_GT(g.CurvePointX(100, shown.Last + 1, 501), 402);
    EXPECT_LT(shown.Last - shown.First, 60); // 50 points a 10 ms axis
    const TFramesEditorGeometry::TPointRange all =
        TFramesEditorGeometry(100, 402).VisiblePoints(50, 501);
    EXPECT_EQ(all.First, 0);
    EXPECT_EQ(all.Last, 500);
    EXPECT_GT(TFramesEditorGeometry(MakeFrameSpan(200, 300), 402).VisiblePoints(100, 501).First,
              499);
    EXPECT_LT(TFramesEditorGeometry(100, 402).VisiblePoints(100, 0).Last, 0);
}

TEST(TFramesEditorGeometry, WheelZoomAndFitToFrames) {
    const TFrameSpan whole = MakeFrameSpan(0, 100);
    // In by 2 about 30 ms on the whole axis: 30 keeps its place, at 30 % of the axis.
    const auto in = ZoomedSpan(whole, 2, 30, whole);
    ASSERT_TRUE(in);
    EXPECT_DOUBLE_EQ(in->Start, 15);
    EXPECT_DOUBLE_EQ(in->Finish, 65);
    // Out again past the whole axis: the whole axis.
    EXPECT_EQ(ZoomedSpan(*in, 0.5, 30, whole), std::nullopt);
    EXPECT_EQ(ZoomedSpan(*in, 0.4, 30, whole), std::nullopt);
    // Kept inside the whole axis, and never shorter than kMinShownTime.
    const auto edge = ZoomedSpan(MakeFrameSpan(80, 100), 0.8, 99, whole);
    ASSERT_TRUE(edge);
    EXPECT_DOUBLE_EQ(edge->Finish, 100);
    EXPECT_DOUBLE_EQ(edge->Start, 75);
    const auto deep = ZoomedSpan(MakeFrameSpan(10, 10.02), 100, 10.01, whole);
    ASSERT_TRUE(deep);
    EXPECT_NEAR(deep->Finish - deep->Start, kMinShownTime, 1e-12);
    EXPECT_NEAR(deep->Start + kMinShownTime / 2, 10.01, 1e-12);

    // The five default frames, 1 .. 50 ms: with a twentieth of that on either side.
    const TFrameSet frames = DefaultFrameSet();
    const auto fit = FitToFramesSpan(frames, MakeFrameSpan(0, 1000));
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->Start, 1 - 49.0 / 20);
    EXPECT_DOUBLE_EQ(fit->Finish, 50 + 49.0 / 20);
    // Frames that span the axis: the whole axis.
    EXPECT_EQ(FitToFramesSpan(frames, MakeFrameSpan(0, 52)), std::nullopt);
    // Frames of no width at one time.
    TFrameSet point = DefaultFrameSet();
    for (int i = 0; i < point.Count(); ++i) point.Frame(i).Span = MakeFrameSpan(5, 5);
    const auto narrow = FitToFramesSpan(point, whole);
    ASSERT_TRUE(narrow);
    EXPECT_NEAR(narrow->Finish - narrow->Start, kMinShownTime, 1e-12);
}

// A double click means the frame whose marker is near, else the narrowest window around it.
TEST(TFramesEditorGeometry, FrameUnderTheMouse) {
    TFrameSet frames = DefaultFrameSet(); // 1-10, 11-20, 21-30, 31-40, 41-50
    frames.Frame(4).Span = MakeFrameSpan(22, 28);
    const TFramesEditorGeometry g(100, 400); // 4 pixels a ms
    struct TCase {
        int X, Selected, Frame;
    } cases[] = {
        {84, -1, 2},  // on frame 2's start (21 ms)
        {85, -1, 2},  // nearer it than frame 4's start (22 ms)
        {87, -1, 4},  // nearer frame 4's start
        {86, -1, 2},  // as near to both: the first
        {86, 4, 4},   // as near to both: the selected one
        {100, -1, 4}, // inside frames 2 and 4: the narrower
        {100, 2, 4},  // the narrower still
        {116, -1, 2}, // inside frame 2 alone, past 4's finish, out of reach of both markers
        {300, -1, -1}, {-50, 0, -1},
    };
    for (const TCase& c : cases) EXPECT_EQ(FrameAt(frames, g, c.X, c.Selected), c.Frame) << c.X;
    // Equal windows: the selected one.
    frames.Frame(3).Span = MakeFrameSpan(22, 28);
    EXPECT_EQ(FrameAt(frames, g, 100, 3), 3);
    EXPECT_EQ(FrameAt(frames, g, 100, 4), 4);
}

TEST(TFramesEditorGeometry, TypedWindowsAndTheirTimes) {
    EXPECT_EQ(FrameWindowError(MakeFrameSpan(5, 8), 100), std::nullopt);
    EXPECT_EQ(FrameWindowError(MakeFrameSpan(0, 100), 100), std::nullopt);
    EXPECT_EQ(FrameWindowError(MakeFrameSpan(7, 7), 100), std::nullopt); // one sample
    EXPECT_EQ(FrameWindowError(MakeFrameSpan(500, 900), NAN), std::nullopt);
    EXPECT_EQ(FrameWindowError(MakeFrameSpan(8, 5), 100),
              "The finish 5.00 ms lies before the start 8.00 ms: Start and Finish lie from 0.00 "
              "to 100.00 ms, the finish at or after the start");
    EXPECT_EQ(FrameWindowError(MakeFrameSpan(20, 120), 100),
              "The finish 120.00 ms lies beyond the blocks: Start and Finish lie from 0.00 to "
              "100.00 ms");
    EXPECT_EQ(FrameWindowError(MakeFrameSpan(150, 160), 99.5, ','),
              "The finish 160,00 ms lies beyond the blocks: Start and Finish lie from 0,00 to "
              "99,50 ms");
    EXPECT_EQ(FrameWindowError(MakeFrameSpan(-1, 10), NAN),
              "The start -1.00 ms lies before the blocks: Start and Finish lie from 0.00 ms on");
    EXPECT_TRUE(FrameWindowError(MakeFrameSpan(INFINITY, 10), 100));

    EXPECT_EQ(FrameTimeText(21), "21");
    EXPECT_EQ(FrameTimeText(10.25), "10.25");
    EXPECT_EQ(FrameTimeText(15.239999), "15.24");
    EXPECT_EQ(FrameTimeText(0.00004), "0");
    EXPECT_EQ(FrameTimeText(-0.00004), "0");
    EXPECT_EQ(FrameTimeText(-2.5, ','), "-2,5");
    EXPECT_EQ(FrameTimeText(1e300).size(), 301u);
}

// The row of a physical value as the curve of a block draws it.
TEST(TFramesEditorGeometry, RowsOfValues) {
    TCurveTransform t;
    t.Middle = 100;
    t.Base = 50;
    t.K = 0.5;
    t.Height = 200;
    // Counts of 0.25 units plus an offset of 1: the value 13.5 is the count 50, on the middle row.
    EXPECT_DOUBLE_EQ(ValueRow(t, 0.25, 1, 13.5), 100);
    EXPECT_DOUBLE_EQ(ValueRow(t, 0.25, 1, 14.5), 98); // 4 counts up, 2 rows
    EXPECT_DOUBLE_EQ(ValueRow(t, 0.25, 1, 1), 125);
    EXPECT_TRUE(std::isnan(ValueRow(t, 0, 1, 13.5)));
}
