// The progress meter's amounts (Completed, Total, Percent and when they repaint) and its parts.
#include "core/controls/TMeterAmounts.h"
#include "core/controls/TMeterGeometry.h"

#include <gtest/gtest.h>

// A new meter stands half full, and the tests below that set no amounts first start from these
// values.
TEST(TMeterAmounts, Defaults) {
    TMeterAmounts m;
    EXPECT_EQ(m.Completed(), 50);
    EXPECT_EQ(m.Total(), 100);
    EXPECT_EQ(m.Percent(), 50);
}

// The setters return whether the bar has to be repainted. With a total of 50000 one percent is 500
// steps: 499 gives 0.998, cut to 0, and 500 gives 1.
TEST(TMeterAmounts, CompletedRepaintsOnlyWhenThePercentageChanges) {
    TMeterAmounts m;
    m.SetTotal(50000);
    m.SetCompleted(0);
    for (int i = 1; i < 500; ++i) ASSERT_FALSE(m.SetCompleted(i)) << i;
    EXPECT_EQ(m.Percent(), 0);
    EXPECT_TRUE(m.SetCompleted(500));
    EXPECT_EQ(m.Percent(), 1);
    EXPECT_FALSE(m.SetCompleted(500));
}

TEST(TMeterAmounts, Limits) {
    TMeterAmounts m;
    // Completed is held at the total, 100, and the percentage moves from 50 to 100, hence the
    // repaint.
    EXPECT_TRUE(m.SetCompleted(150));
    EXPECT_EQ(m.Completed(), 100);
    EXPECT_EQ(m.Percent(), 100);

    // Still 100 %: the full bar looks the same, so no repaint.
    EXPECT_FALSE(m.SetTotal(0));
    // A total below 1 is raised to 1, which keeps the percentage free of a division by zero.
    // Completed is pulled down from 100 to the new total.
    EXPECT_EQ(m.Total(), 1);
    EXPECT_EQ(m.Completed(), 1);
    EXPECT_EQ(m.Percent(), 100);

    TMeterAmounts p;
    EXPECT_TRUE(p.SetPercent(150));
    EXPECT_EQ(p.Percent(), 100);
    EXPECT_EQ(p.Completed(), 100);
    p.SetTotal(1000);
    EXPECT_TRUE(p.SetPercent(37));
    // Setting a percentage works back to the amount: 37 x 1000 / 100 = 370.
    EXPECT_EQ(p.Completed(), 370);

    // No lower limit.
    TMeterAmounts n;
    n.SetCompleted(-7);
    EXPECT_EQ(n.Completed(), -7);
    EXPECT_EQ(n.Percent(), -7);
    EXPECT_TRUE(n.SetPercent(-3));
    EXPECT_EQ(n.Completed(), -3);
}

TEST(TMeterAmounts, LargeJobsDoNotOverflow) {
    TMeterAmounts m;
    m.SetTotal(2000000000);
    m.SetCompleted(1000000000);
    // 1000000000 x 100 does not fit 32 bits, so the product needs a wider type.
    EXPECT_EQ(m.Percent(), 50);
    m.SetCompleted(1999999999);
    // The fraction is cut, not rounded: 99.99999995 gives 99, so the bar does not show 100 before
    // the job is done.
    EXPECT_EQ(m.Percent(), 99);
    m.SetPercent(75);
    EXPECT_EQ(m.Completed(), 1500000000);
}

TEST(TMeterGeometry, BottomToTopHalfWithBevel) {
    const TMeterGeometry g = MeterGeometry(180, 100, false, TBevelType::btInset, 1,
                                           TMeterDirection::mdBottomToTop, 50, 100);
    // Rectangles are left, top, right, bottom, with right and bottom just outside. The bevel takes
    // one pixel a side, leaving 98 rows; half of them is 49, so the done part starts at 99 - 49 =
    // 50, where the rest ends.
    EXPECT_EQ(g.Inner, (TMeterRect{1, 1, 179, 99}));
    EXPECT_EQ(g.Inner.Height(), 98);
    EXPECT_EQ(g.Done, (TMeterRect{1, 50, 179, 99}));
    EXPECT_EQ(g.Done.Height(), 49);
    EXPECT_EQ(g.Rest, (TMeterRect{1, 1, 179, 50}));
    ASSERT_EQ(g.BevelRings.size(), 1u);
    EXPECT_EQ(g.BevelRings[0], (TMeterRect{0, 0, 180, 100}));
}

TEST(TMeterGeometry, DirectionsBorderAndBevels) {
    // 110 x 30 with a border and a 2-pixel bevel: Inner 3..107 x 3..27 (104 x 24); 25 of 100.
    struct Case {
        TMeterDirection direction;
        TMeterRect done, rest;
    };
    // A quarter of the width is 26 and of the height 6. Done grows from the side where the
    // direction starts, for example 107 - 26 = 81 from the right, and Rest takes what remains with
    // no gap.
    const Case cases[] = {
        {TMeterDirection::mdLeftToRight, {3, 3, 29, 27}, {29, 3, 107, 27}},
        {TMeterDirection::mdRightToLeft, {81, 3, 107, 27}, {3, 3, 81, 27}},
        {TMeterDirection::mdTopToBottom, {3, 3, 107, 9}, {3, 9, 107, 27}},
        {TMeterDirection::mdBottomToTop, {3, 21, 107, 27}, {3, 3, 107, 21}},
    };
    for (const Case& c : cases) {
        const TMeterGeometry g =
            MeterGeometry(110, 30, true, TBevelType::btRaised, 2, c.direction, 25, 100);
        EXPECT_TRUE(g.HasBorder);
        EXPECT_EQ(g.Border, (TMeterRect{0, 0, 110, 30}));
        ASSERT_EQ(g.BevelRings.size(), 2u);
        // The border takes pixel 0 and the bevel pixels 1 and 2, so the second ring starts at 2
        // and Inner at 3.
        EXPECT_EQ(g.BevelRings[1], (TMeterRect{2, 2, 108, 28}));
        EXPECT_EQ(g.Inner, (TMeterRect{3, 3, 107, 27}));
        EXPECT_EQ(g.Done, c.done) << static_cast<int>(c.direction);
        EXPECT_EQ(g.Rest, c.rest) << static_cast<int>(c.direction);
    }
    // No bevel when its type is none, whatever the depth.
    const TMeterGeometry flat = MeterGeometry(50, 10, false, TBevelType::btNone, 5,
                                              TMeterDirection::mdLeftToRight, 100, 100);
    EXPECT_TRUE(flat.BevelRings.empty());
    EXPECT_EQ(flat.Done, (TMeterRect{0, 0, 50, 10}));
    // At 100 percent the rest is still given, as a rectangle of no width.
    EXPECT_EQ(flat.Rest.Width(), 0);
}
