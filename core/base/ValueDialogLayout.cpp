// ValueDialogLayout: the number dialogs' widths and positions.
#include "core/base/ValueDialogLayout.h"

#include <algorithm>

// Widths come first, because the positions build on them: the labels and fields chain from left to
// right, and the buttons hang on the window's middle.
TPointDialogLayout PointDialogLayout(const TPointDialogTexts& t) {
    TPointDialogLayout l;
    l.FieldWidth = t.MaxItems + 28;
    l.Width = std::max({t.Caption + 100, t.Label1 + t.Label2 + 2 * l.FieldWidth + 90,
                        t.OkButton + t.CancelButton + 30});
    l.Label1Left = 30;
    l.Field1Left = l.Label1Left + t.Label1Shown + 5;
    l.Label2Left = l.Field1Left + l.FieldWidth + 10;
    l.Field2Left = l.Label2Left + t.Label2Shown + 5;
    // In a window 300 wide, an Ok button of 60 starts at 82 and ends at 142, and Cancel starts at
    // 150.
    l.OkLeft = l.Width / 2 - t.OkButton - 8;
    l.CancelLeft = l.Width / 2;
    return l;
}

TInputNumberLayout InputNumberLayout(int captionWidth, int promptWidth, int maxWidth, int okWidth,
                                     int cancelWidth) {
    TInputNumberLayout l;
    l.FieldWidth = maxWidth + 24;
    l.Width = std::max({captionWidth + 80, promptWidth + 16, okWidth + cancelWidth + 30, 300});
    // Halves the space left over: a field of 64 in a window of 300 starts at 118.
    l.FieldLeft = (l.Width - l.FieldWidth) / 2;
    l.OkLeft = l.Width / 2 - okWidth - 8;
    l.CancelLeft = l.Width / 2;
    return l;
}
