// Frames editor geometry: the time axis both ways, curve points, drag windows, marker lengths,
// frame colours, label texts and the view switches.
#include "core/frames/TFramesEditorGeometry.h"
#include "core/base/Errors.h"

#include <gtest/gtest.h>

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
