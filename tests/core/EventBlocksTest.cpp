// Events > Extract in the core: a block per event from its onset less the time before to its
// onset plus the time after, the samples, scale, channel and times of its source, the events too
// near their block's ends counted, and blocks that the average takes.
#include "core/boxes/EventBlocks.h"

#include "core/boxes/BlockArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDt = 0.05;

// A block of 1000 samples of the channel, sample i = i % 700 - 300, at start ms of its recording.
std::unique_ptr<TBlock> Block(const std::shared_ptr<const TChannelInfo>& channel, double start) {
    auto block = std::make_unique<TBlock>();
    for (int i = 0; i < 1000; ++i) block->Add(static_cast<std::int16_t>(i % 700 - 300));
    block->Duration = 999 * kDt;
    block->Scale = 2.5;
    block->Offset = -7;
    block->DisplayCounts = kFullRangeCounts;
    block->Channel = channel;
    block->StartMs = start;
    block->Time = 45000.5;
    block->Selected = true;
    return block;
}

TEvent EventAt(std::size_t block, int number, std::int64_t onset) {
    TEvent e;
    e.Block = block;
    e.Number = number;
    e.OnsetSample = onset;
    e.OnsetMs = static_cast<double>(onset) * kDt;
    return e;
}

} // namespace

TEST(EventBlocks, EachEventsWindowBecomesABlockOfItsSource) {
    auto channel = std::make_shared<TChannelInfo>();
    channel->Name = "IN 0";
    channel->Unit = "pA";
    TBlockList box;
    box.push_back(Block(channel, 0));
    box.push_back(Block(channel, 50));
    // 1 ms before (20 samples) and 2 ms after (40): onsets 20 .. 959 fit.
    const std::vector<TEvent> events{EventAt(0, 1, 19), EventAt(0, 2, 20), EventAt(1, 1, 500),
                                     EventAt(1, 2, 959), EventAt(1, 3, 960)};
    const TEventBlocks result = ExtractEventBlocks(box, events, {1.0, 2.0});
    EXPECT_EQ(result.Skipped, 2);
    ASSERT_EQ(result.Blocks.size(), 3u);
    const struct {
        std::size_t Source;
        std::int64_t First;
        const char* Comment;
    } expected[] = {{0, 0, "event 2 of 1"}, {1, 480, "event 1 of 2"}, {1, 939, "event 2 of 2"}};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TBlock& b = *result.Blocks[k];
        const TBlock& source = *box[expected[k].Source];
        ASSERT_EQ(b.Count(), 61);
        for (int i = 0; i < 61; ++i)
            ASSERT_EQ(b.Get(i), source.Get(static_cast<int>(expected[k].First) + i)) << i;
        EXPECT_EQ(b.Scale, source.Scale);
        EXPECT_EQ(b.Offset, source.Offset);
        EXPECT_EQ(b.DisplayCounts, source.DisplayCounts);
        EXPECT_EQ(b.Channel, channel);
        EXPECT_EQ(UnitOf(b), "pA");
        EXPECT_NEAR(b.Duration, 3.0, 1e-12);
        EXPECT_NEAR(b.SampleInterval(), kDt, 1e-12);
        EXPECT_NEAR(b.StartMs, source.StartMs + static_cast<double>(expected[k].First) * kDt, 1e-9);
        EXPECT_NEAR((b.Time - source.Time) * 86400000.0,
                    static_cast<double>(expected[k].First) * kDt, 1e-3);
        EXPECT_EQ(b.Comment, expected[k].Comment);
        EXPECT_FALSE(b.Selected);
    }
    // The average of the events' blocks, sample by sample.
    const TBlockList average = AverageBlocks(result.Blocks, false);
    ASSERT_EQ(average.size(), 1u);
    EXPECT_NEAR(
        average[0]->PhysicalValue(20),
        (box[0]->PhysicalValue(20) + box[1]->PhysicalValue(500) + box[1]->PhysicalValue(959)) / 3,
        1e-3);
    // A window of no time is the onset's sample alone.
    const TEventBlocks onsets = ExtractEventBlocks(box, events, {0, 0});
    EXPECT_EQ(onsets.Skipped, 0);
    EXPECT_EQ(onsets.Blocks[4]->Count(), 1);
    EXPECT_EQ(onsets.Blocks[4]->Get(0), box[1]->Get(960));
}

TEST(EventBlocks, RefusesWindowsAndEventsItCannotTake) {
    TBlockList box;
    box.push_back(Block(nullptr, 0));
    const std::vector<TEvent> events{EventAt(0, 1, 500)};
    EXPECT_THROW(ExtractEventBlocks(box, events, {-1, 2}), std::invalid_argument);
    EXPECT_THROW(ExtractEventBlocks(box, events, {1, std::nan("")}), std::invalid_argument);
    EXPECT_THROW(ExtractEventBlocks(box, std::vector{EventAt(1, 1, 5)}, {1, 2}), std::out_of_range);
    // A block of one sample has no interval to count the window in.
    box.front()->SetCount(1);
    EXPECT_EQ(ExtractEventBlocks(box, std::vector{EventAt(0, 1, 0)}, {0, 0}).Skipped, 1);
}
