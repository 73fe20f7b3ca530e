// Sample lists: growth, limits, and errors that leave the list as it was.
#include "core/model/TData.h"

#include <gtest/gtest.h>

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

TEST(TData, SetCountZeroFillsAndSetCapacityBelowCountChangesNothing) {
    TData d;
    d.SetCount(10);
    ASSERT_EQ(d.Count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.Get(i), 0);
    EXPECT_THROW(d.SetCapacity(9), EDataListError);
    EXPECT_EQ(d.Count(), 10);
    EXPECT_EQ(d.Capacity(), 10);
    EXPECT_THROW(d.SetCount(-1), EDataListError);
    EXPECT_THROW(d.SetCount(32761), EDataListError);
    EXPECT_EQ(d.Count(), 10);
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.Capacity(), 0);
    d.Clear();
    EXPECT_EQ(d.Capacity(), 0);
}

template <typename List> void CheckLimits(int grownLimit, int hardLimit) {
    List d;
    while (d.Capacity() < grownLimit) d.Add(1);
    while (d.Count() < d.Capacity()) d.Add(1);
    EXPECT_EQ(d.Capacity(), grownLimit);
    EXPECT_ANY_THROW(d.Add(2)); // growth by 16 passes the limit
    EXPECT_EQ(d.Count(), grownLimit);
    EXPECT_EQ(d.Capacity(), grownLimit);
    d.SetCapacity(hardLimit);
    while (d.Count() < hardLimit) d.Add(1);
    EXPECT_ANY_THROW(d.Add(1));
    EXPECT_EQ(d.Count(), hardLimit);
}

TEST(TData, LimitsOfGrowthAndOfCapacity) {
    CheckLimits<TData>(32752, 32760);
    CheckLimits<TRData>(10912, 10920);
}

TEST(TData, AddValuesPastTheLimitChangesNothing) {
    TData d;
    d.AddValues({1, 2});
    std::vector<std::int16_t> many(32759, 0);
    EXPECT_THROW(d.AddValues(many), EDataListError);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Capacity(), 2);
}
