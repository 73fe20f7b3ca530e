// The bundle reader: the sample bundle against an independent reader, boxes per series and trace
// in the tree's order, both byte orders, every data format and its scaling, interleaved traces,
// parallel reads of parts, and the memory the blocks take.
#include "core/datafiles/heka/THekaFileReader.h"
#include "core/datafiles/heka/THekaLayout.h"

#include "AbfFixture.h"
#include "HekaFixture.h"
#include "SampleBundle.h"
#include "core/boxes/TBox.h"
#include "core/datafiles/FileInfo.h"
#include "core/datafiles/RecordingRules.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

// The reader is gone when this returns, so the blocks must not depend on it for their samples or
// channels.
TBlockList ReadAll(const std::filesystem::path& file) {
    TBlockList blocks;
    THekaFileReader().ReadBlocks(file, blocks);
    return blocks;
}

// A copy in a plain vector, which can be compared with == and is printed by a failed expectation.
std::vector<std::int16_t> SamplesOf(const TBlock& block) {
    const auto values = block.Values();
    return {values.begin(), values.end()};
}

// Compares what the blocks hold, not where: channels by name, index and unit, not by pointer. Both
// blocks must have a channel, and that test comes before the pointers are followed. Two times that
// are not numbers count as the same, since a sweep without a time has NaN, which never equals
// itself.
bool SameBlock(const TBlock& a, const TBlock& b) {
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return SamplesOf(a) == SamplesOf(b) && same(a.Time, b.Time) && a.Duration == b.Duration &&
           a.Scale == b.Scale && a.Offset == b.Offset && a.DisplayCounts == b.DisplayCounts &&
           a.Comment == b.Comment && a.Channel && b.Channel && a.Channel->Name == b.Channel->Name &&
           a.Channel->Index == b.Channel->Index && a.Channel->Unit == b.Channel->Unit;
}

// The defaults give 16-bit counts worth 1e-12 A, so that in amperes a raw value of 10 reads as 10
// pA. The sample interval stays the fixture's own.
THekaFixtureTrace Trace(std::string label, std::string unit, std::vector<double> raw,
                        int format = 0, double scaler = 1e-12) {
    THekaFixtureTrace t;
    t.Label = std::move(label);
    t.Unit = std::move(unit);
    t.Raw = std::move(raw);
    t.Format = format;
    t.Scaler = scaler;
    return t;
}

// The defaults mean absent: an empty label makes the reader fall back on the sweep's number, and a
// time of 0 becomes NaN.
THekaFixtureSweep Sweep(std::vector<THekaFixtureTrace> traces, std::string label = "",
                        double time = 0) {
    THekaFixtureSweep s;
    s.Traces = std::move(traces);
    s.Label = std::move(label);
    s.Time = time;
    return s;
}

// Two groups: the first with a series of 3 sweeps of two traces (a current and a voltage, the
// second sweep longer and sampled faster) and a series of one sweep, the second group with a
// series of 2 sweeps of reals.
THekaFixture TreeFixture() {
    THekaFixture f;
    // 32 seconds before the first sweep's time, a difference that the test of both byte orders
    // checks.
    f.RootTime = 5289054968.0;
    // One count is 1 pA for imon and 1e-5 V = 0.01 mV for vmon, which keeps the expected values
    // easy to work out.
    auto imon = [](std::vector<double> raw) { return Trace("Imon-1", "A", std::move(raw)); };
    auto vmon = [](std::vector<double> raw) {
        return Trace("Vmon-1", "V", std::move(raw), 0, 1e-5);
    };
    THekaFixtureSweep longer =
        Sweep({imon({1, 2, 3, 4, 5}), vmon({-100, 100, 0, 7, 9})}, "", 5289055000.5);
    // Half the interval of the other sweeps, so that 5 samples last 4 * 0.05 = 0.2 ms, exactly as
    // long as 3 samples at 0.1 ms. A reader that used the first sweep's interval for the whole box
    // would get 0.4 ms.
    for (auto& t : longer.Traces) t.IntervalS = 5e-5;
    // That makes 3 series and 6 sweeps, and 4 boxes of 3, 3, 1 and 2 blocks, 9 in all. The tests
    // below rely on these counts.
    f.Groups = {THekaFixtureGroup{
                    "E-1",
                    {THekaFixtureSeries{
                         "IV",
                         {Sweep({imon({10, -20, 30}), vmon({1, 2, 3})}, "first", 5289055000.0),
                          longer, Sweep({imon({-1, -2, -3}), vmon({4, 5, 6})}, "", 5289055001.0)}},
                     THekaFixtureSeries{"CC", {Sweep({imon({7, 8})})}}}},
                THekaFixtureGroup{
                    "E-2",
                    {THekaFixtureSeries{"reals",
                                        {Sweep({Trace("Vmon-1", "V", {0.5, -0.25}, 2, 1.0)}),
                                         Sweep({Trace("Vmon-1", "V", {0.125, 1.0}, 2, 1.0)})}}}}};
    return f;
}

} // namespace

TEST(THekaFileReader, SampleBundleMatchesTheIndependentReader) {
    const auto path = SampleFile("test_singleFP.dat");
    THekaFileReader reader;
    const TRecordingSummary summary = reader.Summary(path);
    EXPECT_EQ(summary.Format, "HEKA");
    EXPECT_EQ(summary.Version, "2x90.3");
    EXPECT_EQ(summary.Description, "HEKA 2x90.3, 1 series, 50 sweeps");
    EXPECT_EQ(summary.Sweeps, 50);
    EXPECT_FALSE(summary.FloatSamples);
    // The recording's start: 2 July 2021.
    EXPECT_EQ(std::floor(summary.Start), RecordingDateTime(2021, 7, 2, 0));
    // Stops here on a mismatch, because the loop below indexes the channels by the entries of
    // kSampleBundle.
    ASSERT_EQ(summary.Channels.size(), kSampleBundle.size());

    const TBlockList blocks = ReadAll(path);
    // Where the current channel's blocks start in the list, which holds one box after another.
    std::size_t first = 0;
    for (std::size_t c = 0; c < kSampleBundle.size(); ++c) {
        const TBundleTrace& e = kSampleBundle[c];
        const TChannelSummary& s = summary.Channels[c];
        SCOPED_TRACE(e.Trace);
        // Volts become millivolts; the bundle stores 16-bit counts with the trace's scaler.
        ASSERT_EQ(e.Unit, "V");
        EXPECT_EQ(s.Name, "1." + std::to_string(c + 1) + " " + e.Trace);
        EXPECT_EQ(s.Unit, "mV");
        EXPECT_DOUBLE_EQ(s.RateHz, 1.0 / e.IntervalS);
        EXPECT_EQ(s.Blocks, static_cast<std::int64_t>(e.Sweeps.size()));
        EXPECT_EQ(s.Offset, 0.0);
        ASSERT_GE(blocks.size(), first + e.Sweeps.size());
        // Lower than any time, so the first sweep passes the order check.
        double before = -INFINITY;
        for (std::size_t k = 0; k < e.Sweeps.size(); ++k) {
            const TBundleSweep& w = e.Sweeps[k];
            const TBlock& b = *blocks[first + k];
            const std::string where = "sweep " + std::to_string(k + 1);
            ASSERT_EQ(b.Count(), w.Points) << where;
            // Filled to the last place: a block that grew sample by sample could have room to
            // spare.
            EXPECT_EQ(b.Capacity(), b.Count()) << where;
            EXPECT_EQ(b.Comment, where);
            // n samples span n - 1 intervals; the factor 1000 turns seconds into milliseconds.
            EXPECT_NEAR(b.Duration, (w.Points - 1) * e.IntervalS * 1000.0, 1e-9) << where;
            ASSERT_NE(b.Channel, nullptr);
            EXPECT_EQ(b.Channel->Name, s.Name);
            EXPECT_EQ(b.Channel->Unit, "mV");
            EXPECT_EQ(b.DisplayCounts, kFullRangeCounts);
            EXPECT_DOUBLE_EQ(b.Scale, s.UnitsPerCount * 4096);
            // Sweeps come in time order, after the recording's start and within the day.
            EXPECT_GT(b.Time, before) << where;
            EXPECT_GT(b.Time, summary.Start) << where;
            // Times count in days, so a difference below 1.0 is less than a day.
            EXPECT_LT(b.Time - summary.Start, 1.0) << where;
            before = b.Time;

            const double step = s.UnitsPerCount;
            // The reference values are in volts and the block's in millivolts. One whole count is
            // allowed on top of a millionth of the value, because a stored count cannot be closer
            // than its step.
            const auto expect = [&](double volts, double actual) {
                EXPECT_NEAR(actual, volts * 1000, 1e-6 * std::fabs(volts * 1000) + step) << where;
            };
            for (int i = 0; i < 5; ++i) expect(w.First5[i], b.PhysicalValue(i));
            expect(w.Last, b.PhysicalValue(b.Count() - 1));
            // The mean and the extremes run over every sample, so an error in the middle of a
            // sweep shows up even though only the first five and the last are compared singly.
            double sum = 0, low = INFINITY, high = -INFINITY;
            for (int i = 0; i < b.Count(); ++i) {
                const double v = b.PhysicalValue(i);
                sum += v, low = std::min(low, v), high = std::max(high, v);
            }
            expect(w.Mean, sum / b.Count());
            expect(w.Min, low);
            expect(w.Max, high);
        }
        first += e.Sweeps.size();
    }
    // Nothing is left over after the last channel's blocks.
    EXPECT_EQ(blocks.size(), first);
    EXPECT_EQ(reader.CountBlocks(path), static_cast<std::int64_t>(first));
    const TFileSurvey survey = reader.Survey(path);
    EXPECT_EQ(survey.Blocks, static_cast<std::int64_t>(first));
    EXPECT_EQ(survey.Fault, "");

    // The open dialog's line, and one box named after the file.
    EXPECT_EQ(DescribeDataFile(path).Text, "HEKA 2x90.3, 1 series, 50 sweeps");
    const std::vector<TBox> boxes = LoadBoxes(path, {});
    ASSERT_EQ(boxes.size(), 1u);
    // A file that gives a single box lends it the bare file name in capitals; with several boxes
    // the trace's name is added.
    EXPECT_EQ(boxes[0].Name, "TEST_SINGLEFP.DAT");
    EXPECT_EQ(boxes[0].List.size(), 50u);
}

TEST(THekaFileReader, TimesFollowTheBundlesClock) {
    // The two dates the format's description works out by hand, one of them from a time that
    // an older program's 32-bit clock wrapped.
    EXPECT_EQ(std::floor(HekaTimeDays(221667551)), RecordingDateTime(1997, 1, 9, 0));
    EXPECT_EQ(std::floor(HekaTimeDays(4922414972)), RecordingDateTime(2009, 11, 19, 0));
    // Fractions of a second have to survive the change to days: 1e-9 of a day is less than a tenth
    // of a millisecond.
    EXPECT_NEAR(HekaTimeDays(4922414972 + 3600.5) - HekaTimeDays(4922414972), 3600.5 / 86400, 1e-9);
    // 0, a value that is no number and one far beyond any calendar date all give NaN, the mark of
    // a missing time.
    EXPECT_TRUE(std::isnan(HekaTimeDays(0)));
    EXPECT_TRUE(std::isnan(HekaTimeDays(NAN)));
    EXPECT_TRUE(std::isnan(HekaTimeDays(1e15)));
}

TEST(THekaFileReader, OneBoxPerSeriesAndTraceInTheTreesOrderInBothByteOrders) {
    TTempDir dir;
    // Filled by the first round and compared with in the second, so the little-endian file has to
    // come first.
    TBlockList little;
    for (const bool isLittle : {true, false}) {
        SCOPED_TRACE(isLittle ? "little-endian" : "big-endian");
        THekaFixture f = TreeFixture();
        f.LittleEndian = isLittle;
        const auto path = dir / (isLittle ? "little.dat" : "big.dat");
        WriteHekaFixture(path, f);
        THekaFileReader reader;
        const TRecordingSummary summary = reader.Summary(path);
        EXPECT_EQ(summary.Description, "HEKA 2x90.3, 3 series, 6 sweeps");
        // The reals of the second group are enough to set this for the whole file, though the
        // first group holds 16-bit counts.
        EXPECT_TRUE(summary.FloatSamples);
        const std::vector<std::string> names{"1.1 Imon-1", "1.1 Vmon-1", "1.2 Imon-1",
                                             "2.1 Vmon-1"};
        const std::vector<std::string> units{"pA", "mV", "pA", "mV"};
        const std::vector<std::int64_t> counts{3, 3, 1, 2};
        ASSERT_EQ(summary.Channels.size(), 4u);
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(summary.Channels[c].Name, names[c]);
            EXPECT_EQ(summary.Channels[c].Unit, units[c]);
            EXPECT_EQ(summary.Channels[c].Blocks, counts[c]);
            // The rate of the box's first sweep.
            EXPECT_DOUBLE_EQ(summary.Channels[c].RateHz, 10000);
        }
        EXPECT_DOUBLE_EQ(summary.Channels[0].UnitsPerCount, 1.0);  // 1e-12 A is 1 pA
        EXPECT_DOUBLE_EQ(summary.Channels[1].UnitsPerCount, 1e-2); // 1e-5 V is 0.01 mV

        TBlockList blocks = ReadAll(path);
        ASSERT_EQ(blocks.size(), 9u);
        EXPECT_EQ(reader.CountBlocks(path), 9);
        // The blocks of a box in sweep order, the boxes one after another.
        const std::vector<std::vector<std::int16_t>> samples{
            {10, -20, 30},        {1, 2, 3, 4, 5}, {-1, -2, -3}, {1, 2, 3},
            {-100, 100, 0, 7, 9}, {4, 5, 6},       {7, 8}};
        // The box of each of the nine blocks: three, three, one and two of them.
        const std::vector<int> boxOf{0, 0, 0, 1, 1, 1, 2, 3, 3};
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(SamplesOf(*blocks[i]), samples[i]) << i;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            ASSERT_NE(blocks[i]->Channel, nullptr);
            EXPECT_EQ(blocks[i]->Channel->Index, boxOf[i]) << i;
            EXPECT_EQ(blocks[i]->Channel->Name, names[static_cast<std::size_t>(boxOf[i])]) << i;
        }
        // The sweep's label, else its number in the series.
        EXPECT_EQ(blocks[0]->Comment, "first");
        EXPECT_EQ(blocks[1]->Comment, "sweep 2");
        EXPECT_EQ(blocks[5]->Comment, "sweep 3");
        EXPECT_EQ(blocks[7]->Comment, "sweep 1");
        // Each sweep its own length and interval; times from the sweeps, none where it has none.
        EXPECT_NEAR(blocks[0]->Duration, 0.2, 1e-12);
        EXPECT_NEAR(blocks[1]->Duration, 0.2, 1e-12);
        // Half a second between the two sweeps, written in days.
        EXPECT_NEAR(blocks[1]->Time - blocks[0]->Time, 0.5 / 86400, 1e-9);
        EXPECT_NEAR(blocks[0]->Time - summary.Start, 32.0 / 86400, 1e-9);
        // Block 6 is the single sweep of series "CC", which was built without a time.
        EXPECT_TRUE(std::isnan(blocks[6]->Time));
        // 16-bit counts with the trace's scaler in pA and mV.
        EXPECT_DOUBLE_EQ(blocks[0]->PhysicalValue(1), -20.0);
        // -100 counts of 0.01 mV.
        EXPECT_DOUBLE_EQ(blocks[4]->PhysicalValue(0), -1.0);

        // The boxes the program makes, and the ranges the batch tool makes of the same file.
        const std::vector<TBox> boxes = LoadBoxes(path, {});
        // The ranges are worked out from the summary and the number of blocks, without the blocks
        // themselves, so they must agree with the boxes in name, order and length.
        const std::vector<TBoxRange> ranges = BoxRangesOf(path, summary, 9);
        ASSERT_EQ(boxes.size(), 4u);
        ASSERT_EQ(ranges.size(), 4u);
        const std::string file = isLittle ? "LITTLE.DAT" : "BIG.DAT";
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(boxes[c].Name, file + " " + names[c]);
            EXPECT_EQ(ranges[c].Name, boxes[c].Name);
            EXPECT_EQ(static_cast<std::int64_t>(boxes[c].List.size()), counts[c]);
            EXPECT_EQ(ranges[c].Count, counts[c]);
        }

        // The first round hands its blocks over, and they must not be used after this. The second
        // round then needs every block equal, channel, time and scaling included, though the bytes
        // of the file are in the other order.
        if (isLittle) {
            little = std::move(blocks);
        } else {
            for (std::size_t i = 0; i < blocks.size(); ++i)
                EXPECT_TRUE(SameBlock(*blocks[i], *little[i])) << i;
        }
    }
}

TEST(THekaFileReader, NamesAreUniqueInTheFile) {
    TTempDir dir;
    THekaFixture f;
    // The second trace repeats a label and gets a number added to it. The third has none and is
    // named after its place in the sweep.
    f.Groups[0].Series[0].Sweeps = {
        Sweep({Trace("Imon-1", "A", {1}), Trace("Imon-1", "A", {2}), Trace("", "A", {3})})};
    WriteHekaFixture(dir / "n.dat", f);
    const TRecordingSummary summary = THekaFileReader().Summary(dir / "n.dat");
    ASSERT_EQ(summary.Channels.size(), 3u);
    EXPECT_EQ(summary.Channels[0].Name, "1.1 Imon-1");
    EXPECT_EQ(summary.Channels[1].Name, "1.1 Imon-1 (2)");
    EXPECT_EQ(summary.Channels[2].Name, "1.1 trace 3");
}

TEST(THekaFileReader, EveryDataFormatScalesToTheUnitsShown) {
    // raw is what the file stores, scaler and zero turn it into the file's unit, and values is the
    // same in the unit shown.
    struct Case {
        const char* name;
        int format;
        std::string unit;
        std::vector<double> raw;
        double scaler, zero;
        std::string shown;
        std::vector<double> values; // in the units shown
    };
    // The value is raw * scaler + zero, then amperes times 1e12 and volts times 1000; other units
    // stay as stored. For the first row -32768 * 2e-13 + 1e-12 = -6.5526e-9 A, shown as -6552.6
    // pA. For the second 100 * 1e-4 - 0.07 = -0.06 V, shown as -60 mV.
    const std::vector<Case> cases{
        {"int16 amperes", 0, "A", {-32768, 0, 32767}, 2e-13, 1e-12, "pA", {-6552.6, 1, 6554.4}},
        {"int16 volts", 0, "V", {100, -3}, 1e-4, -0.07, "mV", {-60, -70.3}},
        {"int16 siemens as stored", 0, "S", {4, 5}, 0.5, 0, "S", {2, 2.5}},
        {"int32 volts", 1, "V", {2000000, -1100000, 1}, 1e-9, 0, "mV", {2, -1.1, 0}},
        {"real32 amperes", 2, "A", {1.5e-9, -3e-10, 0}, 1, 0, "pA", {1500, -300, 0}},
        {"real64 volts", 3, "V", {0.01, -0.0625}, 1, 0.001, "mV", {11, -61.5}},
        {"real64 without unit", 3, "", {12345.5, 3}, 2, 0, "", {24691, 6}},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        for (const bool little : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (little ? " little" : " big"));
            THekaFixture f;
            THekaFixtureTrace t = Trace("T", c.unit, c.raw, c.format, c.scaler);
            t.Zero = c.zero;
            f.Groups[0].Series[0].Sweeps = {Sweep({t})};
            f.LittleEndian = little;
            WriteHekaFixture(dir / "f.dat", f);
            const TRecordingSummary summary = THekaFileReader().Summary(dir / "f.dat");
            ASSERT_EQ(summary.Channels.size(), 1u);
            const TChannelSummary& s = summary.Channels[0];
            EXPECT_EQ(s.Unit, c.shown);
            // 32-bit integers count as float samples too, because like the reals they are scaled
            // anew to fit 16 bits.
            EXPECT_EQ(summary.FloatSamples, c.format != 0);
            const TBlockList blocks = ReadAll(dir / "f.dat");
            ASSERT_EQ(blocks.size(), 1u);
            const TBlock& b = *blocks[0];
            ASSERT_EQ(b.Count(), static_cast<int>(c.values.size()));
            EXPECT_DOUBLE_EQ(b.Scale, s.UnitsPerCount * 4096);
            EXPECT_DOUBLE_EQ(b.Offset, s.Offset);
            // The largest magnitude in the box sets the step of the rescaled formats, and the
            // tolerance of every case.
            double maxAbs = 0;
            for (const double v : c.values) maxAbs = std::max(maxAbs, std::fabs(v));
            if (c.format == 0) {
                // The file's counts as they stand.
                for (int i = 0; i < b.Count(); ++i) EXPECT_EQ(b.Get(i), c.raw[i]);
            } else {
                // Reals and 32-bit counts: the largest magnitude is 32767 counts, no offset,
                // each count the nearest, as for the reals of other formats.
                EXPECT_NEAR(s.UnitsPerCount, maxAbs / 32767, 1e-12 * maxAbs);
                // The zero offset is already part of the values before they are scaled, so it must
                // not be added a second time through the block.
                EXPECT_EQ(s.Offset, 0.0);
                for (int i = 0; i < b.Count(); ++i)
                    EXPECT_EQ(b.Get(i), FloatCount(c.values[i], s.UnitsPerCount)) << i;
            }
            // Rounding to the nearest count can be off by half a step. Counts taken over from the
            // file are not rounded, so they get only the floating-point tolerance.
            for (int i = 0; i < b.Count(); ++i)
                EXPECT_NEAR(b.PhysicalValue(i), c.values[i],
                            1e-9 * maxAbs + (c.format == 0 ? 0 : s.UnitsPerCount / 2))
                    << i;
        }
    }
}

TEST(THekaFileReader, InterleavedTracesReadAsTheirContiguousTwins) {
    // Blocks of 6 bytes cut the 4-byte samples in two; of 4 bytes, they hold whole 16-bit pairs.
    struct Case {
        int format;
        int blockBytes;
    };
    TTempDir dir;
    // The samples are 4, 4, 2, 8 and 2 bytes wide in turn. Blocks of 6 and of 3 bytes split a
    // sample between two blocks, the others hold whole ones.
    for (const Case c : {Case{1, 6}, Case{2, 8}, Case{0, 4}, Case{3, 24}, Case{0, 3}}) {
        for (const bool little : {true, false}) {
            SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.blockBytes) +
                         (little ? " little" : " big"));
            THekaFixture f;
            f.LittleEndian = little;
            std::vector<double> a, b;
            // Eleven samples do not fill a whole number of blocks in any of the cases, so the last
            // block is always a partial one: 11 * 4 = 44 bytes make 7 blocks of 6 and 2 bytes
            // more.
            for (int i = 0; i < 11; ++i) a.push_back(100 * i - 333), b.push_back(7 - 50 * i);
            f.Groups[0].Series[0].Sweeps = {Sweep({Trace("Imon-1", "A", a, c.format, 1e-12),
                                                   Trace("Vmon-1", "V", b, c.format, 1e-3)})};
            WriteHekaFixture(dir / "plain.dat", f);
            // The same fixture is written again with only the layout of the samples changed, so
            // any difference between the two reads comes from joining the blocks.
            f.Groups[0].Series[0].Sweeps[0].InterleaveBytes = c.blockBytes;
            WriteHekaFixture(dir / "interleaved.dat", f);
            const TBlockList plain = ReadAll(dir / "plain.dat");
            const TBlockList interleaved = ReadAll(dir / "interleaved.dat");
            ASSERT_EQ(plain.size(), 2u);
            ASSERT_EQ(interleaved.size(), 2u);
            for (std::size_t i = 0; i < 2; ++i)
                EXPECT_TRUE(SameBlock(*plain[i], *interleaved[i])) << i;
            // The twins could be wrong in the same way, so one value is checked by itself: the
            // last of b is 7 - 50 * 10 = -493, and its scaler of 1e-3 V makes that -493 mV. One
            // count of tolerance covers the rescaled formats.
            EXPECT_NEAR(interleaved[1]->PhysicalValue(10), -493,
                        1e-9 + interleaved[1]->Scale / 4096);
        }
    }
}

TEST(THekaFileReader, PartsReadSideBySideGiveTheBlocksOfTheWholeRead) {
    TTempDir dir;
    const auto path = dir / "t.dat";
    WriteHekaFixture(path, TreeFixture());
    const TBlockList whole = ReadAll(path);
    ASSERT_EQ(whole.size(), 9u);
    THekaFileReader reader; // one reader on every thread
    struct Range {
        std::int64_t first, last;
    };
    // Ranges include first and leave out last, so {2, 4} gives blocks 2 and 3. Ends outside the
    // file are cut to it: {7, 100} gives 7 and 8, {-3, 1} gives 0 alone and {9, 12} gives nothing.
    const std::vector<Range> ranges{{0, 9}, {2, 4}, {5, 6}, {7, 100}, {-3, 1}, {8, 9}, {9, 12}};
    // One text for each thread, sized before they start, so no two threads write to the same one
    // and no lock is needed.
    std::vector<std::string> faults(ranges.size());
    std::vector<std::thread> threads;
    for (std::size_t r = 0; r < ranges.size(); ++r)
        threads.emplace_back([&, r] {
            // Repeated so that the reads of different threads are likely to overlap.
            for (int round = 0; round < 20; ++round) {
                // The next index the visitor should be given, starting from 0 when the range
                // begins before the file.
                std::int64_t expected = std::max<std::int64_t>(ranges[r].first, 0);
                reader.ForEachBlock(path, ranges[r].first, ranges[r].last,
                                    [&](std::int64_t i, TBlock& block) {
                                        // The increment is part of the first comparison, so it
                                        // happens for each block visited, even when the index is
                                        // wrong and the samples are not compared.
                                        if (i != expected++ ||
                                            !SameBlock(block, *whole[static_cast<std::size_t>(i)]))
                                            faults[r] += "block " + std::to_string(i) + " ";
                                    });
                // After the read, expected stands one past the last block. The inner minimum cuts
                // the range to the file's 9 blocks, and the outer maximum covers an empty range:
                // for {9, 12} the count has to stay at its start, 9.
                if (expected != std::max<std::int64_t>(std::min<std::int64_t>(ranges[r].last, 9),
                                                       std::max<std::int64_t>(ranges[r].first, 0)))
                    faults[r] += "count ";
            }
        });
    // The texts are read only once every thread has ended.
    for (auto& t : threads) t.join();
    for (std::size_t r = 0; r < ranges.size(); ++r) EXPECT_EQ(faults[r], "") << r;
}

TEST(THekaFileReader, APartReadsTheSamplesOfItsOwnBoxesAlone) {
    // The second box's reals hold a value that is no number: the whole read fails on it, a part
    // of the first box never reads it.
    TTempDir dir;
    const auto path = dir / "nan.dat";
    THekaFixture f;
    // Two series of one sweep each, so block 0 is the sound one and block 1 the one with the NaN.
    f.Groups[0].Series = {
        THekaFixtureSeries{"ok", {Sweep({Trace("Imon-1", "A", {1, 2})})}},
        THekaFixtureSeries{"bad", {Sweep({Trace("Vmon-1", "V", {0.5, NAN}, 2, 1)})}}};
    WriteHekaFixture(path, f);
    THekaFileReader reader;
    // The survey succeeds and counts both blocks, so the faulty value is not something it notices.
    EXPECT_EQ(reader.Survey(path).Blocks, 2);
    int visited = 0;
    // Visits block 0 alone. The reals of a box need its largest value before they can be scaled,
    // so reading too much here would run into the NaN.
    reader.ForEachBlock(path, 0, 1, [&](std::int64_t, TBlock& b) {
        EXPECT_EQ(SamplesOf(b), (std::vector<std::int16_t>{1, 2}));
        ++visited;
    });
    EXPECT_EQ(visited, 1);
    TBlockList list;
    try {
        reader.ReadBlocks(path, list);
        FAIL() << "read a value that is no number";
    } catch (const EDataFileError& e) {
        // Group, series, sweep, trace and sample all count from 1 in the message, so the NaN at
        // index 1 is sample 2.
        EXPECT_EQ(std::string(e.what()),
                  path.string() +
                      ": series 1.2, sweep 1, trace 1: sample 2 is not a finite number");
    }
    // The part that holds the faulty box fails just as the whole read does.
    EXPECT_THROW(reader.ForEachBlock(path, 1, 2, [](std::int64_t, TBlock&) {}), EDataFileError);
    std::string shown;
    TBoxPrompts prompts;
    prompts.ShowError = [&](const std::string& text) { shown = text; };
    // The error costs the sound first box as well: a file is opened whole or not at all.
    EXPECT_TRUE(LoadBoxes(path, prompts).empty());
    EXPECT_NE(shown.find("sample 2 is not a finite number"), std::string::npos) << shown;
}

TEST(THekaFileReader, BlocksHoldTheirSamplesOnceInTheFewestBytes) {
    // 16-bit counts take what the file's samples take; reals, half of it.
    TTempDir dir;
    // Every trace is turned into 8-byte reals with a scaler of 1, so the raw numbers are the
    // values.
    THekaFixture reals = TreeFixture();
    for (auto& g : reals.Groups)
        for (auto& s : g.Series)
            for (auto& sw : s.Sweeps)
                for (auto& t : sw.Traces) t.Format = 3, t.Scaler = 1;
    WriteHekaFixture(dir / "reals.dat", reals);
    struct Case {
        std::filesystem::path file;
        // 16-bit counts keep their size, hence 1.0. An 8-byte real becomes a count of 2 bytes,
        // hence 0.25.
        double share; // of the samples' bytes in the file
    };
    for (const Case& c :
         {Case{SampleFile("test_singleFP.dat"), 1.0}, Case{dir / "reals.dat", 0.25}}) {
        SCOPED_TRACE(c.file.string());
        std::int64_t points = 0, held = 0;
        for (const auto& b : ReadAll(c.file)) {
            points += b->Count();
            // Counts the capacity, not the samples in use, so room set aside and never filled
            // would show.
            held += b->Capacity() * static_cast<std::int64_t>(sizeof(std::int16_t));
            EXPECT_TRUE(b->SharesItems());
        }
        // The width of a sample in the file follows from the share: 2 bytes for the sample bundle,
        // 8 for the reals.
        const double fileBytes = static_cast<double>(points) * (c.share == 1.0 ? 2 : 8);
        // Exact equality is sound here, since both sides are whole numbers and 0.25 is held
        // exactly.
        EXPECT_EQ(static_cast<double>(held), fileBytes * c.share);
        EXPECT_LE(static_cast<double>(held), 1.5 * fileBytes);
    }
}

TEST(THekaFileReader, RecordsOfAnOlderProgramReadAsZerosWhereTheyEnd) {
    // A root and sweep records without their times, trace records without the interleave fields.
    TTempDir dir;
    THekaFixture f = TreeFixture();
    // The trace records end at 280 bytes, before the interleave fields at 292 and 296. Read as
    // zeros, those fields have to mean samples in one piece, and a time read as zero has to mean
    // no time.
    f.RecordSizes = {500, 100, 200, 40, 280};
    WriteHekaFixture(dir / "old.dat", f);
    THekaFixture now = TreeFixture();
    WriteHekaFixture(dir / "now.dat", now);
    const TBlockList old = ReadAll(dir / "old.dat");
    const TBlockList current = ReadAll(dir / "now.dat");
    ASSERT_EQ(old.size(), current.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        // Shorter records move everything behind them in the tree, so equal samples also show that
        // the reader steps by the sizes the file gives and not by fixed ones.
        EXPECT_EQ(SamplesOf(*old[i]), SamplesOf(*current[i])) << i;
        EXPECT_TRUE(std::isnan(old[i]->Time)) << i;
    }
    // The root record lacks its time as well, so the recording has no start.
    EXPECT_TRUE(std::isnan(THekaFileReader().Summary(dir / "old.dat").Start));
}
