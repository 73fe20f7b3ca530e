// The frames export written while a file is read: the same bytes, result texts and errors as the
// prepared export of the whole box; and the window statistics it leans on.
#include "core/export/TFramesPass.h"
#include "core/base/Errors.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/measure/WindowStatistics.h"
#include "support/ExportFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// A box of blocks of 11 samples over 10 ms, with made-up samples; durations as given.
TBlockList Box(const std::vector<int>& durations, unsigned seed = 7) {
    // The fixed default seed makes two calls with the same durations give the same samples, so
    // Prepared and Passed can each be given a box of their own and still be compared byte for
    // byte.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(-900, 900);
    TBlockList box;
    for (std::size_t i = 0; i < durations.size(); ++i) {
        auto b = std::make_unique<TBlock>();
        for (int j = 0; j < 11; ++j) b->Add(static_cast<std::int16_t>(sample(random)));
        b->Duration = static_cast<std::uint16_t>(durations[i]);
        // A block's Scale is 4096 times its units per count, so here one count is one unit.
        b->Scale = 4096;
        b->Time = DayTime(10, static_cast<int>(i), 30);
        box.push_back(std::move(b));
    }
    return box;
}

// What one run of either export gave. Result and Bytes are filled in only after the export has
// returned, so a run that throws leaves both empty and carries its text in Error.
struct TOutcome {
    std::string Bytes, Result, Error;
};

TOutcome Prepared(TBlockList box, const std::vector<std::int64_t>& selected,
                  const TExportOptions& options, double x) {
    TOutcome outcome;
    try {
        // An empty selection stands for the whole box, so the cut to the selected positions is
        // skipped. Passed hands the empty list straight to the pass, which has to read it the same
        // way.
        if (!selected.empty()) SelectPositions(box, selected);
        TExpoList list;
        PrepareExport(box, list);
        std::ostringstream out;
        outcome.Result = ExportFrames(out, "F.DAT", FrameFixture(), list, options, x);
        outcome.Bytes = out.str();
    } catch (const std::exception& e) {
        outcome.Error = e.what();
    }
    return outcome;
}

// Feeds the blocks one at a time, in box order. Add takes an index from 0 while the selection
// counts positions from 1, and the number of blocks is told only at the end, through Finish.
TOutcome Passed(const TBlockList& box, const std::vector<std::int64_t>& selected,
                const TExportOptions& options, double x) {
    TOutcome outcome;
    try {
        std::ostringstream out;
        const TFrameSet frames = FrameFixture();
        TFramesPass pass(out, frames, options, x, {}, selected);
        for (std::size_t i = 0; i < box.size(); ++i)
            pass.Add(static_cast<std::int64_t>(i), *box[i]);
        outcome.Result = pass.Finish(static_cast<std::int64_t>(box.size()), "F.DAT");
        outcome.Bytes = out.str();
    } catch (const std::exception& e) {
        outcome.Error = e.what();
    }
    return outcome;
}

TExportOptions Options(int blockTime, int frameTitle, bool negate) {
    TExportOptions o;
    o.ExportBlockTime = blockTime;
    o.ExportFrameTitle = frameTitle;
    o.ExportNegate = negate;
    return o;
}

} // namespace

TEST(TFramesPass, WritesThePreparedExportsBytes) {
    // Besides the options, the cases vary the selection: out of order ({5, 1}), with a position
    // given twice ({1, 2, 2}) and empty. One of them takes X below zero.
    const struct {
        int BlockTime, FrameTitle;
        bool Negate;
        double X;
        std::vector<std::int64_t> Selected;
    } cases[] = {
        {0, 1, false, 3000, {}},     {1, 0, false, 3000, {}},  {2, 1, true, 1500, {2, 4, 5}},
        {3, 1, false, 6000, {5, 1}}, {4, 0, true, -3000, {3}}, {5, 1, false, 3000, {1, 2, 2}},
        {9, 7, false, 3000, {}},
    };
    for (const auto& c : cases) {
        const TExportOptions o = Options(c.BlockTime, c.FrameTitle, c.Negate);
        const TOutcome expected = Prepared(Box({10, 10, 10, 10, 10}), c.Selected, o, c.X);
        const TOutcome got = Passed(Box({10, 10, 10, 10, 10}), c.Selected, o, c.X);
        // A failed reference run would leave empty bytes, and comparing against those would prove
        // nothing.
        ASSERT_EQ(expected.Error, "");
        EXPECT_EQ(got.Error, "");
        EXPECT_EQ(got.Bytes, expected.Bytes) << c.BlockTime;
        EXPECT_EQ(got.Result, expected.Result);
    }
}

TEST(TFramesPass, RaisesThePreparedExportsErrorsInItsOrder) {
    // In the selected-size case positions 1, 3 and 4 last 10, 10 and 20, so the last one differs.
    // Positions 2 and 3 of {20, 10, 10, 20} both last 10, so that export has to succeed.
    const struct {
        const char* Name;
        std::vector<int> Durations;
        std::vector<std::int64_t> Selected;
    } cases[] = {
        // Block 4 differs: the size fault, though block 1 (Duration 0) fails to measure first.
        {"size before measure", {0, 0, 0, 10, 0}, {}},
        {"size of a selected block", {10, 20, 10, 20}, {1, 3, 4}},
        {"an unselected block may differ", {20, 10, 10, 20}, {2, 3}},
        {"measure", {0, 0, 0}, {}},
        {"empty box", {}, {}},
        {"selection past the end", {10, 10}, {3}},
        {"the first position past the end is named", {10, 10}, {1, 3, 5}},
        {"a position before the start", {10, 10}, {2, 0, 5}},
    };
    for (const auto& c : cases) {
        const TExportOptions o = Options(3, 1, false);
        const TOutcome expected = Prepared(Box(c.Durations), c.Selected, o, 3000);
        const TOutcome got = Passed(Box(c.Durations), c.Selected, o, 3000);
        EXPECT_EQ(got.Error, expected.Error) << c.Name;
        // After an error both helpers leave Bytes empty, so only a successful case has bytes to
        // compare.
        if (expected.Error.empty()) {
            EXPECT_EQ(got.Bytes, expected.Bytes) << c.Name;
        }
    }
    // The cases above only hold the two exports against each other; this one pins the wording
    // itself, with the block counted from 1.
    EXPECT_EQ(Passed(Box({10, 10, 10, 10, 20}), {}, Options(3, 1, false), 3000).Error,
              "5th block have a different Size from others");
}

TEST(TFramesPass, XIsRefusedBeforeAnythingIsWritten) {
    std::ostringstream out;
    const TFrameSet frames = FrameFixture();
    // No block is added, so the constructor itself has to refuse an X of 0.
    EXPECT_THROW(TFramesPass(out, frames, {}, 0.0, {}, {}), EDivisionByZero);
    EXPECT_EQ(out.str(), "");
}

TEST(TFramesPass, PartsJoinedInOrderGiveTheWholeExport) {
    const TBlockList box = Box({10, 10, 10, 10, 10, 10});
    const TExportOptions o = Options(1, 1, false);
    const TFrameSet frames = FrameFixture();
    std::string joined;
    std::int64_t exported = 0;
    // Part 0 gets positions 1 and 2, part 1 gets 3 and 4, part 2 gets 5 and 6. Of the selected 2,
    // 3, 4 and 6 they export 1, 2 and 1 blocks, which makes the 4 expected below.
    for (int part = 0; part < 3; ++part) {
        std::ostringstream out;
        // Only the first part is marked as such. Each part is told the sample count and duration
        // of box[1], the first selected block, because a later part never sees that block itself.
        TFramesPass pass(out, frames, o, 3000, {}, {2, 3, 4, 6},
                         TFramesPassPart{part == 0, box[1]->Count(), box[1]->Duration});
        // The index is the one in the whole box, not in the part, since the selection names
        // positions of the whole box.
        for (int i = 2 * part; i < 2 * part + 2; ++i)
            pass.Add(i, *box[static_cast<std::size_t>(i)]);
        pass.Flush();
        EXPECT_FALSE(pass.SizeError());
        exported += pass.Exported();
        joined += out.str();
    }
    EXPECT_EQ(joined, Passed(box, {2, 3, 4, 6}, o, 3000).Bytes);
    EXPECT_EQ(exported, 4);
}

TEST(TBlock, WindowStatisticsMatchAPlainScan) {
    // Many ties (few distinct values) so that the first index of an extreme matters.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> sample(-3, 3);
    TBlock block;
    for (int j = 0; j < 501; ++j) block.Add(static_cast<std::int16_t>(sample(random)));
    block.Duration = 100;
    // The windows start before the block and end after it, and some finish before they start, so
    // the clamping and the reversed case are both reached.
    for (double start = -5; start < 110; start += 7.3)
        for (double finish = start - 20; finish < 115; finish += 11.1) {
            const TFrameSpan span = MakeFrameSpan(start, finish);
            const int a = block.IndexOf(start), b = block.IndexOf(finish);
            // Strict comparisons keep the first index among equal extremes. When b lies before a
            // the loop does not run and both answers stay at a, which is what a reversed window
            // has to give.
            int max = a, min = a;
            std::int32_t sum = 0;
            for (int i = a; i <= b; ++i) {
                if (block.Get(i) > block.Get(max)) max = i;
                if (block.Get(i) < block.Get(min)) min = i;
                sum += block.Get(i);
            }
            EXPECT_EQ(IndexOfMax(block, span), max) << start << " " << finish;
            EXPECT_EQ(IndexOfMin(block, span), min) << start << " " << finish;
            // For a reversed window b - a + 1 can be 0 or negative (a = 10, b = 9 gives 0), so
            // there is no plain mean to compare with.
            if (finish >= start) {
                EXPECT_EQ(Mean(block, span), static_cast<double>(sum) / (b - a + 1));
            }
        }
    TBlock empty;
    // Without samples there is no index or mean to return, so both must throw; the type of the
    // exception is left open.
    empty.Duration = 10;
    EXPECT_ANY_THROW(IndexOfMax(empty, MakeFrameSpan(1, 2)));
    EXPECT_ANY_THROW(Mean(empty, MakeFrameSpan(1, 2)));
}
