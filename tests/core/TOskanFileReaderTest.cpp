// The Oskan reader: record mapping, counting, repair reads, and files that must fail cleanly.
#include "core/datafiles/oskan/TOskanFileReader.h"
#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/datafiles/FileInfo.h"
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/measure/WindowStatistics.h"
#include "core/model/TimeOfDay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <random>

#include <cmath>
#include <fstream>

// Writes one record with a distinctive value in each field and reads it back, so a field taken
// from a wrong place in the record shows up as a wrong value. The first two samples are the limits
// of a 16-bit count, and the last of the 501 positions is set too, which catches a read that stops
// one sample early.
TEST(TOskanFileReader, MapsEveryFieldOfARecord) {
    TTempDir dir;
    TOskanRecord r = RecordWithSamples({-32768, 32767, 5});
    r.Samples[500] = -7;
    // An odd stored value, to pin the halving: 1001 / 2 gives a Duration of 500, the half being
    // dropped.
    r.Duration2 = 1001;
    // A and G together give the scale, and the expected values here and in the edge cases fit A *
    // 200 / G: 2048 * 200 / 100 = 4096.
    r.A = 2048;
    r.G = 100;
    r.TimeText = "12:34:56";
    r.Comment = "first sweep";
    WriteRecords(dir / "a.dat", {r});

    TOskanFileReader reader;
    TBlockList blocks;
    reader.ReadBlocks(dir / "a.dat", blocks);
    ASSERT_EQ(blocks.size(), 1u);
    const TBlock& b = *blocks[0];
    EXPECT_EQ(b.Count(), 501);
    EXPECT_EQ(b.Capacity(), 501);
    EXPECT_EQ(b.Get(0), -32768);
    EXPECT_EQ(b.Get(1), 32767);
    EXPECT_EQ(b.Get(500), -7);
    EXPECT_EQ(b.Duration, 500);
    EXPECT_DOUBLE_EQ(b.Scale, 4096);
    EXPECT_DOUBLE_EQ(b.Time, (12 * 3600 + 34 * 60 + 56) / 86400.0);
    EXPECT_EQ(FormatTimeOfDay(b.Time), "12:34:56");
    EXPECT_EQ(b.Comment, "first sweep");
    EXPECT_FALSE(b.Selected);
}

// Each case changes a few fields of one record and states what the block must hold. Duration2 is
// halved and then kept in 16 unsigned bits, so results outside 0 to 65535 wrap: 140000 / 2 = 70000
// becomes 4464, and -70001 / 2 = -35000 becomes 30536. A time that cannot be parsed does not fail
// the read; it gives 1.0, which is a whole day and formats as 00:00:00.
TEST(TOskanFileReader, RecordFieldEdgeCases) {
    struct Case {
        const char* name;
        std::int32_t duration2;
        std::int16_t a, g;
        std::string time;
        int commentLength;
        std::uint16_t duration;
        double scale;
        double timeValue; // < 0: parsed value not checked
        std::size_t commentChars;
    };
    const std::vector<Case> cases{
        {"scale 100", 200, 500, 1000, "00:00:01", 3, 100, 100.0, 1.0 / 86400, 3},
        {"blank time", 200, 5, 100, "        ", 3, 100, 10.0, 1.0, 3},
        {"bad time", 200, 5, 100, "25:00:00", 3, 100, 10.0, 1.0, 3},
        {"long comment byte", 200, 5, 100, "12:00:00", 25, 100, 10.0, 0.5, 20},
        {"odd duration", 201, 5, 100, "12:00:00", 0, 100, 10.0, 0.5, 0},
        {"negative duration", -2, 5, 100, "12:00:00", 0, 65535, 10.0, 0.5, 0},
        // Halved toward zero (-1), not down (-2, which would give 65534).
        {"negative odd duration", -3, 5, 100, "12:00:00", 0, 65535, 10.0, 0.5, 0},
        {"negative odd duration far down", -70001, 5, 100, "12:00:00", 0, 65536 - 35000, 10.0, 0.5,
         0},
        {"wide duration", 2 * 70000, 5, 100, "12:00:00", 0, 70000 - 65536, 10.0, 0.5, 0},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        TOskanRecord r;
        r.Duration2 = c.duration2;
        r.A = c.a;
        r.G = c.g;
        r.TimeText = c.time;
        r.Comment = std::string(20, 'c');
        // The length byte is set apart from the text, which stays 20 characters long. A byte of 3
        // must cut the comment to 3 characters, 0 must empty it, and 25 must be held to the 20
        // characters there are.
        r.CommentLengthByte = c.commentLength;
        WriteRecords(dir / "e.dat", {r});
        TBlockList blocks;
        TOskanFileReader().ReadBlocks(dir / "e.dat", blocks);
        ASSERT_EQ(blocks.size(), 1u) << c.name;
        EXPECT_EQ(blocks[0]->Duration, c.duration) << c.name;
        EXPECT_DOUBLE_EQ(blocks[0]->Scale, c.scale) << c.name;
        EXPECT_DOUBLE_EQ(blocks[0]->Time, c.timeValue) << c.name;
        EXPECT_EQ(blocks[0]->Comment.size(), c.commentChars) << c.name;
    }
}

// The count and the read treat a damaged file differently: CountBlocks answers -1 when bytes are
// left over after the last whole record, while ReadBlocks still delivers the whole records. A file
// of no bytes is valid for both and gives zero blocks.
TEST(TOskanFileReader, CountsAndRepairReads) {
    TTempDir dir;
    WriteRecords(dir / "empty.dat", {});
    WriteRecords(dir / "three.dat", {TOskanRecord{}, TOskanRecord{}, TOskanRecord{}},
                 std::string(10, 'x'));
    TOskanFileReader reader;
    EXPECT_EQ(reader.CountBlocks(dir / "empty.dat"), 0);
    EXPECT_EQ(reader.CountBlocks(dir / "three.dat"), -1);
    TBlockList blocks;
    reader.ReadBlocks(dir / "empty.dat", blocks);
    EXPECT_TRUE(blocks.empty());
    reader.ReadBlocks(dir / "three.dat", blocks);
    EXPECT_EQ(blocks.size(), 3u);

    // The survey that the batch tool's repair works from: the whole records and the rest.
    const TFileSurvey whole = reader.Survey(dir / "empty.dat");
    EXPECT_EQ(whole.Blocks, 0);
    EXPECT_EQ(whole.TrailingBytes, 0);
    EXPECT_EQ(whole.Fault, "");
    const TFileSurvey damaged = ReaderFor(dir / "three.dat")->Survey(dir / "three.dat");
    EXPECT_EQ(damaged.Blocks, 3);
    EXPECT_EQ(damaged.TrailingBytes, 10);
    // Three records of 1082 bytes and the 10 extra bytes make 3 * 1082 + 10 = 3256.
    EXPECT_EQ(damaged.Fault, "the size 3256 is not a multiple of 1082 bytes");

    // An empty file is no recording: it holds no record to tell it for one.
    EXPECT_EQ(DescribeDataFile(dir / "empty.dat").Text, "Wrong format or file corrupted");
    WriteFileBytes(dir / "ten.dat", std::string(10, '\0'));
    EXPECT_EQ(DescribeDataFile(dir / "ten.dat").Text, "Wrong format or file corrupted");
    EXPECT_EQ(DescribeDataFile(dir / "missing.dat").Text, "File not exists");
    EXPECT_EQ(DescribeDataFile(dir.Path()).Text, "Internal error");
}

TEST(TOskanFileReader, CountsBeyondSixteenBits) {
    TTempDir dir;
    TSynthOptions options;
    // 40000 lies above 32767, the largest signed 16-bit number, so a record index or count held in
    // such a type would turn negative. The comment of the last block shows that the read got to
    // the end, not only that the count is right.
    options.Blocks = 40000;
    WriteSynthRecording(dir / "big.dat", options);
    TOskanFileReader reader;
    EXPECT_EQ(reader.CountBlocks(dir / "big.dat"), 40000);
    TBlockList blocks;
    reader.ReadBlocks(dir / "big.dat", blocks);
    ASSERT_EQ(blocks.size(), 40000u);
    EXPECT_EQ(blocks.back()->Comment, "synthetic #40000");
}

TEST(TOskanFileReader, SizesFilesOfTwoGibibytesAndMore) {
    TTempDir dir;
    const auto path = dir / "sparse.dat";
    { std::ofstream out(path, std::ios::binary); }
    // Rounds 3 GiB up to a whole number of records. 3221225472 leaves a remainder of 26 when
    // divided by 1082, so the size becomes 3221225472 + 1082 - 26 = 3221226528, or 2977104
    // records. That is past the signed 32-bit limit, and being a multiple it keeps CountBlocks
    // from answering -1.
    const std::int64_t size = 3LL * 1024 * 1024 * 1024 + 1082 - (3LL * 1024 * 1024 * 1024) % 1082;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
    EXPECT_EQ(FileSizeOf(path), size);
    EXPECT_EQ(TOskanFileReader().CountBlocks(path), size / 1082);
}

TEST(TOskanFileReader, ZeroDivisorNamesFileAndRecord) {
    TTempDir dir;
    TOskanRecord bad;
    bad.G = 0;
    WriteRecords(dir / "g0.dat", {TOskanRecord{}, TOskanRecord{}, bad, TOskanRecord{}});
    TBlockList blocks;
    try {
        TOskanFileReader().ReadBlocks(dir / "g0.dat", blocks);
        FAIL();
    } catch (const EDataFileError& e) {
        // Record numbers in errors count from 1: the bad record has index 2 in the list written
        // above.
        EXPECT_EQ(e.Record, 3);
        EXPECT_EQ(std::string(e.what()),
                  (dir / "g0.dat").string() + ": record 3: Floating point division by zero");
    }
    // The block of the failing record is already in the list when the division fails, hence 3 and
    // not 2; the fourth record is never reached.
    EXPECT_EQ(blocks.size(), 3u); // the caller discards the partial list
}

TEST(TOskanFileReader, UnopenableFilesGiveTheSystemReasonWithThePath) {
    TTempDir dir;
    TOskanFileReader reader;
    TBlockList blocks;
    for (const auto& path : {dir / "missing.dat", dir.Path()}) {
        try {
            reader.ReadBlocks(path, blocks);
            FAIL() << path;
        } catch (const EInOutError& e) {
            // A search with rfind from position 0 can only match at the start, so this checks that
            // the message begins with the path. The rest is the system's own wording, which
            // differs between platforms and is left unchecked.
            EXPECT_EQ(std::string(e.what()).rfind(path.string() + ": ", 0), 0u) << e.what();
        }
        EXPECT_THROW(reader.CountBlocks(path), EInOutError);
    }
    // Long names are never cut.
    const auto longName = dir / (std::string(120, 'n') + ".dat");
    WriteRecords(longName, {TOskanRecord{}});
    EXPECT_EQ(reader.CountBlocks(longName), 1);
}

TEST(TOskanFileReader, AnyBytesReadWithoutCrashing) {
    TTempDir dir;
    std::string bytes(kRecordSize * 4, '\0');
    // A fixed start value makes the noise the same on each run, so a failure can be repeated. The
    // top byte of the state is taken because the low bits of such a generator repeat after short
    // periods.
    std::uint32_t state = 12345;
    for (auto& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    // Make sure no divisor is zero so every record reads.
    for (int i = 0; i < 4; ++i) bytes[i * kRecordSize + kOffsetScaleG] |= 1;
    // Puts the byte 255 at the time's offset in all four records, whatever the generator left
    // there, so that reading the time has to cope with it. The resulting Time is not checked.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i * kRecordSize + kOffsetTime] = static_cast<char>(0xFF);
    WriteFileBytes(dir / "noise.dat", bytes);
    TBlockList blocks;
    TOskanFileReader().ReadBlocks(dir / "noise.dat", blocks);
    ASSERT_EQ(blocks.size(), 4u);
    for (const auto& b : blocks) {
        EXPECT_LE(b->Comment.size(), 20u);
        EXPECT_TRUE(std::isfinite(b->Scale));
    }
}

TEST(SynthRecording, SameSeedSameBytesOtherSeedOtherBytes) {
    TTempDir dir;
    TSynthOptions a;
    a.Blocks = 20;
    WriteSynthRecording(dir / "a1.dat", a);
    WriteSynthRecording(dir / "a2.dat", a);
    a.Seed = 2;
    WriteSynthRecording(dir / "b.dat", a);
    EXPECT_EQ(ReadFileBytes(dir / "a1.dat"), ReadFileBytes(dir / "a2.dat"));
    EXPECT_NE(ReadFileBytes(dir / "a1.dat"), ReadFileBytes(dir / "b.dat"));
    // The exact size shows that a synthetic recording is nothing but whole records, with no header
    // and no trailing bytes.
    EXPECT_EQ(ReadFileBytes(dir / "a1.dat").size(), 20u * kRecordSize);

    TBlockList blocks;
    TOskanFileReader().ReadBlocks(dir / "a1.dat", blocks);
    EXPECT_DOUBLE_EQ(blocks[0]->Scale, 10.0);
    EXPECT_EQ(blocks[0]->Duration, 100);
    EXPECT_EQ(FormatTimeOfDay(blocks[1]->Time), "10:00:05");
    // An evoked response: the negative peak a few ms after the artefact lies well below baseline.
    EXPECT_LT(MinValue(*blocks[0], MakeFrameSpan(3, 12)), -500);
    EXPECT_GT(MaxValue(*blocks[0], MakeFrameSpan(0.5, 1.5)), 1000);
}

TEST(Utils, MinOfMaxOfKeepTheEarlierOfEqualValues) {
    EXPECT_EQ(MinOf({3, 1}), 1);
    EXPECT_EQ(MaxOf({3, 1}), 3);
    EXPECT_EQ(MinOf({-2, -2}), -2);
}

TEST(TimeOfDay, ParseTable) {
    struct Case {
        const char* text;
        double seconds;
    }; // < 0: not a time
    const std::vector<Case> cases{{"12:34:56", 45296}, {"0:0:0", 0},     {" 1:02", 3720},
                                  {"23:59:59", 86399}, {"24:00:00", -1}, {"12:60:00", -1},
                                  {"12-34-56", -1},    {"", -1},         {"12:34:56x", -1},
                                  {"123:4:5", -1},     {"12:34x56", -1}, {"12x34:56", -1},
                                  {"12:34:5x", -1},    {"12:34-56", -1}, {"12::56", -1}};
    for (const auto& c : cases) {
        const auto value = ParseTimeOfDay(c.text);
        if (c.seconds < 0) {
            EXPECT_FALSE(value.has_value()) << c.text;
        } else {
            ASSERT_TRUE(value.has_value()) << c.text;
            // The parsed time is a fraction of a day: 12:34:56 is 45296 s, returned as 45296 /
            // 86400. A text without seconds is accepted, so " 1:02" is 3720 s.
            EXPECT_DOUBLE_EQ(*value * 86400, c.seconds) << c.text;
        }
    }
    EXPECT_EQ(FormatTimeOfDay(1.0), "00:00:00");
    // Only the fraction of the day counts in the formatted time; the 36525 whole days are dropped
    // and 0.75 of a day is 18:00:00.
    EXPECT_EQ(FormatTimeOfDay(36525.75), "18:00:00");
    // Texts of eight characters are read at once; with a blank after them they take the long way,
    // which must come to the same.
    std::mt19937 random(7);
    const std::string alphabet = "0123456789::.. x";
    for (int i = 0; i < 200000; ++i) {
        std::string text(8, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        // Random characters seldom put a colon in both places (1 in 64, as 2 of the 16 characters
        // are colons), so every second text gets them, or hardly any would parse. Where the
        // separator is a dot, these texts also test the refusal of the wrong one.
        if (i % 2 == 0) text[2] = text[5] = ':';
        const char separator = i % 3 == 0 ? '.' : ':';
        ASSERT_EQ(ParseTimeOfDay(text, separator), ParseTimeOfDay(text + " ", separator)) << text;
    }
    // "%H:%M:%S" is written at once, "%T" (the same in the C locale) by the library.
    std::uniform_real_distribution<double> days(-3, 40000);
    for (int i = 0; i < 100000; ++i) {
        // The first three values are 1.0 and the points about 86 and 173 microseconds before it,
        // where rounding to a second could carry over midnight. The random ones include negative
        // days.
        const double t = i < 3 ? 1.0 - i * 1e-9 : days(random);
        ASSERT_EQ(FormatTimeOfDay(t, "%H:%M:%S"), FormatTimeOfDay(t, "%T")) << t;
    }
}

// The range is half open and counts from 0: 2 to 4 visits records 2 and 3. An end beyond the file
// stops at the last whole record, so the four bytes of the tail are never taken for one, and a
// start after the end visits nothing.
TEST(TOskanFileReader, ForEachBlockOverARangeOfRecords) {
    TTempDir dir;
    std::vector<TOskanRecord> records(5);
    for (std::size_t i = 0; i < records.size(); ++i) records[i].Comment = "r" + std::to_string(i);
    WriteRecords(dir / "five.dat", records, "tail");
    struct Case {
        std::int64_t first, last;
        std::vector<std::string> seen;
    };
    const std::vector<Case> cases{
        {2, 4, {"2:r2", "3:r3"}}, {3, 99, {"3:r3", "4:r4"}}, {4, 2, {}}, {0, 1, {"0:r0"}}};
    for (const auto& c : cases) {
        std::vector<std::string> seen;
        TOskanFileReader().ForEachBlock(dir / "five.dat", c.first, c.last,
                                        [&](std::int64_t i, TBlock& b) {
                                            seen.push_back(std::to_string(i) + ":" + b.Comment);
                                        });
        EXPECT_EQ(seen, c.seen) << c.first << ".." << c.last;
    }
    TOskanRecord bad;
    bad.G = 0;
    records[3] = bad;
    WriteRecords(dir / "bad.dat", records);
    try {
        TOskanFileReader().ForEachBlock(dir / "bad.dat", 2, 5, [](std::int64_t, TBlock&) {});
        FAIL();
    } catch (const EDataFileError& e) {
        // The error gives the record's place in the whole file, counted from 1, though the
        // callback's index counts from 0. Index 3 is therefore record 4, not 2 as it would be if
        // counted from the start of the range.
        EXPECT_EQ(e.Record, 4);
    }
}
