// The Events menu of the main window: Detect on the current box with its status and the grid's
// ticks, Extract into a box the Blocks menu takes, Events -> CSV against tervako-batch events,
// Clear, and the items' enabling.
#include "app/TMainForm.h"

#include "core/boxes/EventBlocks.h"
#include "core/measure/events/DetectEvents.h"
#include "gui/controls/TNeatoMeter.h"
#include "gui/view/TBoxer.h"
#include "support/MainFormTest.h"
#include "support/RunCommand.h"
#include "support/SyntheticEvents.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include <charconv>

namespace {

constexpr double kEventDt = 0.05; // ms

std::string Number(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A gap-free ATF recording of one channel "IN 0 (pA)": 3 s of noise with events of 6 to 20 SDs
// either way, two of them less than 5 ms from a segment's end or start.
std::filesystem::path GapFree(const std::filesystem::path& file) {
    std::vector<TSyntheticEvent> events = SyntheticOnsets(21, 60000, 700, 1500, 6, 20, true);
    events.push_back({19950, -12});
    events.push_back({40030, 15});
    std::sort(events.begin(), events.end(),
              [](const auto& a, const auto& b) { return a.Onset < b.Onset; });
    const std::vector<double> y = SyntheticTrace(60000, kEventDt, 0.5, 5, events, 1.0, 4);
    std::string text =
        "ATF\t1.0\n1\t2\n\"AcquisitionMode=Gap Free\"\n\"Time (s)\"\t\"IN 0 (pA)\"\n";
    for (std::size_t i = 0; i < y.size(); ++i)
        text += Number(static_cast<double>(i) * kEventDt / 1000) + "\t" + Number(y[i]) + "\n";
    WriteFileBytes(file, text);
    return file;
}

bool Enabled(TMainForm& form, const char* item) {
    form.AppIdle();
    return form.MenuItem(item)->isEnabled();
}

} // namespace

TEST_F(MainFormTest, EventsAreFoundExtractedIntoABoxAndForgotten) {
    auto form = Make({Q(GapFree(m_Dir / "cell.atf"))});
    TSession& session = form->Session();
    const int box = session.Boxes().ItemIndex();
    ASSERT_EQ(session.Boxes().List(box).size(), 3u); // segments of 1 s
    EXPECT_TRUE(Enabled(*form, "MMEventsDetect"));
    for (const char* item : {"MMEventsExtract", "MMEventsCsv", "MMEventsClear"})
        EXPECT_FALSE(Enabled(*form, item)) << item;

    const TEventSearch expected = DetectEvents(session.Boxes().List(box), TEventOptions{});
    ASSERT_GT(expected.Events.size(), 10u);
    form->Run(TCommand::EventsDetect);
    const TBoxEventTable* table = session.Events().Table(box);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Events.size(), expected.Events.size());
    const QString name = QString::fromStdString(session.Boxes().ShownName(box));
    EXPECT_EQ(form->SPStatus()->text(),
              QString("%1 EVENTS FOUND IN %2").arg(expected.Events.size()).arg(name.toUpper()));
    // The meter ran in steps of a thousandth and is gone.
    EXPECT_EQ(form->Meteo()->Caption(), "FINDING EVENTS");
    EXPECT_EQ(form->Meteo()->Total(), 1000);
    EXPECT_FALSE(form->Meteo()->isVisible());
    // The grid ticks each block's onsets.
    const auto& onsets = form->Boxes()->EventOnsets();
    ASSERT_EQ(onsets.size(), 3u);
    EXPECT_EQ(onsets[0].size(), static_cast<std::size_t>(expected.Blocks[0].Count));
    EXPECT_EQ(onsets[1].front(), expected.Events[expected.Blocks[0].Count].OnsetMs);
    for (const char* item : {"MMEventsExtract", "MMEventsCsv", "MMEventsClear"})
        EXPECT_TRUE(Enabled(*form, item)) << item;

    // Extract: a box "EVT <box>" of the events' blocks, those too near their ends counted.
    form->Settings().EventExtract = {5, 20};
    const TEventBlocks blocks =
        ExtractEventBlocks(session.Boxes().List(box), table->Events, {5, 20});
    EXPECT_GE(blocks.Skipped, 2);
    form->Run(TCommand::EventsExtract);
    const int extracted = session.Boxes().ItemIndex();
    EXPECT_EQ(extracted, session.Boxes().Count() - 1);
    EXPECT_EQ(session.Boxes().Box(extracted).Name, "EVT " + session.Boxes().Box(box).Name);
    EXPECT_TRUE(session.Boxes().HasWork());
    const TBlockList& list = session.Boxes().List(extracted);
    ASSERT_EQ(list.size(), blocks.Blocks.size());
    EXPECT_EQ(list[0]->Count(), 501);
    EXPECT_EQ(list[0]->Comment, blocks.Blocks[0]->Comment);
    EXPECT_EQ(form->SPStatus()->text(),
              QString("%1 EVENTS EXTRACTED IN %2, %3 TOO NEAR THEIR BLOCK'S ENDS")
                  .arg(list.size())
                  .arg(QString::fromStdString(session.Boxes().ShownName(extracted)))
                  .arg(blocks.Skipped));
    EXPECT_FALSE(Enabled(*form, "MMEventsExtract")); // the new box has no events of its own
    form->Run(TCommand::BlocksAverage);
    EXPECT_EQ(session.Boxes().List(session.Boxes().ItemIndex()).size(), 1u);

    // Options that cannot be used are an error; the events stay.
    session.Boxes().SetItemIndex(box);
    form->Settings().Events.TauDecayMs = 0;
    form->Run(TCommand::EventsDetect);
    ASSERT_FALSE(m_Ask.Asked.empty());
    EXPECT_NE(m_Ask.Asked.back().Text.indexOf("decay time constant"), -1);
    EXPECT_EQ(session.Events().Table(box)->Events.size(), expected.Events.size());
    EXPECT_FALSE(form->Meteo()->isVisible());

    form->Run(TCommand::EventsClear);
    EXPECT_EQ(session.Events().Table(box), nullptr);
    EXPECT_TRUE(form->Boxes()->EventOnsets().empty());
    EXPECT_FALSE(Enabled(*form, "MMEventsExtract"));
}

// Events -> CSV writes for the current box the very table that tervako-batch events --csv writes
// for its recording; after an edit by hand, the box's events as they are.
TEST_F(MainFormTest, EventsToCsvWritesTheBatchToolsTableOfTheBox) {
    const auto recording = GapFree(m_Dir / "cell.atf");
    auto form = Make({Q(recording)});
    form->Run(TCommand::EventsDetect);
    m_Ask.FileAnswers.push_back(Q(m_Dir / "e.csv"));
    form->Run(TCommand::EventsCsv);
    const auto r =
        RunCommand(std::string(TERVAKO_BATCH_EXE) + " events --csv " +
                   ShellQuote((m_Dir / "b.csv").string()) + " " + ShellQuote(recording.string()));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string batch = ReadFileBytes(m_Dir / "b.csv");
    EXPECT_EQ(ReadFileBytes(m_Dir / "e.csv"), batch);
    EXPECT_EQ(m_Ask.Asked.back().Request.Title, "Export Events to CSV");
    EXPECT_EQ(QFileInfo(m_Ask.Asked.back().Request.FileName).fileName(), "CELL-ev.csv");
    const std::size_t rows = static_cast<std::size_t>(std::count(batch.begin(), batch.end(), '\n'));
    const int box = form->Session().Boxes().ItemIndex();
    EXPECT_EQ(form->SPStatus()->text(),
              QString("%1 EVENTS FROM 3 BLOCKS EXPORTED IN E.CSV FILE").arg(rows - 1));

    ASSERT_TRUE(form->Session().Events().Remove(box, {0}));
    m_Ask.FileAnswers.push_back(Q(m_Dir / "e.csv"));
    form->Run(TCommand::EventsCsv);
    const std::string edited = ReadFileBytes(m_Dir / "e.csv");
    EXPECT_EQ(static_cast<std::size_t>(std::count(edited.begin(), edited.end(), '\n')), rows - 1);
    // A cancelled dialog writes nothing.
    form->Run(TCommand::EventsCsv);
    EXPECT_EQ(form->SPStatus()->text(), "EXPORT CANCELLED");
    EXPECT_EQ(ReadFileBytes(m_Dir / "e.csv"), edited);
}
