// Sample lists: growth, limits, and errors that leave the list as it was.
#include "core/model/TData.h"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <vector>

TEST(TData, GetOutsideRaisesItsOwnMessage) {
    TData d;
    d.Add(7);
    for (int index : {-1, 1}) {
        try {
            d.Get(index);
            FAIL() << index;
        } catch (const EDataListError& e) {
            EXPECT_STREQ(e.what(), "Data index out of bounds");
        }
    }
    TRData r;
    r.Add(1.5);
    try {
        r.Get(1);
        FAIL();
    } catch (const ERDataListError& e) {
        EXPECT_STREQ(e.what(), "RData index out of bounds");
    }
}

TEST(TData, GrowsInStepsOfFourEightSixteen) {
    TData d;
    std::vector<int> capacities;
    for (int i = 0; i < 49; ++i) {
        d.Add(static_cast<std::int16_t>(i));
        if (capacities.empty() || capacities.back() != d.Capacity())
            capacities.push_back(d.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 16, 32, 48, 64}));
    EXPECT_EQ(d.Get(48), 48);
}

TEST(TData, AddValuesGrowsByTheNumberOfValues) {
    std::vector<std::int16_t> values(501, 3);
    TData empty;
    empty.AddValues(values);
    EXPECT_EQ(empty.Count(), 501);
    EXPECT_EQ(empty.Capacity(), 501);

    TData three;
    three.AddValues({1, 2, 3});
    three.SetCapacity(4);
    three.AddValues(values);
    EXPECT_EQ(three.Count(), 504);
    EXPECT_EQ(three.Capacity(), 505);
    EXPECT_EQ(three.Get(2), 3);
    EXPECT_EQ(three.Get(3), 3);
}

TEST(TData, AssignValuesKeepsTheStorageThatHasRoom) {
    std::vector<std::int16_t> values(501, 3);
    TData d;
    d.AssignValues(values);
    EXPECT_EQ(d.Capacity(), 501); // as AddValues gives an empty list
    const std::int16_t* storage = d.Items();
    values.assign(400, -4);
    d.AssignValues(values);
    EXPECT_EQ(d.Count(), 400);
    EXPECT_EQ(d.Capacity(), 501);
    EXPECT_EQ(d.Items(), storage);
    EXPECT_EQ(d.Get(399), -4);
    EXPECT_THROW(d.Get(400), EDataListError);
    values.assign(600, 5);
    d.AssignValues(values);
    EXPECT_EQ(d.Count(), 600);
    EXPECT_EQ(d.Capacity(), 600);
    EXPECT_EQ(d.Get(599), 5);
}

TEST(TData, SetCountZeroFillsAndSetCapacityBelowCountChangesNothing) {
    TData d;
    d.SetCount(10);
    ASSERT_EQ(d.Count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.Get(i), 0);
    EXPECT_THROW(d.SetCapacity(9), EDataListError);
    EXPECT_EQ(d.Count(), 10);
    EXPECT_EQ(d.Capacity(), 10);
    EXPECT_THROW(d.SetCount(-1), EDataListError);
    EXPECT_THROW(d.SetCount(std::numeric_limits<int>::min()), EDataListError);
    EXPECT_EQ(d.Count(), 10);
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.Capacity(), 0);
    d.Clear();
    EXPECT_EQ(d.Capacity(), 0);
}

// The old 64 KB limits (32760 samples, 10920 reals) are gone: real sweeps hold millions of samples
// and a plot may have a point per block of a file of a million blocks.
TEST(TData, ListsGoFarPastTheOldSegmentLimits) {
    TData samples;
    std::vector<std::int16_t> sweep(1'900'000);
    for (std::size_t i = 0; i < sweep.size(); ++i) sweep[i] = static_cast<std::int16_t>(i % 977);
    samples.AddValues(sweep);
    EXPECT_EQ(samples.Count(), 1'900'000);
    EXPECT_EQ(samples.Capacity(), 1'900'000);
    EXPECT_EQ(samples.Get(1'899'999), static_cast<std::int16_t>(1'899'999 % 977));
    EXPECT_THROW(samples.Get(1'900'000), EDataListError);

    TRData reals;
    for (int i = 0; i < 20000; ++i) reals.Add(i); // growth alone, past 10920
    EXPECT_EQ(reals.Count(), 20000);
    EXPECT_EQ(reals.Capacity(), 20000);
    EXPECT_DOUBLE_EQ(reals.Get(19999), 19999);
    EXPECT_THROW(reals.Get(20000), ERDataListError);
}

// At the new limit the checks still come before anything changes, and no size wraps around: the
// sizes here are never allocated, since each must be refused before the list allocates.
TEST(TData, SizesPastTheLimitAreRefusedBeforeAnythingChanges) {
    EXPECT_EQ(TData::kLimit, std::numeric_limits<int>::max());
    EXPECT_EQ(TRData::kLimit, std::numeric_limits<int>::max());
    EXPECT_EQ(TData::GrownCapacity(TData::kLimit), -1); // steps of 16 do not land on the limit
    EXPECT_EQ(TData::GrownCapacity(TData::kLimit - 15), TData::kLimit - 15);

    TData d;
    d.AddValues({1, 2});
    static const std::int16_t unread[1] = {0};
    // Past the limit in one go, and past it together with the capacity already held.
    const std::span<const std::int16_t> tooMany(unread,
                                                static_cast<std::size_t>(TData::kLimit) + 1);
    const std::span<const std::int16_t> almost(unread, static_cast<std::size_t>(TData::kLimit) - 1);
    EXPECT_THROW(d.AddValues(tooMany), EDataListError);
    EXPECT_THROW(d.AddValues(almost), EDataListError);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Capacity(), 2);
    EXPECT_EQ(d.Get(1), 2);
}
