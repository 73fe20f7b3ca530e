// The session: what its observers hear, the work that a command discarding boxes asks about,
// lists that keep their address, the reference and the frames.
#include "core/session/TSession.h"

#include "AbfFixture.h"
#include "core/boxes/BlockArithmetic.h"
#include "core/boxes/BoxNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Gives an event a short text so that a whole sequence can be compared as a list of strings. The
// table is indexed by the numeric value of the enumerator, so its order must match the declaration
// of TSessionChange, and a new kind of change needs its own entry here.
std::string Text(const TSessionEvent& e) {
    static const char* const kNames[] = {"added",     "removed", "renamed", "current", "blocks",
                                         "selection", "frames",  "title",   "events"};
    std::string text = kNames[static_cast<int>(e.Change)];
    // A negative box number is left out of the text, except for CurrentBox, where the number is
    // shown whatever it is. That is why "title" and "frames" appear bare in the expected lists.
    if (e.Box >= 0 || e.Change == TSessionChange::CurrentBox) text += " " + std::to_string(e.Box);
    return text;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own session,
// folder and empty lists.
class TSessionTest : public ::testing::Test {
protected:
    TSessionTest() {
        // The handle is kept as a member because a test ends the delivery through it. It is
        // declared after m_Session, so it is destroyed first and never outlives the session it
        // came from.
        m_Subscription =
            m_Session.Subscribe([this](const TSessionEvent& e) { m_Events.push_back(Text(e)); });
    }
    // The comment of each record is the file name and its index, such as "a.dat0" and "a.dat1", so
    // records can be told apart. The file lies in the fixture's temporary folder.
    std::filesystem::path File(const std::string& name, int records) {
        std::vector<TOskanRecord> list(static_cast<std::size_t>(records));
        for (int i = 0; i < records; ++i)
            list[static_cast<std::size_t>(i)].Comment = name + std::to_string(i);
        WriteRecords(m_Dir / name, list);
        return m_Dir / name;
    }
    // Errors and questions go into the same list, so an empty m_Asked shows that neither was
    // raised. ConfirmClose stays unset here; tests that close a box set it themselves.
    TBoxPrompts Prompts() {
        TBoxPrompts prompts;
        prompts.ShowError = [this](const std::string& text) { m_Asked.push_back(text); };
        prompts.ConfirmDiscard = [this](const std::string& text) {
            m_Asked.push_back(text);
            // Answers are used up in the order they were queued, and an empty queue means no. A
            // test that queues nothing therefore refuses every discard.
            const bool yes = !m_Answers.empty() && m_Answers.front();
            if (!m_Answers.empty()) m_Answers.pop_front();
            return yes;
        };
        return prompts;
    }
    // Hands over what was heard since the last call and leaves the list empty, so each expectation
    // covers just the steps before it.
    std::vector<std::string> TakeEvents() { return std::exchange(m_Events, {}); }

    TTempDir m_Dir;
    TSession m_Session;
    TSessionObservers::TSubscription m_Subscription;
    std::vector<std::string> m_Events;
    std::vector<std::string> m_Asked;
    std::deque<bool> m_Answers;
};

} // namespace

TEST_F(TSessionTest, ObserversHearEveryChangeAfterItIsMade) {
    TBoxSet& boxes = m_Session.Boxes();
    ASSERT_TRUE(boxes.Open(File("a.dat", 2), Prompts()));
    // The view moves to "Trash" before anything goes, then the new box comes and is shown.
    EXPECT_EQ(TakeEvents(),
              (std::vector<std::string>{"current 0", "blocks 0", "added 1", "title", "current 1"}));
    // The new box is announced before it becomes the current one, so an observer already knows box
    // 2 when it is told to show it.
    boxes.NewBox();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"added 2", "current 2"}));
    boxes.RenameCurrent("Control");
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"renamed 2"});
    boxes.SetItemIndex(1);
    m_Session.SelectAll();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"current 1", "selection 1"}));
    // One command changes two lists, so two events are expected: first the box that lost its
    // blocks, then box 0.
    m_Session.Delete();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"blocks 1", "blocks 0"}));
    // Closing the current box shows the one before it before the box goes.
    TBoxPrompts yes;
    // CloseBox asks through this callback.
    yes.ConfirmClose = [](const std::string&) { return true; };
    boxes.SetItemIndex(2);
    // Drops the event of the selection just made, so that the next expectation holds only what
    // CloseBox sends.
    TakeEvents();
    boxes.CloseBox(yes);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"current 1", "removed 2"}));
    // The change made through EditFrames and the call to FramesChanged must together give a single
    // "frames" event.
    m_Session.EditFrames().Frame(0).Span = {2, 4};
    m_Session.FramesChanged();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"frames"});
    // An observer that is gone hears nothing more.
    m_Subscription.Reset();
    boxes.NewBox();
    EXPECT_TRUE(m_Events.empty());
}

TEST_F(TSessionTest, AnObserverMayEndItsOwnSubscriptionWhileCalled) {
    // Declared before the observer is made, because the lambda resets this handle through a
    // reference while it is being called.
    TSessionObservers::TSubscription second;
    int calls = 0;
    second = m_Session.Subscribe([&](const TSessionEvent&) {
        ++calls;
        second.Reset();
    });
    // NewBox sends two events. The second observer ends itself on "added 1" and must not get
    // "current 1", so its count stays at one, while the observer of the fixture still hears both.
    m_Session.Boxes().NewBox();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"added 1", "current 1"}));
}

TEST_F(TSessionTest, ABoxListKeepsItsAddressWhileBoxesComeAndGo) {
    TBoxSet& boxes = m_Session.Boxes();
    boxes.Open(File("a.dat", 3), Prompts());
    // The pointer is taken before the set grows. Storage that moved its lists on growth would
    // leave it dangling, and forty more boxes give such a move ample chance to happen.
    const TBlockList* list = &boxes.List(1);
    for (int i = 0; i < 40; ++i) boxes.NewBox();
    EXPECT_EQ(&boxes.List(1), list);
    EXPECT_EQ(boxes.List(1).size(), 3u);
}

TEST_F(TSessionTest, DiscardingWorkAsksFirstAndNoKeepsEverything) {
    TBoxSet& boxes = m_Session.Boxes();
    const auto a = File("a.dat", 3), b = File("b.dat", 2);
    boxes.Open(a, Prompts());
    // Opening over boxes as they were read asks nothing.
    boxes.Open(a, Prompts());
    EXPECT_TRUE(m_Asked.empty());
    EXPECT_FALSE(boxes.HasWork());

    // A result box is work.
    m_Session.AddResults(kAverageBoxMark, AverageBlocks(boxes.List(1), false));
    // After AddResults there are three boxes: box 0, the box read from the file and the result at
    // index 2, which is also the current one.
    EXPECT_TRUE(boxes.HasWork());
    EXPECT_EQ(boxes.ShownName(2), "AVG A.DAT");
    // No answer is queued, so the question gets a no. The checks that follow show that count,
    // current box and title are all as before, so the question has to come before anything is
    // discarded.
    EXPECT_FALSE(boxes.Open(b, Prompts())); // No
    EXPECT_EQ(m_Asked, std::vector<std::string>{std::string(kDiscardWorkText)});
    EXPECT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.ItemIndex(), 2);
    EXPECT_EQ(boxes.Title(), a.string());
    // The other commands that would replace the boxes must give way to the same no. They return
    // false, and the count is still three afterwards.
    EXPECT_FALSE(boxes.NewFile(Prompts()));
    EXPECT_FALSE(boxes.CloseFile(Prompts()));
    EXPECT_FALSE(boxes.OpenMultiplay({b}, "list.txt", Prompts()));
    EXPECT_EQ(boxes.Count(), 3);
    // Append loses nothing and asks nothing.
    m_Asked.clear();
    EXPECT_TRUE(boxes.Append(b, Prompts()));
    EXPECT_TRUE(m_Asked.empty());
    // A single yes, used up by the next Open. The two boxes left are box 0 and the one read from
    // the second file.
    m_Answers = {true};
    EXPECT_TRUE(boxes.Open(b, Prompts()));
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_FALSE(boxes.HasWork());
}

TEST_F(TSessionTest, EditsAndRenamesAreWorkSelectionIsNot) {
    TBoxSet& boxes = m_Session.Boxes();
    const auto a = File("a.dat", 3);
    // Work is the value HasWork must have after Edit has run on a freshly opened file.
    struct TCase {
        const char* Name;
        std::function<bool(TSession&)> Edit;
        bool Work;
    };
    const std::vector<TCase> cases = {
        {"select all", [](TSession& s) { return s.SelectAll(); }, false},
        {"copy", [](TSession& s) { return s.SelectAll() && s.Copy(); }, false},
        {"delete", [](TSession& s) { return s.SelectAll() && s.Delete(); }, true},
        {"cut", [](TSession& s) { return s.SelectAll() && s.Cut(); }, true},
        {"paste", [](TSession& s) { return s.SelectAll() && s.Copy() && s.Paste(0); }, true},
        {"drop", [](TSession& s) { return s.MoveBlocks(0, 1); }, true},
        {"rename", [](TSession& s) { return s.RenameCurrent("X"); }, true},
    };
    // Opening the file again for each case clears the work left by the case before, so the cases
    // don't depend on their order.
    for (const TCase& c : cases) {
        ASSERT_TRUE(boxes.Open(a, {})) << c.Name; // an unset question lets the work go
        // An edit that returned false would make the check of HasWork meaningless, so the case
        // stops here. The chained edits need SelectAll to succeed first, as && skips the rest
        // otherwise.
        ASSERT_TRUE(c.Edit(m_Session)) << c.Name;
        EXPECT_EQ(boxes.HasWork(), c.Work) << c.Name;
    }
}

TEST_F(TSessionTest, TheReferenceIsForgottenWithItsBox) {
    TBoxSet& boxes = m_Session.Boxes();
    boxes.Open(File("a.dat", 3), Prompts());
    // The box holds three blocks with indexes 0 to 2, so index 3 is refused.
    EXPECT_FALSE(m_Session.MarkReference(3));
    ASSERT_TRUE(m_Session.MarkReference(1));
    // Position counts from one: the block at index 1 is at position 2.
    EXPECT_EQ(m_Session.Reference().Position(), 2);
    // The block is erased straight from the list and not through a session command, yet the
    // reference must follow its block from index 1 to index 0, which is position 1.
    boxes.List(1).erase(boxes.List(1).begin()); // moved up by one
    EXPECT_EQ(m_Session.Reference().Position(), 1);
    TBoxPrompts yes;
    yes.ConfirmClose = [](const std::string&) { return true; };
    boxes.CloseBox(yes);
    EXPECT_FALSE(m_Session.Reference().IsMarked());
}

TEST_F(TSessionTest, FramesStartAsTheProgramsAndAFramesFileIsNews) {
    EXPECT_EQ(m_Session.Frames().Count(), 5);
    EXPECT_EQ(m_Session.Frames().Frame(4).Span, MakeFrameSpan(41, 50));
    // The set is built and saved apart from the session, so the one "frames" event expected at the
    // end comes from LoadFrames.
    TFrameSet saved = DefaultFrameSet();
    saved.Frame(0).Span = {2, 4};
    saved.SaveFrames(m_Dir / "f.frs");
    m_Session.LoadFrames(m_Dir / "f.frs");
    EXPECT_EQ(m_Session.Frames().Frame(0).Span, MakeFrameSpan(2, 4));
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"frames"});
}

// Two channels of one recording, their averages and their collisions: every box of the bar is
// told apart by what it shows, and keeps its whole name.
TEST_F(TSessionTest, BoxesOfOneRecordingAndTheirResultsShowDistinctNames) {
    TAbfFixture f;
    f.Channels = {TAbfFixtureChannel{}, TAbfFixtureChannel{}};
    f.Channels[0].Name = "Voltage 0";
    f.Channels[1].Name = "Current 1";
    f.Channels[1].Physical = 1;
    f.Episodes = 2;
    // Two channels, two episodes and ten samples of each make 40 counts. The largest is 39 * 7 =
    // 273, well within 16 bits.
    for (int i = 0; i < 2 * 2 * 10; ++i) f.Counts.push_back(static_cast<std::int16_t>(i * 7));
    const auto file = m_Dir / "05210017_vc_abf1.abf";
    WriteAbfFixture(file, f);

    TBoxSet& boxes = m_Session.Boxes();
    ASSERT_TRUE(boxes.Open(file, Prompts()));
    ASSERT_EQ(boxes.Count(), 3);
    // Starts at index 1, so box 0 is left out of the lists compared below.
    const auto shown = [&] {
        std::vector<std::string> names;
        for (int i = 1; i < boxes.Count(); ++i) names.push_back(boxes.ShownName(i));
        return names;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"05 Voltage 0", "05 Current 1"}));
    // Shown names here have at most 12 characters, while Name keeps the full text.
    EXPECT_EQ(boxes.Box(1).Name, "05210017_VC_ABF1.ABF Voltage 0");

    // Average, Average with SD and Average again of the first channel.
    boxes.SetItemIndex(1);
    EXPECT_EQ(m_Session.AddResults(AverageBoxMark(false), AverageBlocks(boxes.List(1), false)),
              "AVG Voltage");
    // AddResults leaves the new result box current, so the channel's box is selected again before
    // each further result.
    boxes.SetItemIndex(1);
    m_Session.AddResults(AverageBoxMark(true), AverageBlocks(boxes.List(1), true));
    boxes.SetItemIndex(1);
    m_Session.AddResults(AverageBoxMark(false), AverageBlocks(boxes.List(1), false));
    // "AVG Voltage 0" has 13 characters; its first 12 end in a blank, which is dropped, giving
    // "AVG Voltage". The second average would show the same, so " (2)" takes four of the 12
    // characters and leaves eight for the text: "AVG Volt (2)".
    EXPECT_EQ(shown(), (std::vector<std::string>{"05 Voltage 0", "05 Current 1", "AVG Voltage",
                                                 "SD Voltage 0", "AVG Volt (2)"}));
    EXPECT_EQ(boxes.Box(4).Name, "SD 05210017_VC_ABF1.ABF Voltage 0");
    EXPECT_EQ(boxes.List(4).size(), 2u); // the average and its standard deviation

    // The same file appended again: its boxes are numbered; a box keeps what it shows while
    // others go, and a box renamed like another is numbered too.
    ASSERT_TRUE(boxes.Append(file, Prompts()));
    // Boxes 1 to 5 exist already, so the two appended channels land at 6 and 7.
    EXPECT_EQ(boxes.ShownName(6), "05 Volta (2)");
    EXPECT_EQ(boxes.ShownName(7), "05 Curre (2)");
    // Box 3 is the first average. Once it has gone, the second one moves from index 5 to 4 and
    // keeps its "(2)", although the name it clashed with is free again.
    boxes.SetItemIndex(3);
    TBoxPrompts yes = Prompts();
    yes.ConfirmClose = [](const std::string&) { return true; };
    ASSERT_TRUE(boxes.CloseBox(yes));
    EXPECT_EQ(boxes.ShownName(4), "AVG Volt (2)");
    boxes.SetItemIndex(4);
    // Box 3 now shows "SD Voltage 0", so giving box 4 that name makes a clash and the renamed box
    // gets the number.
    ASSERT_TRUE(boxes.RenameCurrent("SD Voltage 0"));
    EXPECT_EQ(boxes.ShownName(4), "SD Volta (2)");
    // Names of boxes that differ stay as they were.
    boxes.NewBox();
    EXPECT_EQ(boxes.ShownName(boxes.Count() - 1), "Data1");
}
