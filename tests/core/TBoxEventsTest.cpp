// The events of the session's boxes: a search makes a box's table, which follows its blocks
// through deletes, pastes and moves, is gone with its box, and is edited by hand; each command is
// news for its box.
#include "core/session/TSession.h"

#include "support/SyntheticEvents.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kDt = 0.05;
constexpr std::int64_t kSweep = 12000; // 600 ms

// Sweeps (no place in a recording, so each is searched alone) of two events each, upward, of
// 10 + k and 20 + k SDs in sweep k, at 100 and 400 ms.
TBlockList Sweeps(int count) {
    TBlockList sweeps;
    for (int k = 0; k < count; ++k) {
        const std::vector<double> y =
            SyntheticTrace(kSweep, kDt, 0.5, 5, {{2000, 10.0 + k}, {8000, 20.0 + k}}, 0.5, 30 + k);
        TBlockList one = SegmentBlocks(y, kDt, kSweep, 0.01);
        one.front()->StartMs = std::nan("");
        one.front()->Comment = "s" + std::to_string(k);
        sweeps.push_back(std::move(one.front()));
    }
    return sweeps;
}

class TBoxEventsTest : public ::testing::Test {
protected:
    TBoxEventsTest() {
        m_Subscription = m_Session.Subscribe([this](const TSessionEvent& e) {
            if (e.Change == TSessionChange::Events) m_News.push_back(e.Box);
        });
        m_Session.Boxes().AddResultBox("A", Sweeps(4));
    }
    TBoxEvents& Events() { return m_Session.Events(); }
    const TBoxEventTable& Table(int box = 1) {
        const TBoxEventTable* table = Events().Table(box);
        EXPECT_NE(table, nullptr);
        static const TBoxEventTable kNone;
        return table ? *table : kNone;
    }
    TBlockList& List(int box = 1) { return m_Session.Boxes().List(box); }
    // The sweep (its comment's number) and number of each event, in the table's order.
    std::vector<std::string> Shown(int box = 1) {
        std::vector<std::string> shown;
        const TBoxEventTable& table = Table(box);
        for (std::size_t k = 0; k < table.Events.size(); ++k) {
            const TEvent& e = table.Events[k];
            EXPECT_EQ(table.Blocks[k], List(box)[e.Block].get()) << k;
            shown.push_back(List(box)[e.Block]->Comment + "." + std::to_string(e.Number));
        }
        return shown;
    }
    std::vector<int> TakeNews() { return std::exchange(m_News, {}); }

    TSession m_Session;
    TSessionObservers::TSubscription m_Subscription;
    std::vector<int> m_News;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(TBoxEventsTest, TheEventsFollowTheirBlocksAndGoWithThem) {
    EXPECT_EQ(Events().Table(1), nullptr);
    EXPECT_EQ(Events().Detect(1, TEventOptions{}), 8u);
    EXPECT_EQ(TakeNews(), std::vector<int>{1});
    EXPECT_EQ(Shown(), (Strings{"s0.1", "s0.2", "s1.1", "s1.2", "s2.1", "s2.2", "s3.1", "s3.2"}));
    EXPECT_EQ(Events().EventsOfBlock(1, 2), std::make_pair(std::size_t{4}, std::size_t{6}));
    const double amplitude = Table().Events[6].Amplitude; // s3's first event
    EXPECT_NEAR(amplitude, 13.0, 1.5);

    // Sweep 1 deleted (to "Trash", which gets no events), a copy of sweep 0 pasted before the
    // others (a new block: no events), sweep 2 dropped on its own box (moved to its end).
    List()[1]->Selected = true;
    ASSERT_TRUE(m_Session.Delete());
    EXPECT_EQ(Shown(), (Strings{"s0.1", "s0.2", "s2.1", "s2.2", "s3.1", "s3.2"}));
    EXPECT_EQ(Events().Table(0), nullptr);
    List()[0]->Selected = true;
    ASSERT_TRUE(m_Session.Copy());
    List()[0]->Selected = false;
    ASSERT_TRUE(m_Session.Paste(0));
    EXPECT_EQ(List().size(), 4u);
    EXPECT_EQ(Shown(), (Strings{"s0.1", "s0.2", "s2.1", "s2.2", "s3.1", "s3.2"}));
    EXPECT_EQ(Table().Events[0].Block, 1u);
    List()[0]->Selected = false;
    List()[2]->Selected = true;
    ASSERT_TRUE(m_Session.MoveBlocks(1, 0));
    EXPECT_EQ(Shown(), (Strings{"s0.1", "s0.2", "s3.1", "s3.2", "s2.1", "s2.2"}));
    EXPECT_EQ(Table().Events[2].Block, 2u);
    EXPECT_DOUBLE_EQ(Table().Events[2].Amplitude, amplitude);
    // The block changes carry no news of the events' own.
    EXPECT_TRUE(TakeNews().empty());

    // Gone with the box: a box made after it at its place has none.
    TBoxPrompts prompts;
    prompts.ConfirmClose = [](const std::string&) { return true; };
    ASSERT_TRUE(m_Session.Boxes().CloseBox(prompts));
    EXPECT_EQ(Events().Table(1), nullptr);
    m_Session.Boxes().AddResultBox("B", Sweeps(1));
    EXPECT_EQ(Events().Table(1), nullptr);
    EXPECT_FALSE(Events().HasEvents(1));
}

TEST_F(TBoxEventsTest, EventsArePutRemovedAndForgottenByHand) {
    TEventOptions options;
    options.Criterion = 50; // finds nothing
    EXPECT_EQ(Events().Detect(1, options), 0u);
    EXPECT_FALSE(Events().HasEvents(1));
    ASSERT_NE(Events().Table(1), nullptr);
    // Put at the two events of sweep 2, the later first: measured with the table's options.
    TEventOptions other;
    other.Method = TEventMethod::Threshold;
    EXPECT_EQ(Events().Add(1, 2, 8000, other), std::optional<std::size_t>{0});
    EXPECT_EQ(Events().Add(1, 2, 2000, other), std::optional<std::size_t>{0});
    EXPECT_EQ(Shown(), (Strings{"s2.1", "s2.2"}));
    const TEvent& later = Table().Events[1];
    EXPECT_EQ(later.OnsetSample, 8000);
    EXPECT_NEAR(later.Amplitude, 22.0, 2.0);
    EXPECT_NEAR(later.IntervalMs, 300.0, 1e-9);
    EXPECT_TRUE(std::isnan(later.Criterion));
    EXPECT_EQ(TakeNews(), (std::vector<int>{1, 1, 1}));
    // Nothing where one starts already, nor off the blocks.
    EXPECT_FALSE(Events().Add(1, 2, 8000, other));
    EXPECT_FALSE(Events().Add(1, 9, 0, other));
    EXPECT_FALSE(Events().Add(1, 2, kSweep, other));
    EXPECT_TRUE(TakeNews().empty());

    EXPECT_TRUE(Events().Remove(1, {0, 99}));
    EXPECT_EQ(Shown(), (Strings{"s2.1"}));
    EXPECT_EQ(Table().Events[0].OnsetSample, 8000);
    EXPECT_TRUE(std::isnan(Table().Events[0].IntervalMs));
    EXPECT_FALSE(Events().Remove(1, {5}));
    EXPECT_EQ(TakeNews(), std::vector<int>{1});

    // Options that cannot be used leave the table as it was.
    TEventOptions bad;
    bad.TauDecayMs = -1;
    EXPECT_THROW(Events().Detect(1, bad), EEventOptionsError);
    EXPECT_EQ(Table().Events.size(), 1u);
    EXPECT_THROW(Events().Detect(7, TEventOptions{}), std::out_of_range);

    EXPECT_TRUE(Events().Clear(1));
    EXPECT_EQ(Events().Table(1), nullptr);
    EXPECT_FALSE(Events().Clear(1));
    EXPECT_EQ(TakeNews(), std::vector<int>{1});
    // A box without a table gets one with the options given.
    EXPECT_EQ(Events().Add(1, 0, 2000, other), std::optional<std::size_t>{0});
    EXPECT_EQ(Table().Options.Method, TEventMethod::Threshold);
}

// Events put or removed by hand are work in no file, which discarding the boxes asks about; a
// search, which can be made again, is not.
TEST_F(TBoxEventsTest, EventsEditedByHandAreWork) {
    TTempDir dir;
    WriteRecords(dir / "R.DAT", std::vector<TOskanRecord>(2));
    m_Session.Boxes().DiscardAll();
    ASSERT_TRUE(m_Session.Boxes().AddBox(dir / "R.DAT"));
    EXPECT_FALSE(m_Session.Boxes().HasWork());
    TEventOptions spikes;
    spikes.Method = TEventMethod::Threshold;
    Events().Detect(1, spikes);
    EXPECT_FALSE(m_Session.Boxes().HasWork());
    ASSERT_TRUE(Events().Add(1, 0, 100, spikes));
    EXPECT_TRUE(m_Session.Boxes().HasWork());
}
