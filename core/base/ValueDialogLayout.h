// ValueDialogLayout: window widths and control positions of the two number dialogs, in pixels.
#pragma once

// Text widths measured in the dialog's font, in pixels.
struct TPointDialogTexts {
    int Caption = 0;      // the window caption
    int Label1 = 0;       // first label text as written, its '&' included
    int Label2 = 0;       // second label text as written
    int MaxItems = 0;     // the largest value in decimal
    int OkButton = 0;     // width of the "&Ok" button
    int CancelButton = 0; // width of the "&Cancel" button
    int Label1Shown = 0;  // the first label as shown, without its '&'
    int Label2Shown = 0;  // the second label as shown
};

struct TPointDialogLayout {
    int Width = 0;      // window width
    int FieldWidth = 0; // both fields
    int Label1Left = 0;
    int Field1Left = 0;
    int Label2Left = 0;
    int Field2Left = 0;
    int OkLeft = 0;
    int CancelLeft = 0;
};

// The pair dialog: fields MaxItems text + 28 wide; window width the largest of caption + 100,
// both label texts as written + both fields + 90, and both buttons + 30. Left to right: the first
// label at 30, its field 5 after the label as shown, the second label 10 after that field, its
// field 5 after it; "&Ok" ends 8 left of the window's middle, "&Cancel" starts at the middle.
TPointDialogLayout PointDialogLayout(const TPointDialogTexts& texts);

struct TInputNumberLayout {
    int Width = 0;
    int FieldWidth = 0;
    int FieldLeft = 0;
    int OkLeft = 0;
    int CancelLeft = 0;
};

// The one-number dialog: field max text + 24 wide and centred; window width the largest of
// caption + 80, prompt + 16, both buttons + 30 and 300; buttons placed as in the pair dialog.
TInputNumberLayout InputNumberLayout(int captionWidth, int promptWidth, int maxWidth, int okWidth,
                                     int cancelWidth);
