// The ABF reader on the header fields that change what is read: ignored points, the digitizer's
// resolution, inputs out of scan order, the strings section, comments and tags, sweep starts
// without a date or going backwards, a walk that starts far into a synch array, and a file
// rewritten between two reads.
#include "core/datafiles/abf/TAbfFileReader.h"

#include "AbfFixture.h"
#include "core/datafiles/FileInfo.h"
#include "core/datafiles/ReaderFor.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TBlockList ReadAll(const std::filesystem::path& file) {
    TBlockList blocks;
    TAbfFileReader().ReadBlocks(file, blocks);
    return blocks;
}

std::vector<int> CountsOf(const TBlock& block) {
    return {block.Items(), block.Items() + block.Count()};
}

} // namespace

TEST(TAbfFileReaderFields, PointsIgnoredAtTheDataStartAreSkipped) {
    TTempDir dir;
    for (const bool reals : {false, true}) {
        SCOPED_TRACE(reals ? "reals" : "counts");
        TAbfFixture f;
        f.Version = 1;
        f.Episodes = 2;
        f.PointsIgnored = 3;
        if (reals)
            f.Reals = {1, 2, 3, 4};
        else
            f.Counts = {1, 2, 3, 4};
        WriteAbfFixture(dir / "ignored.abf", f);
        const TBlockList blocks = ReadAll(dir / "ignored.abf");
        ASSERT_EQ(blocks.size(), 2u);
        // The 9999s before the data are not samples.
        const double step = blocks[0]->Scale / 4096;
        EXPECT_NEAR(blocks[0]->PhysicalValue(0), reals ? 1.0 : step, step / 2);
        EXPECT_NEAR(blocks[1]->PhysicalValue(1), reals ? 4.0 : 4 * step, step / 2);
        EXPECT_EQ(blocks[1]->Count(), 2);
    }
}

TEST(TAbfFileReaderFields, ATwelveBitDigitizerSpansFourThousandCounts) {
    TTempDir dir;
    TAbfFixture f;
    f.Version = 1;
    f.Resolution = 2048;
    f.Counts = {-2048, 2047};
    WriteAbfFixture(dir / "12bit.abf", f);
    const TBlockList blocks = ReadAll(dir / "12bit.abf");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->DisplayCounts, 4096);
    // 10 V over 2048 counts.
    EXPECT_DOUBLE_EQ(blocks[0]->PhysicalValue(0), -10.0);
    EXPECT_DOUBLE_EQ(blocks[0]->DisplayRange(), 20.0);
}

// The gains of a channel belong to its physical input, not to its place in the scan.
TEST(TAbfFileReaderFields, GainsFollowThePhysicalInputOfEachScannedChannel) {
    TTempDir dir;
    TAbfFixture f;
    f.Version = 1;
    f.Channels[0].Name = "IN 3";
    f.Channels[0].Physical = 3;
    f.Channels[0].Telegraph = true;
    f.Channels[0].TelegraphGain = 2.0F;
    TAbfFixtureChannel second;
    second.Name = "IN 1";
    second.Physical = 1;
    f.Channels.push_back(second);
    f.Counts = {3277, 3277}; // 1 V at a gain of 1
    const std::string bytes = AbfFixtureBytes(f);
    WriteFileBytes(dir / "telegraph.abf", bytes);
    // The extended header's telegraph halves channel 1 (input 3) alone.
    TBlockList blocks = ReadAll(dir / "telegraph.abf");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]->Channel->Name, "IN 3");
    EXPECT_NEAR(blocks[0]->PhysicalValue(0), 0.5, 1e-4);
    EXPECT_NEAR(blocks[1]->PhysicalValue(0), 1.0, 1e-4);

    // An older header, without the extended fields, autosamples the gain of one input: input 1.
    std::string old = bytes;
    Patch<float>(old, AbfOffsets::kVersion1, 1.5F);
    Patch<std::int32_t>(old, AbfOffsets::kHeaderSize1, 2048);
    Patch<std::int16_t>(old, AbfOffsets::kAutosampleEnable1, 1);
    Patch<std::int16_t>(old, AbfOffsets::kAutosampleAdc1, 1);
    Patch<float>(old, AbfOffsets::kAutosampleGain1, 4.0F);
    WriteFileBytes(dir / "autosample.abf", old);
    blocks = ReadAll(dir / "autosample.abf");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_NEAR(blocks[0]->PhysicalValue(0), 1.0, 1e-4);
    EXPECT_NEAR(blocks[1]->PhysicalValue(0), 0.25, 1e-4);
}

TEST(TAbfFileReaderFields, NamesComeFromTheStringsSectionWithOrWithoutItsHead) {
    TTempDir dir;
    TAbfFixture f;
    f.Channels[0].Physical = 4;
    f.Comment = "cell 3";
    f.Counts = {1, 2};
    const std::string bytes = AbfFixtureBytes(f);
    // The strings: "", "recorder", "protocol", the name, the unit, the comment.
    std::string past = bytes;
    Patch<std::int32_t>(past, AbfOffsets::kNameIndex2, 6);
    Patch<std::int32_t>(past, AbfOffsets::kUnitIndex2, 6);
    std::string headless = bytes;
    headless.replace(3 * 512, 4, "XXXX"); // where the builder puts "SSCH"
    struct Case {
        const char* name;
        std::string bytes;
        const char* channel;
        const char* unit;
    };
    for (const Case& c : std::vector<Case>{{"indexed", bytes, "IN 0", "pA"},
                                           {"indices past the last string", past, "IN 4", ""},
                                           {"no SSCH head", headless, "IN 0", "pA"}}) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir / "names.abf", c.bytes);
        const TRecordingSummary summary = TAbfFileReader().Summary(dir / "names.abf");
        ASSERT_EQ(summary.Channels.size(), 1u);
        EXPECT_EQ(summary.Channels[0].Name, c.channel);
        EXPECT_EQ(summary.Channels[0].Unit, c.unit);
        EXPECT_EQ(summary.Comment, "cell 3");
    }
}

TEST(TAbfFileReaderFields, TheCommentAndTheTagsOfBothVersions) {
    TTempDir dir;
    for (const int version : {1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        TAbfFixture f;
        f.Version = version;
        f.Comment = "slice 2, \xb5M drug";
        f.Counts = {1, 2, 3, 4};
        f.IntervalUs = 100.0F;
        // In synch units of 10 us, and without a unit in samples of the one channel.
        f.Tags = {{1000, "drug on"}, {250, "wash\x1b"}};
        f.SynchUnitUs = 10.0F;
        WriteAbfFixture(dir / "tags.abf", f);
        TRecordingSummary summary = TAbfFileReader().Summary(dir / "tags.abf");
        EXPECT_EQ(summary.Comment, "slice 2, \xc2\xb5M drug");
        ASSERT_EQ(summary.Tags.size(), 2u);
        EXPECT_DOUBLE_EQ(summary.Tags[0].TimeS, 0.01);
        EXPECT_EQ(summary.Tags[0].Text, "drug on");
        EXPECT_EQ(summary.Tags[1].Text, "wash?"); // control characters never reach a label
        f.SynchUnitUs = 0.0F;
        WriteAbfFixture(dir / "tags.abf", f);
        summary = TAbfFileReader().Summary(dir / "tags.abf");
        ASSERT_EQ(summary.Tags.size(), 2u);
        EXPECT_DOUBLE_EQ(summary.Tags[0].TimeS, 0.1);
        EXPECT_DOUBLE_EQ(summary.Tags[1].TimeS, 0.025);
        // The Multiplay window's second line.
        EXPECT_EQ(DescribeDataFile(dir / "tags.abf").Details,
                  "Comment: slice 2, \xc2\xb5M drug. Tags: 0.1 s drug on, 0.025 s wash?");
    }
    // A file of neither.
    TAbfFixture plain;
    plain.Counts = {1};
    WriteAbfFixture(dir / "plain.abf", plain);
    const TRecordingSummary none = TAbfFileReader().Summary(dir / "plain.abf");
    EXPECT_EQ(none.Comment, "");
    EXPECT_TRUE(none.Tags.empty());
    EXPECT_EQ(DescribeDataFile(dir / "plain.abf").Details, "");
}

// Without a valid date the sweeps still know where they lie in the recording; only the time of
// day is missing.
TEST(TAbfFileReaderFields, SweepStartsWithoutADate) {
    TTempDir dir;
    for (const int version : {1, 2}) {
        TAbfFixture f;
        f.Version = version;
        f.Date = 0;
        f.Episodes = 3;
        f.StartToStartS = 0.5F;
        f.Counts = {1, 2, 3, 4, 5, 6};
        WriteAbfFixture(dir / "undated.abf", f);
        const TBlockList blocks = ReadAll(dir / "undated.abf");
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_TRUE(std::isnan(TAbfFileReader().Summary(dir / "undated.abf").Start));
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(blocks[i]->HasTime());
            EXPECT_DOUBLE_EQ(blocks[i]->StartMs, 500.0 * static_cast<double>(i));
        }
    }
}

TEST(TAbfFileReaderFields, SweepsThatStartBeforeThePreviousOneAreKeptWithAWarning) {
    TTempDir dir;
    TAbfFixture f;
    f.Mode = 1;
    f.SynchUnitUs = 1000.0F; // 1 ms
    f.Synch = {{5, 2}, {2, 2}, {9, 2}, {1, 2}};
    f.Counts = {1, 2, 3, 4, 5, 6, 7, 8};
    f.Episodes = 4;
    WriteAbfFixture(dir / "back.abf", f);
    const auto reader = ReaderFor(dir / "back.abf");
    EXPECT_EQ(reader->Survey(dir / "back.abf").Warning,
              "sweep 2 starts at 2 ms, before sweep 1 at 5 ms (2 sweeps in all start before the "
              "sweep before them)");
    TBlockList blocks;
    reader->ReadBlocks(dir / "back.abf", blocks);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_DOUBLE_EQ(blocks[1]->StartMs, 2.0);
    EXPECT_EQ(CountsOf(*blocks[1]), (std::vector<int>{3, 4}));
    EXPECT_EQ(DescribeDataFile(dir / "back.abf").Warning, reader->Survey(dir / "back.abf").Warning);
    // In order, no warning.
    f.Synch = {{1, 2}, {2, 2}, {2, 2}, {3, 2}};
    WriteAbfFixture(dir / "back.abf", f);
    EXPECT_EQ(ReaderFor(dir / "back.abf")->Survey(dir / "back.abf").Warning, "");
}

// A part far into a long synch array starts from the checkpoint before it.
TEST(TAbfFileReaderFields, PartsOfALongSynchArrayReadAsTheWholeFile) {
    TTempDir dir;
    TAbfFixture f;
    f.Mode = 1;
    f.Episodes = 10000;
    for (int i = 0; i < 10000; ++i) {
        const int length = 1 + i % 3;
        f.Synch.emplace_back(10 * i, length);
        for (int k = 0; k < length; ++k) f.Counts.push_back(static_cast<std::int16_t>(i));
    }
    WriteAbfFixture(dir / "long.abf", f);
    const TBlockList all = ReadAll(dir / "long.abf");
    ASSERT_EQ(all.size(), 10000u);
    TAbfFileReader reader;
    for (const auto& [first, last] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {4094, 4099}, {8191, 8193}, {9998, 20000}}) {
        std::int64_t next = first;
        reader.ForEachBlock(dir / "long.abf", first, last, [&](std::int64_t i, TBlock& block) {
            EXPECT_EQ(i, next++);
            const TBlock& whole = *all[static_cast<std::size_t>(i)];
            EXPECT_EQ(CountsOf(block), CountsOf(whole)) << i;
            EXPECT_DOUBLE_EQ(block.StartMs, whole.StartMs) << i;
            EXPECT_EQ(block.Comment, whole.Comment);
        });
        EXPECT_EQ(next, std::min<std::int64_t>(last, 10000));
    }
}

// A reader keeps what it read of a file while the file stays as it was.
TEST(TAbfFileReaderFields, AFileRewrittenBetweenTwoReadsIsReadAgain) {
    TTempDir dir;
    TAbfFixture f;
    f.Episodes = 2;
    f.Counts = {1, 2, 3, 4};
    WriteAbfFixture(dir / "again.abf", f);
    TAbfFileReader reader;
    EXPECT_EQ(reader.CountBlocks(dir / "again.abf"), 2);
    // The same size, another sweep count.
    f.Episodes = 4;
    WriteAbfFixture(dir / "again.abf", f);
    EXPECT_EQ(reader.CountBlocks(dir / "again.abf"), 4);
    f.Counts = {1, 2, 3, 4, 5, 6, 7, 8};
    WriteAbfFixture(dir / "again.abf", f);
    EXPECT_EQ(reader.CountBlocks(dir / "again.abf"), 4);
    TBlockList blocks;
    reader.ReadBlocks(dir / "again.abf", blocks);
    EXPECT_EQ(CountsOf(*blocks[3]), (std::vector<int>{7, 8}));
}

// Sections that only touch are sound; one byte more is an overlap.
TEST(TAbfFileReaderFields, SectionsMayTouchButNotOverlap) {
    TTempDir dir;
    TAbfFixture f;
    f.Counts = {1, 2};
    std::string bytes = AbfFixtureBytes(f);
    // The builder puts the strings in block 3, the data in block 4.
    Patch<std::uint32_t>(bytes, AbfOffsets::kStringsMap + 4, 512);
    WriteFileBytes(dir / "touch.abf", bytes);
    EXPECT_EQ(TAbfFileReader().CountBlocks(dir / "touch.abf"), 1);
    Patch<std::uint32_t>(bytes, AbfOffsets::kStringsMap + 4, 513);
    WriteFileBytes(dir / "touch.abf", bytes);
    try {
        TAbfFileReader().CountBlocks(dir / "touch.abf");
        FAIL() << "no exception";
    } catch (const EDataFileError& e) {
        EXPECT_EQ(e.Reason, "the data section (bytes 2048 to 2052) overlaps the strings section");
    }
}
