// TListBtnPanelLayout: the box bar's row layout.
#include "core/view/TListBtnPanelLayout.h"

// One pass over the widths places the row, with x as the left edge of the next button to show. The
// right arrow is placed first because its left edge is the limit that the buttons are tested
// against.
TListBtnPanelLayout ArrangeListButtons(int panelWidth, int panelHeight, int gap, int bevelWidth,
                                       int leftArrowWidth, int rightArrowWidth,
                                       const std::vector<int>& buttonWidths, int firstVisible) {
    TListBtnPanelLayout layout;
    const int e = gap + bevelWidth;
    const int h = panelHeight - 2 * (e + 1);
    layout.RightButton = {panelWidth - e - rightArrowWidth, e, rightArrowWidth, h, true};
    layout.LeftButton = {e, e, leftArrowWidth, h, true};
    int x = e + leftArrowWidth + gap;
    // With no buttons the loop leaves the right arrow alone; the last rule below then disables it.
    bool rightEnabled = false;
    const int count = static_cast<int>(buttonWidths.size());
    layout.Buttons.reserve(buttonWidths.size());
    for (int i = 0; i < count; ++i) {
        const int width = buttonWidths[i];
        // Touching the arrow already hides a button: with x = 57 and the arrow at 87, a width of
        // 30 gives 87 < 87, which is false.
        const bool visible = i >= firstVisible && x + width < layout.RightButton.Left;
        layout.Buttons.push_back({x, e, width, h, visible});
        if (visible) x += width + gap;
        // Overwritten on each pass, so the last button alone decides.
        rightEnabled = !visible;
    }
    layout.LeftEnabled = firstVisible > 0;
    if (count - 1 < firstVisible) rightEnabled = false;
    layout.RightEnabled = rightEnabled;
    return layout;
}
