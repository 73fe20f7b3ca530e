// The ABF reader: the sample recordings against an independent reader, the de-interleaving and
// scaling of every channel, the acquisition modes, gap-free segments, reals, and parallel reads.
#include "core/datafiles/abf/TAbfFileReader.h"

#include "AbfFixture.h"
#include "SampleRecordings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>

namespace {

// Times are kept in days while offsets and tolerances are thought of in seconds, so seconds are
// divided by this: 1e-3 / kDay is one millisecond.
constexpr double kDay = 86400.0;

// A value of the independent reader (kept as a 32-bit float) against ours: 1e-6 of it plus one
// count of the channel's step.
void ExpectValue(double expected, double actual, double step, const std::string& where) {
    // The step term keeps the tolerance above zero where the expected value is 0. Both terms take
    // the absolute value because a channel with a negative instrument scale has a negative step.
    EXPECT_NEAR(actual, expected, 1e-6 * std::fabs(expected) + std::fabs(step)) << where;
}

// A gap-free recording is cut into segments of segmentMs, one second by default; 0 leaves it in
// one piece.
TBlockList ReadAll(const std::filesystem::path& file, double segmentMs = 1000.0) {
    TReadOptions options;
    options.SegmentMs = segmentMs;
    TBlockList blocks;
    TAbfFileReader(options).ReadBlocks(file, blocks);
    return blocks;
}

// Copies the raw counts, before scaling, into a vector so that whole blocks can be compared with
// one EXPECT_EQ.
std::vector<std::int16_t> SamplesOf(const TBlock& block) {
    const auto values = block.Values();
    return {values.begin(), values.end()};
}

} // namespace

TEST(TAbfFileReader, SamplesMatchTheIndependentReader) {
    // Our short versions of the reference's "major.minor.bugfix.build".
    const std::map<std::string, std::string> shortVersion{{"2.6.0.0", "2.6"},  {"2.9.0.0", "2.9"},
                                                          {"2.3.0.0", "2.3"},  {"2.0.0.0", "2.0"},
                                                          {"1.8.3.0", "1.83"}, {"1.2.9.9", "1.3"}};
    for (const TSampleFile& f : kSampleFiles) {
        if (f.Format != "ABF") continue;
        SCOPED_TRACE(f.File);
        const auto path = SampleFile(f.File);
        TReadOptions whole;
        whole.SegmentMs = 0; // a gap-free recording as one sweep, as the reference lists it
        TAbfFileReader reader(whole);
        const TRecordingSummary summary = reader.Summary(path);
        EXPECT_EQ(summary.Format, "ABF");
        // at() throws for a version missing from the map, so a sample file of a new version needs
        // its entry there first.
        EXPECT_EQ(summary.Version, shortVersion.at(f.Version));
        EXPECT_EQ(summary.Mode, f.Mode);
        EXPECT_EQ(summary.Sweeps, f.Sweeps);
        EXPECT_EQ(summary.FloatSamples, f.FloatSamples);
        // NaN compares unequal even to itself, so a recording without a start time needs its own
        // branch.
        if (std::isnan(f.StartDays))
            EXPECT_TRUE(std::isnan(summary.Start));
        else
            EXPECT_NEAR(summary.Start, f.StartDays, 1e-3 / kDay);
        // Stops here on a mismatch, because the loop below indexes both lists with the same c.
        ASSERT_EQ(summary.Channels.size(), f.ChannelList.size());
        for (std::size_t c = 0; c < f.ChannelList.size(); ++c) {
            const TSampleChannel& e = f.ChannelList[c];
            const TChannelSummary& s = summary.Channels[c];
            // A file without a name gets the input's own; "?" is the reference's empty unit.
            EXPECT_EQ(s.Name, e.Name.empty() ? "IN " + std::to_string(c) : e.Name);
            EXPECT_EQ(s.Unit, e.Unit == "?" ? "" : e.Unit);
            EXPECT_DOUBLE_EQ(s.RateHz, e.RateHz);
            // For a recording of reals the reader's step is not compared with the reference, but
            // it still serves as the tolerance for the values further down.
            if (!f.FloatSamples) {
                EXPECT_NEAR(s.UnitsPerCount, e.UnitsPerCount, 1e-7 * std::fabs(e.UnitsPerCount));
            }
            EXPECT_EQ(s.Offset, e.Offset);
        }
        EXPECT_EQ(summary.Description,
                  "ABF " + summary.Version + ", " + std::to_string(f.Channels) +
                      (f.Channels == 1 ? " channel, " : " channels, ") + std::to_string(f.Sweeps) +
                      (f.Sweeps == 1 ? " sweep" : " sweeps"));

        TBlockList blocks;
        reader.ReadBlocks(path, blocks);
        // Stops before the loop over the sweeps, which computes positions in this list from the
        // sweep and channel numbers.
        ASSERT_EQ(static_cast<int>(blocks.size()), f.Sweeps * f.Channels);
        // CountBlocks and Survey must agree with the number of blocks that ReadBlocks delivered.
        EXPECT_EQ(reader.CountBlocks(path), f.Sweeps * f.Channels);
        const TFileSurvey survey = reader.Survey(path);
        EXPECT_EQ(survey.Blocks, f.Sweeps * f.Channels);
        EXPECT_EQ(survey.Fault, "");
        for (const TSampleSweep& e : f.SweepList) {
            // Blocks are ordered by channel first and by sweep within the channel: with 10 sweeps
            // a channel, sweep 2 of channel 1 is block 1 * 10 + 2 = 12.
            const TBlock& b = *blocks[static_cast<std::size_t>(e.Channel * f.Sweeps + e.Sweep)];
            const std::string where =
                "sweep " + std::to_string(e.Sweep) + " channel " + std::to_string(e.Channel);
            ASSERT_EQ(b.Count(), e.Points) << where;
            // A block is sized to its samples, with no spare room left over.
            EXPECT_EQ(b.Capacity(), b.Count()) << where;
            // Sweep numbers count from 0 in the reference and from 1 in the comment that a user
            // sees.
            EXPECT_EQ(b.Comment,
                      (f.Mode == "gap-free" ? "segment " : "sweep ") + std::to_string(e.Sweep + 1));
            // The duration runs from the first sample to the last, so n points span n - 1
            // intervals: 5 points at 100 us give 0.4 ms, not 0.5 ms.
            EXPECT_DOUBLE_EQ(b.Duration, (e.Points - 1) * f.IntervalUs / 1000.0) << where;
            ASSERT_NE(b.Channel, nullptr);
            // Compares pointers, not contents: the sweeps of a channel share one channel object
            // with the channel's first block.
            EXPECT_EQ(b.Channel, blocks[static_cast<std::size_t>(e.Channel * f.Sweeps)]->Channel);
            EXPECT_EQ(b.Channel->Index, e.Channel);
            EXPECT_EQ(b.Channel->Name, summary.Channels[e.Channel].Name);
            EXPECT_EQ(b.Channel->Unit, summary.Channels[e.Channel].Unit);
            EXPECT_DOUBLE_EQ(b.Channel->RateHz, f.ChannelList[e.Channel].RateHz);
            // The reference puts the sweeps of f1.abf one sweep length (2.5 s) apart; its synch
            // array and its start-to-start interval both say 3 s.
            const double startSec = f.File == "f1.abf" ? 3.0 * e.Sweep : e.StartSec;
            if (std::isnan(f.StartDays))
                EXPECT_TRUE(std::isnan(b.Time)) << where;
            else
                EXPECT_NEAR(b.Time, f.StartDays + startSec / kDay, 1e-3 / kDay) << where;

            const double step = summary.Channels[e.Channel].UnitsPerCount;
            // Scale is the physical size of 4096 counts, which is why the other tests divide it by
            // 4096 to get the step of one count.
            EXPECT_DOUBLE_EQ(b.Scale, step * 4096);
            for (int i = 0; i < 5; ++i) {
                ExpectValue(e.First5[i], b.PhysicalValue(i), step, where);
                // Raw counts are compared exactly, with no tolerance, where the reference supplies
                // them.
                if (e.HasRaw) {
                    EXPECT_EQ(b.Get(i), e.RawFirst5[i]) << where;
                }
            }
            ExpectValue(e.Last, b.PhysicalValue(b.Count() - 1), step, where);
            // Starting from the infinities lets the first sample replace both extremes.
            double sum = 0, low = INFINITY, high = -INFINITY;
            for (int i = 0; i < b.Count(); ++i) {
                const double v = b.PhysicalValue(i);
                sum += v, low = std::min(low, v), high = std::max(high, v);
            }
            // The mean and the extremes depend on the whole sweep, so they catch errors in its
            // middle that the first five values and the last one would miss.
            ExpectValue(e.Mean, sum / b.Count(), step, where);
            ExpectValue(e.Min, low, step, where);
            ExpectValue(e.Max, high, step, where);
        }
    }
}

TEST(TAbfFileReader, TwinRecordingsGiveTheSameBlocks) {
    // f1_saved.abf holds channel 0 of f1.abf at half its step, so twice its counts.
    const TBlockList four = ReadAll(SampleFile("f1.abf"));
    const TBlockList one = ReadAll(SampleFile("f1_saved.abf"));
    ASSERT_EQ(one.size(), 10u);
    for (std::size_t s = 0; s < one.size(); ++s) {
        ASSERT_EQ(one[s]->Count(), four[s]->Count());
        EXPECT_DOUBLE_EQ(one[s]->Duration, four[s]->Duration);
        // The tolerance is one count of f1.abf, the coarser of the two recordings.
        for (int i = 0; i < one[s]->Count(); ++i)
            ASSERT_NEAR(one[s]->PhysicalValue(i), four[s]->PhysicalValue(i), four[s]->Scale / 4096)
                << "sweep " << s << " sample " << i;
    }
}

TEST(TAbfFileReader, CutsAGapFreeRecordingIntoSegments) {
    const auto path = SampleFile("File_axon_1.abf");
    const TBlockList whole = ReadAll(path, 0);
    ASSERT_EQ(whole.size(), 1u);
    // At 0.1 ms a sample, 1912832 samples span 1912831 intervals, which gives the 191283.1 ms
    // below.
    EXPECT_EQ(whole[0]->Count(), 1912832);
    EXPECT_NEAR(whole[0]->Duration, 191283.1, 1e-6);
    EXPECT_EQ(whole[0]->Comment, "segment 1");
    struct Case {
        double segmentMs;
        std::size_t blocks;
        int points; // of every segment but the last
    };
    // 1000 ms hold 10000 samples, so 191 full segments leave 2832 samples for the 192nd. 333.33 ms
    // would be 3333.3 samples and are rounded to 3333; 573 full segments then leave 3023 for the
    // 574th.
    for (const Case c : {Case{1000, 192, 10000}, Case{333.33, 574, 3333}}) {
        SCOPED_TRACE(c.segmentMs);
        const TBlockList segments = ReadAll(path, c.segmentMs);
        ASSERT_EQ(segments.size(), c.blocks);
        std::vector<std::int16_t> joined;
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const TBlock& b = *segments[k];
            // The last segment takes what remains: for k = 191 that is 1912832 - 10000 * 191 =
            // 2832.
            const int points =
                k + 1 < segments.size() ? c.points : 1912832 - c.points * static_cast<int>(k);
            ASSERT_EQ(b.Count(), points);
            EXPECT_NEAR(b.Duration, (points - 1) * 0.1, 1e-9);
            EXPECT_EQ(b.Comment, "segment " + std::to_string(k + 1));
            // Start times follow the samples held, not the length asked for: with 333.33 ms the
            // second segment starts 333.3 ms after the first. Otherwise the error would grow with
            // k.
            EXPECT_NEAR(b.Time, whole[0]->Time + k * c.points * 0.1e-3 / kDay, 1e-9 / kDay);
            const auto values = SamplesOf(b);
            joined.insert(joined.end(), values.begin(), values.end());
        }
        // Joined in order, the segments must give back the uncut recording, with no sample lost or
        // repeated at a cut.
        EXPECT_EQ(joined, SamplesOf(*whole[0]));
    }
    // The default of 1000 ms leaves 2832 samples at the end, which span 2831 intervals of 0.1 ms.
    EXPECT_NEAR(ReadAll(path).back()->Duration, 283.1, 1e-9);

    // Segments shorter than a sample interval hold two samples each (a block of one sample has no
    // duration to draw or measure), and a single sample left at the end joins the last block.
    TTempDir dir;
    TAbfFixture f;
    f.Mode = 3;
    f.Counts = {1, 2, 3, 4, 5};
    WriteAbfFixture(dir / "g.abf", f);
    // Five samples in pairs leave one over, so the blocks become {1, 2} and {3, 4, 5} rather than
    // three.
    const TBlockList tiny = ReadAll(dir / "g.abf", 0.04);
    ASSERT_EQ(tiny.size(), 2u);
    EXPECT_EQ(SamplesOf(*tiny[0]), (std::vector<std::int16_t>{1, 2}));
    EXPECT_EQ(SamplesOf(*tiny[1]), (std::vector<std::int16_t>{3, 4, 5}));
    // Three samples span two intervals where two samples span one.
    EXPECT_NEAR(tiny[1]->Duration, 2 * tiny[0]->Duration, 1e-12);
    EXPECT_GT(tiny[0]->Duration, 0.0);
    TReadOptions options;
    options.SegmentMs = 0.04;
    // The summary describes the recording, so it reports one sweep although the same options cut
    // it into two blocks.
    EXPECT_EQ(TAbfFileReader(options).Summary(dir / "g.abf").Sweeps, 1);
    EXPECT_EQ(TAbfFileReader(options).Summary(dir / "g.abf").Mode, "gap-free");
}

TEST(TAbfFileReader, TakesEveryChannelApartInBothVersions) {
    // 16 channels, 3 sweeps of 5 frames; each count names its sweep, frame and channel.
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        TTempDir dir;
        TAbfFixture f;
        f.Version = version;
        // The fixture brings a channel of its own, which would otherwise stand before the 16 added
        // here.
        f.Channels.clear();
        for (int c = 0; c < 16; ++c) {
            TAbfFixtureChannel ch;
            // The name follows the physical input while the block order follows the scan, so a
            // reader that sorted the channels by input would hand back the wrong names and
            // samples.
            ch.Name = "IN " + std::to_string(15 - c);
            ch.Unit = c % 2 ? "mV" : "pA";
            // Scanned in reverse order of the inputs.
            ch.Physical = 15 - c;
            f.Channels.push_back(ch);
        }
        f.Episodes = 3;
        // The channel runs fastest, because the samples of one frame stand together in the file.
        // 2307 is sweep 2, frame 3, channel 7; the largest count, 2415, fits in 16 bits.
        for (int s = 0; s < 3; ++s)
            for (int i = 0; i < 5; ++i)
                for (int c = 0; c < 16; ++c)
                    f.Counts.push_back(static_cast<std::int16_t>(s * 1000 + i * 100 + c));
        WriteAbfFixture(dir / "m.abf", f);
        const TBlockList blocks = ReadAll(dir / "m.abf");
        ASSERT_EQ(blocks.size(), 48u);
        for (int c = 0; c < 16; ++c)
            for (int s = 0; s < 3; ++s) {
                // Sweep 2 of channel 5 is block 5 * 3 + 2 = 17.
                const TBlock& b = *blocks[static_cast<std::size_t>(c * 3 + s)];
                EXPECT_EQ(b.Channel->Index, c);
                EXPECT_EQ(b.Channel->Name, "IN " + std::to_string(15 - c));
                EXPECT_EQ(b.Channel->Unit, c % 2 ? "mV" : "pA");
                EXPECT_EQ(b.Comment, "sweep " + std::to_string(s + 1));
                // Within a block the counts rise by 100: channel 7 in sweep 2 gives 2007, 2107,
                // 2207, 2307, 2407. A slip of one channel in the de-interleaving would change the
                // last digits.
                std::vector<std::int16_t> expected;
                for (int i = 0; i < 5; ++i)
                    expected.push_back(static_cast<std::int16_t>(s * 1000 + i * 100 + c));
                EXPECT_EQ(SamplesOf(b), expected) << "channel " << c << " sweep " << s;
            }
    }
}

TEST(TAbfFileReader, ScalesEachChannelAsTheHeaderSays) {
    struct Case {
        const char* name;
        TAbfFixtureChannel channel;
        double unitsPerCount;
        double offset;
    };
    // Sets just the fields that enter the scaling and leaves the others at the fixture's defaults.
    const auto channel = [](float scale, float instOffset, float gain, float sigOffset,
                            float programmable, bool telegraph, float telegraphGain) {
        TAbfFixtureChannel c;
        c.InstrumentScale = scale, c.InstrumentOffset = instOffset, c.SignalGain = gain;
        c.SignalOffset = sigOffset, c.ProgrammableGain = programmable;
        c.Telegraph = telegraph, c.TelegraphGain = telegraphGain;
        return c;
    };
    // The step where every gain is 1: a range of 10 over 32768 counts, about 0.000305.
    const double lsb = 10.0 / 32768;
    // The step is this lsb divided by the product of instrument scale, signal gain and
    // programmable gain, and by the telegraphed gain if the telegraph is on: gains of 0.1, 2 and 4
    // divide it by 0.8. The offset is the instrument offset minus the signal offset, 2.5 - 0.5 =
    // 2. Dividing by double(0.0005F) keeps the rounding of the 32-bit float, which a tolerance of
    // 1e-12 would otherwise show.
    const std::vector<Case> cases{
        {"unity", channel(1, 0, 1, 0, 1, false, 7), lsb, 0},
        {"instrument 0.5 mV/pA", channel(0.0005F, 0, 1, 0, 1, false, 1), lsb / double(0.0005F), 0},
        {"telegraphed gain 5", channel(0.0005F, 0, 1, 0, 1, true, 5), lsb / (0.0005F * 5.0), 0},
        {"gain ignored when not telegraphed", channel(1, 0, 1, 0, 1, false, 5), lsb, 0},
        {"signal and programmable gains", channel(0.1F, 0, 2, 0, 4, false, 1), lsb / (0.1F * 8.0),
         0},
        {"offsets", channel(1, 2.5F, 1, 0.5F, 1, false, 1), lsb, 2.0},
        {"negative instrument scale", channel(-0.1F, 0, 1, 0, 1, false, 1), -lsb / double(0.1F), 0},
    };
    TTempDir dir;
    for (const int version : {1, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
            TAbfFixture f;
            f.Version = version;
            f.Channels = {c.channel};
            // The last count is the lowest of a 16-bit sample. With unit gains 1000 becomes about
            // 0.305 and -32768 becomes -10.
            f.Counts = {0, 1000, -32768};
            WriteAbfFixture(dir / "s.abf", f);
            const TChannelSummary s = TAbfFileReader().Summary(dir / "s.abf").Channels.at(0);
            EXPECT_NEAR(s.UnitsPerCount, c.unitsPerCount, 1e-12 * std::fabs(c.unitsPerCount));
            EXPECT_NEAR(s.Offset, c.offset, 1e-7);
            const TBlockList blocks = ReadAll(dir / "s.abf");
            EXPECT_NEAR(blocks[0]->PhysicalValue(1), 1000 * c.unitsPerCount + c.offset, 1e-9);
            EXPECT_NEAR(blocks[0]->PhysicalValue(2), -32768 * c.unitsPerCount + c.offset, 1e-9);
            // Exact equality: the summary and the blocks must carry the same offset, not two
            // values computed slightly apart.
            EXPECT_EQ(blocks[0]->Offset, s.Offset);
        }
}
