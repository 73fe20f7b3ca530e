// The box bar's layout: button positions, hidden buttons and the arrow buttons' states.
#include "core/view/TListBtnPanelLayout.h"

#include <gtest/gtest.h>

namespace {
// The main window's bar: 41 high, gap 3, bevel 1, 20-pixel arrows, 300 wide.
TListBtnPanelLayout Bar(const std::vector<int>& widths, int firstVisible, int panelWidth = 300) {
    return ArrangeListButtons(panelWidth, 41, 3, 1, 20, 20, widths, firstVisible);
}

std::vector<bool> Shown(const TListBtnPanelLayout& l) {
    std::vector<bool> v;
    for (const TBtnPlace& b : l.Buttons) v.push_back(b.Visible);
    return v;
}
} // namespace

TEST(TListBtnPanelLayout, MainBarGeometry) {
    const TListBtnPanelLayout l = Bar({40, 50}, 0);
    EXPECT_EQ(l.LeftButton, (TBtnPlace{4, 4, 20, 31, true}));
    EXPECT_EQ(l.RightButton, (TBtnPlace{300 - 4 - 20, 4, 20, 31, true}));
    ASSERT_EQ(l.Buttons.size(), 2u);
    EXPECT_EQ(l.Buttons[0], (TBtnPlace{27, 4, 40, 31, true}));
    EXPECT_EQ(l.Buttons[1], (TBtnPlace{70, 4, 50, 31, true}));
    EXPECT_FALSE(l.LeftEnabled);
    EXPECT_FALSE(l.RightEnabled);
}

TEST(TListBtnPanelLayout, HidingAndArrowStates) {
    // Right arrow at 276; buttons start at 27. Four 80-wide buttons: 27, 110, 193 (193 + 80 = 273
    // < 276 fits), 276 does not.
    struct Case {
        std::vector<int> widths;
        int firstVisible;
        std::vector<bool> shown;
        bool leftEnabled, rightEnabled;
    };
    const Case cases[] = {
        {{80, 80, 80, 80}, 0, {true, true, true, false}, false, true},
        {{80, 80, 80, 80}, 1, {false, true, true, true}, true, false},
        // A later, narrower button fits the space that a wide one left.
        {{80, 80, 100, 30}, 0, {true, true, false, true}, false, false},
        {{80, 80, 30, 100}, 0, {true, true, true, false}, false, true},
        // Exactly touching the right arrow does not fit (the right end must lie left of it).
        {{80, 80, 83}, 0, {true, true, false}, false, true},
        {{80, 80, 82}, 0, {true, true, true}, false, false},
        // firstVisible past the end: nothing shown, right arrow disabled.
        {{80, 80}, 2, {false, false}, true, false},
        {{}, 0, {}, false, false},
        {{400}, 0, {false}, false, true},
    };
    for (const Case& c : cases) {
        const TListBtnPanelLayout l = Bar(c.widths, c.firstVisible);
        EXPECT_EQ(Shown(l), c.shown) << c.widths.size() << " buttons from " << c.firstVisible;
        EXPECT_EQ(l.LeftEnabled, c.leftEnabled);
        EXPECT_EQ(l.RightEnabled, c.rightEnabled);
    }
}

TEST(TListBtnPanelLayout, HiddenButtonsKeepThePositionOfTheNextShown) {
    const TListBtnPanelLayout l = Bar({50, 60, 70}, 2);
    for (const TBtnPlace& b : l.Buttons) EXPECT_EQ(b.Left, 27);
    EXPECT_TRUE(l.Buttons[2].Visible);
    // A hidden button after the shown ones stands where the next one would go.
    const TListBtnPanelLayout m = Bar({80, 80, 80, 80, 10}, 0);
    EXPECT_EQ(m.Buttons[3].Left, 276);
    EXPECT_FALSE(m.Buttons[3].Visible);
    EXPECT_EQ(m.Buttons[4].Left, 276);
    EXPECT_FALSE(m.Buttons[4].Visible);
}
