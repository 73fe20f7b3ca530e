// TListBtnPanelLayout: where the box bar puts its buttons and which arrow buttons are enabled.
#pragma once

#include <vector>

// One button's place in the panel, in pixels from the panel's top-left corner.
struct TBtnPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Visible = false;

    friend bool operator==(const TBtnPlace&, const TBtnPlace&) = default;
};

struct TListBtnPanelLayout {
    TBtnPlace LeftButton;  // scrolls the row one button back
    TBtnPlace RightButton; // scrolls it one button on
    bool LeftEnabled = false;
    bool RightEnabled = false;
    std::vector<TBtnPlace> Buttons; // in row order; Visible false for a hidden button
};

// Lays the row out. With e = gap + bevelWidth and h = panelHeight - 2 * (e + 1): the right arrow
// stands at the right edge less e, the left arrow at e, both at top e and h high. The buttons
// follow the left arrow, gap pixels apart, from firstVisible on; a button is shown only when its
// right end lies left of the right arrow (a later, narrower one may still fit). Hidden buttons keep
// the left position that the next shown one gets. The left arrow is enabled when firstVisible > 0,
// the right arrow exactly when the last button is hidden (never when firstVisible is past the last
// button). buttonWidths are the buttons' widths in row order.
TListBtnPanelLayout ArrangeListButtons(int panelWidth, int panelHeight, int gap, int bevelWidth,
                                       int leftArrowWidth, int rightArrowWidth,
                                       const std::vector<int>& buttonWidths, int firstVisible);
