// The ticks of a plot window's axes: round steps within the most ticks allowed, and their texts.
#include "core/export/PlotTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(PlotTicks, RoundStepsWithinTheMostTicksAllowed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ticks are multiples of the step inside the range, so 0.2 to 100 starts at 20. For -1.11 to
    // 1.11 a step of 0.5 gives five ticks; with four allowed the step grows to 1 and three remain.
    // Equal ends give one tick; reversed, NaN or infinite ends give none.
    const struct {
        double Low, High;
        int Most;
        std::vector<double> Expected;
    } cases[] = {
        {0, 100, 6, {0, 20, 40, 60, 80, 100}},
        {0.2, 100, 6, {20, 40, 60, 80, 100}},
        {-1.11, 1.11, 5, {-1, -0.5, 0, 0.5, 1}},
        {-1.11, 1.11, 4, {-1, 0, 1}},
        {-0.3, 0.3, 7, {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}},
        {0, 3600000, 5, {0, 1e6, 2e6, 3e6}},
        {1e-6, 5e-6, 5, {1e-6, 2e-6, 3e-6, 4e-6, 5e-6}},
        {0, 1, 1, {0}},
        {-7, -2, 3, {-6, -4, -2}},
        {5, 5, 4, {5}},
        {3, 1, 4, {}},
        {nan, 1, 4, {}},
        {0, std::numeric_limits<double>::infinity(), 4, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> ticks = PlotTicks(c.Low, c.High, c.Most);
        ASSERT_EQ(ticks.size(), c.Expected.size()) << c.Low << " .. " << c.High;
        // The sizes are asserted first, so indexing the expected list stays in bounds. The
        // tolerance allows for rounding in ticks such as 0.3.
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.Expected[i], 1e-9 * (1 + std::abs(c.Expected[i])))
                << c.Low << " .. " << c.High << " tick " << i;
        EXPECT_LE(static_cast<int>(ticks.size()), std::max(c.Most, 1));
    }
    // Zero is exactly zero, so that it is written "0", not "-0.0".
    EXPECT_EQ(PlotTicks(-0.3, 0.3, 7)[3], 0.0);
    // The step is recovered from the ticks themselves; a single tick has no neighbour and gives 0.
    EXPECT_DOUBLE_EQ(PlotTickStep(PlotTicks(0, 100, 6)), 20);
    EXPECT_EQ(PlotTickStep({5}), 0);
}

TEST(PlotTicks, TextsHaveTheDecimalsOfTheStep) {
    // A step of 0.25 needs two decimals, so 0.5 becomes "0.50". Step 0, as a single tick gives,
    // leaves the value's own decimals: 1.5 stays "1.5" and 2 stays "2". Values that round to zero
    // carry no minus.
    const struct {
        double Value, Step;
        const char* Point;
        const char* Expected;
    } cases[] = {
        {0.5, 0.25, ".", "0.50"},      {-0.00001, 0.1, ".", "0.0"}, {10, 5, ".", "10"},
        {-20, 20, ".", "-20"},         {1.5, 0.5, ",", "1,5"},      {3e6, 1e6, ".", "3000000"},
        {2e-6, 1e-6, ".", "0.000002"}, {1.5, 0, ".", "1.5"},        {2, 0, ".", "2"},
        {-0.0, 0, ".", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlotTickText(c.Value, c.Step, c.Point), c.Expected) << c.Value << " " << c.Step;
}
