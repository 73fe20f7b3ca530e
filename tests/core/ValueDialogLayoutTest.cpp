// The number dialogs' window widths (whichever term is largest wins) and control positions.
#include "core/base/ValueDialogLayout.h"

#include <gtest/gtest.h>

TEST(ValueDialogLayout, PairWidthTakesTheLargestTerm) {
    // Labels 40 + 30, fields 14 + 28 = 42 each: 40 + 30 + 84 + 90 = 244.
    TPointDialogTexts t{100, 40, 30, 14, 75, 75};
    EXPECT_EQ(PointDialogLayout(t).Width, 244);
    t.Caption = 200; // 300 > 244
    EXPECT_EQ(PointDialogLayout(t).Width, 300);
    t.OkButton = 200;
    t.CancelButton = 150; // 380
    EXPECT_EQ(PointDialogLayout(t).Width, 380);
}

TEST(ValueDialogLayout, PairPositions) {
    // The labels as written are 40 and 30 wide (they set the width, 244), as shown 34 and 24.
    const TPointDialogLayout l = PointDialogLayout({100, 40, 30, 14, 75, 75, 34, 24});
    EXPECT_EQ(l.Width, 244);
    EXPECT_EQ(l.FieldWidth, 42);
    EXPECT_EQ(l.Label1Left, 30);
    EXPECT_EQ(l.Field1Left, 69);
    EXPECT_EQ(l.Label2Left, 121);
    EXPECT_EQ(l.Field2Left, 150);
    EXPECT_EQ(l.OkLeft, 244 / 2 - 75 - 8);
    EXPECT_EQ(l.CancelLeft, 122);
}

TEST(ValueDialogLayout, SingleNeverNarrowerThan300) {
    EXPECT_EQ(InputNumberLayout(50, 60, 14, 75, 75).Width, 300);
    EXPECT_EQ(InputNumberLayout(250, 60, 14, 75, 75).Width, 330);
    EXPECT_EQ(InputNumberLayout(50, 320, 14, 75, 75).Width, 336);
    const TInputNumberLayout l = InputNumberLayout(50, 60, 14, 75, 75);
    EXPECT_EQ(l.FieldWidth, 38);
    EXPECT_EQ(l.FieldLeft, (300 - 38) / 2);
    EXPECT_EQ(l.OkLeft, 150 - 75 - 8);
    EXPECT_EQ(l.CancelLeft, 150);
}
