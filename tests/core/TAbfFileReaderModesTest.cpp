// The ABF reader over the acquisition modes (sweep lengths and start times), files of reals,
// dates, and reading parts of a file side by side.
#include "core/datafiles/abf/TAbfFileReader.h"

#include "AbfFixture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

// Seconds in a day. Block times and the summary's start are in days, so offsets in seconds are
// divided by this before they are compared.
constexpr double kDay = 86400.0;

TBlockList ReadAll(const std::filesystem::path& file) {
    TBlockList blocks;
    TAbfFileReader().ReadBlocks(file, blocks);
    return blocks;
}

// Two channels; counts 1, 2, 3, ... in file order.
TAbfFixture TwoChannels(int version, int mode, int samples) {
    TAbfFixture f;
    f.Version = version;
    f.Mode = mode;
    TAbfFixtureChannel second;
    second.Name = "IN 1";
    second.Physical = 1;
    f.Channels.push_back(second);
    // The samples are interleaved, so the first channel holds the odd counts and the second the
    // even ones. With samples = 0 the list stays empty, for a test that fills Reals instead.
    for (int i = 0; i < samples; ++i) f.Counts.push_back(static_cast<std::int16_t>(i + 1));
    return f;
}

} // namespace

// Each case splits the same 16 counts, 8 frames of two channels, into two sweeps, and must read
// alike from both header versions.
TEST(TAbfFileReaderModes, SweepsTakeTheirLengthsAndStartsFromTheHeader) {
    struct Case {
        const char* name;
        int mode;
        std::vector<std::pair<std::int32_t, std::int32_t>> synch; // start, samples of both
        float synchUnitUs;
        std::int32_t episodes;
        float startToStartS;
        const char* modeName;
        // The synch lengths count samples of both channels, so a length of 6 gives 3 frames.
        std::vector<int> frames;      // of each sweep
        // A synch start times its unit: 200 x 50 us = 10 ms, 300 x 12.5 us = 3.75 ms. Without a
        // synch array or an interval, the second sweep follows the 4 frames of the first: 4 x 0.1
        // = 0.4 ms.
        std::vector<double> startsMs; // of each sweep
    };
    // 2 channels 100 us apart: the synch unit of 0 counts samples of both, 50 us each.
    const std::vector<Case> cases{
        {"variable-length events",
         1,
         {{200, 6}, {1000, 10}},
         0,
         2,
         0,
         "variable-length event-driven",
         {3, 5},
         {10.0, 50.0}},
        {"fixed-length events",
         2,
         {{0, 8}, {300, 8}},
         12.5F,
         2,
         0,
         "fixed-length event-driven",
         {4, 4},
         {0.0, 3.75}},
        {"high-speed oscilloscope",
         4,
         {{40, 8}, {80, 8}},
         0,
         2,
         0,
         "high-speed oscilloscope",
         {4, 4},
         {2.0, 4.0}},
        {"episodic with a start-to-start interval",
         5,
         {},
         0,
         2,
         2.0F,
         "episodic",
         {4, 4},
         {0.0, 2000.0}},
        {"episodic one after another", 5, {}, 0, 2, 0, "episodic", {4, 4}, {0.0, 0.4}},
        {"episodic with a synch array",
         5,
         {{0, 8}, {500, 8}},
         10,
         2,
         0,
         "episodic",
         {4, 4},
         {0.0, 5.0}},
    };
    TTempDir dir;
    for (const int version : {1, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
            TAbfFixture f = TwoChannels(version, c.mode, 16);
            f.Synch = c.synch;
            f.SynchUnitUs = c.synchUnitUs;
            f.Episodes = c.episodes;
            f.StartToStartS = c.startToStartS;
            WriteAbfFixture(dir / "e.abf", f);
            const TRecordingSummary summary = TAbfFileReader().Summary(dir / "e.abf");
            EXPECT_EQ(summary.Mode, c.modeName);
            EXPECT_EQ(summary.Sweeps, 2);
            const TBlockList blocks = ReadAll(dir / "e.abf");
            ASSERT_EQ(blocks.size(), 4u);
            // Not reset between sweeps: the second must go on where the first ended. With 3 frames
            // in the first sweep, it starts at count 7.
            int sample = 1;
            for (int s = 0; s < 2; ++s) {
                // Blocks are ordered by channel, then by sweep: both sweeps of the first channel
                // are at 0 and 1, those of the second at 2 and 3.
                const TBlock& a = *blocks[static_cast<std::size_t>(s)];
                const TBlock& b = *blocks[static_cast<std::size_t>(2 + s)];
                ASSERT_EQ(a.Count(), c.frames[s]);
                ASSERT_EQ(b.Count(), c.frames[s]);
                for (int i = 0; i < c.frames[s]; ++i, sample += 2) {
                    EXPECT_EQ(a.Get(i), sample);
                    EXPECT_EQ(b.Get(i), sample + 1);
                }
                // In ms, from the first sample to the last, so 3 frames 0.1 ms apart last 0.2 ms,
                // not 0.3.
                EXPECT_NEAR(a.Duration, (c.frames[s] - 1) * 0.1, 1e-9);
                // The tolerance is one microsecond in days. A double near day 43832 resolves about
                // 0.6 us, so a much tighter one would fail on rounding alone.
                EXPECT_NEAR(a.Time, summary.Start + c.startsMs[s] / 1000 / kDay, 1e-6 / kDay);
                EXPECT_EQ(b.Time, a.Time);
            }
        }
}

// The scale of a channel is taken over all its sweeps: the peak of 50 in sweep 1 also sets the
// counts of sweep 2. The 12 reals are 2 sweeps of 2 frames of 3 channels.
TEST(TAbfFileReaderModes, RealsBecomeCountsOfEachChannelsLargestMagnitude) {
    TTempDir dir;
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        TAbfFixture f = TwoChannels(version, 5, 0);
        TAbfFixtureChannel third;
        third.Name = "IN 2";
        third.Physical = 2;
        f.Channels.push_back(third);
        f.Episodes = 2;
        // Channel 0 spans -50 .. 20, channel 1 up to 0.001, channel 2 is silent.
        f.Reals = {-50.0F, 0.001F, 0, 20.0F, -0.0005F, 0, 1.0F, 0.00025F, 0, 0.004F, 0, 0};
        WriteAbfFixture(dir / "r.abf", f);
        const TRecordingSummary summary = TAbfFileReader().Summary(dir / "r.abf");
        EXPECT_TRUE(summary.FloatSamples);
        EXPECT_DOUBLE_EQ(summary.Channels[0].UnitsPerCount, 50.0 / 32767);
        // The expected value starts from the float, since 0.001F widened to double is not exactly
        // 0.001.
        EXPECT_DOUBLE_EQ(summary.Channels[1].UnitsPerCount, double(0.001F) / 32767);
        // A silent channel has a peak of 0, yet its scale must stay above zero.
        EXPECT_GT(summary.Channels[2].UnitsPerCount, 0);
        const TBlockList b = ReadAll(dir / "r.abf");
        ASSERT_EQ(b.size(), 6u);
        EXPECT_EQ(b[0]->Get(0), -32767);
        EXPECT_EQ(b[0]->Get(1), 13107); // 20 / 50 x 32767, nearest
        EXPECT_EQ(b[1]->Get(0), 655);   // 1 / 50 x 32767
        EXPECT_EQ(b[1]->Get(1), 3);     // 0.004 / 50 x 32767 = 2.6
        EXPECT_EQ(b[2]->Get(0), 32767);
        // The exact value lies halfway between two counts, so either neighbour passes.
        EXPECT_NEAR(b[2]->Get(1), -16383.5, 0.5); // -0.5 x 32767
        EXPECT_EQ(b[4]->Get(0), 0);
        for (const auto& block : b) EXPECT_EQ(block->Offset, 0.0);
        // Rounding to the nearest count costs at most half a count, here half of 50 / 32767.
        EXPECT_NEAR(b[0]->PhysicalValue(1), 20.0, 50.0 / 32767 / 2);
    }
}

TEST(TAbfFileReaderModes, AFileWithoutAValidDateHasNoTimes) {
    struct Case {
        // The date is written as yyyymmdd, the time as milliseconds since midnight. The cases
        // cover month 13, 29 February in and out of a leap year, and the last millisecond of a
        // day. One millisecond more, 86400000, makes the whole start invalid, not just the time of
        // day.
        std::uint32_t date, timeMs;
        bool valid;
    };
    TTempDir dir;
    for (const int version : {1, 2})
        for (const Case c : {Case{20200102, 3723004, true}, Case{0, 0, false},
                             Case{20201340, 0, false}, Case{20210229, 0, false},
                             Case{20200229, 86399999, true}, Case{20200101, 86400000, false}}) {
            SCOPED_TRACE(std::to_string(version) + ": " + std::to_string(c.date));
            TAbfFixture f = TwoChannels(version, 5, 8);
            f.Episodes = 2;
            f.Date = c.date, f.TimeMs = c.timeMs;
            WriteAbfFixture(dir / "d.abf", f);
            const double start = TAbfFileReader().Summary(dir / "d.abf").Start;
            // A missing start is NaN, which equals nothing, so it takes isnan to detect it.
            EXPECT_EQ(std::isnan(start), !c.valid);
            for (const auto& b : ReadAll(dir / "d.abf")) EXPECT_EQ(b->HasTime(), c.valid);
        }
    // 2 January 2020 is day 43832; version 1 keeps whole seconds and the milliseconds apart.
    TAbfFixture f = TwoChannels(2, 5, 8);
    // The fixture's own date and time are kept here: 3723.004 s is 01:02:03.004.
    WriteAbfFixture(dir / "d.abf", f);
    EXPECT_DOUBLE_EQ(TAbfFileReader().Summary(dir / "d.abf").Start, 43832 + 3723.004 / kDay);
    f.Version = 1;
    WriteAbfFixture(dir / "d.abf", f);
    EXPECT_DOUBLE_EQ(TAbfFileReader().Summary(dir / "d.abf").Start, 43832 + 3723.004 / kDay);
}

// Four threads share one reader, and their parts, put end to end, must give the same blocks as a
// single read.
TEST(TAbfFileReaderModes, PartsReadSideBySideEqualTheWholeRead) {
    for (const char* name : {"f1.abf", "sine_sweep_magnitude_20.abf", "2020_06_16_0001.abf"}) {
        SCOPED_TRACE(name);
        const auto path = SampleFile(name);
        const TBlockList all = ReadAll(path);
        TAbfFileReader reader;
        const auto n = static_cast<std::int64_t>(all.size());
        // Sized before the threads start and with one list for each, so no thread touches
        // another's list and no lock is needed.
        std::vector<std::vector<std::pair<std::int64_t, TBlock>>> parts(4);
        std::vector<std::thread> threads;
        for (std::int64_t t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Neighbouring parts share a bound, the end being exclusive: 10 blocks split into
                // 0-2, 2-5, 5-7 and 7-10. The last part asks for 5 blocks past the end, which must
                // add nothing.
                reader.ForEachBlock(path, n * t / 4, n * (t + 1) / 4 + (t == 3 ? 5 : 0),
                                    [&](std::int64_t i, TBlock& b) {
                                        // The visitor only gets a reference, and the comparison
                                        // runs after the visits, so it needs its own copy.
                                        TBlock copy;
                                        copy.Assign(b);
                                        parts[t].emplace_back(i, std::move(copy));
                                    });
            });
        // All threads must have finished before the parts are read below.
        for (auto& t : threads) t.join();
        std::int64_t next = 0;
        for (const auto& part : parts)
            for (const auto& [i, b] : part) {
                // Catches a gap, a repeat or a wrong order, also where two parts meet.
                ASSERT_EQ(i, next++);
                const TBlock& w = *all[static_cast<std::size_t>(i)];
                EXPECT_EQ(b.Values().size(), w.Values().size());
                EXPECT_TRUE(std::equal(b.Values().begin(), b.Values().end(), w.Values().begin()));
                EXPECT_EQ(b.Time, w.Time);
                EXPECT_EQ(b.Duration, w.Duration);
                EXPECT_EQ(b.Scale, w.Scale);
                EXPECT_EQ(b.Comment, w.Comment);
                EXPECT_EQ(b.Channel->Index, w.Channel->Index);
            }
        // Catches blocks missing at the end, which the loop alone would not notice.
        EXPECT_EQ(next, n);
    }
}

TEST(TAbfFileReaderModes, AFailingVisitNamesTheFileAndTheBlock) {
    const auto path = SampleFile("18702001-ramp.abf");
    try {
        // The visitor's own exception must come out as an EDataFileError that carries its text.
        TAbfFileReader().ForEachBlock(path, 2, 6, [](std::int64_t i, TBlock&) {
            if (i == 4) throw std::runtime_error("disk full");
        });
        FAIL() << "no exception";
    } catch (const EDataFileError& e) {
        // Records count from 1 over the whole file, so index 4 is record 5, although it is the
        // third block visited.
        EXPECT_EQ(e.Record, 5);
        EXPECT_EQ(std::string(e.what()), path.string() + ": record 5: disk full");
    }
}
