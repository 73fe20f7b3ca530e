// The ATF reader: the sample recording against an independent reader and against its ABF twin,
// signals and sweeps in columns, shorter columns, gap-free segments, start times, and every fault
// of the text named by its line and column.
#include "core/datafiles/atf/TAtfFileReader.h"

#include "AbfFixture.h"
#include "SampleRecordings.h"
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/abf/TAbfFileReader.h"
#include "core/datafiles/atf/TAtfTable.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

// Divides seconds into the days that start times are kept in.
constexpr double kDay = 86400.0;

// Reads a whole file with a fresh reader; segmentMs matters for gap-free recordings and 0 leaves
// them uncut.
TBlockList ReadAtf(const std::filesystem::path& file, double segmentMs = 1000.0) {
    TReadOptions options;
    options.SegmentMs = segmentMs;
    TBlockList blocks;
    TAtfFileReader(options).ReadBlocks(file, blocks);
    return blocks;
}

// Gives the scaled values rather than the stored counts, as the text of the file holds physical
// values.
std::vector<double> ValuesOf(const TBlock& b) {
    std::vector<double> v;
    for (int i = 0; i < b.Count(); ++i) v.push_back(b.PhysicalValue(i));
    return v;
}

// Each value within half a count of the block's step.
void ExpectValues(const TBlock& b, const std::vector<double>& expected) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on to
    // its next check. The helper returns before it reads beyond the block.
    ASSERT_EQ(b.Count(), static_cast<int>(expected.size())) << b.Comment;
    // Storing a value as a count rounds it to the nearest one, so half a step is the largest
    // error; the 1e-12 allows for rounding in the arithmetic.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(b.PhysicalValue(static_cast<int>(i)), expected[i], b.Scale / 4096 / 2 + 1e-12)
            << b.Comment << " value " << i;
}

// An ATF text: the records and titles quoted, the rows as given, lines ended by end.
std::string AtfText(const std::vector<std::string>& records, const std::vector<std::string>& titles,
                    const std::vector<std::string>& rows, const std::string& end = "\n") {
    // Both counts are taken from the lists and so are true. Texts with false counts have to be
    // written out by hand, as several cases of the fault test do.
    std::string text = "ATF\t1.0" + end + std::to_string(records.size()) + "\t" +
                       std::to_string(titles.size()) + end;
    for (const auto& r : records) text += r + end;
    // The tab goes before every title but the first, since a trailing tab would open another
    // column.
    for (std::size_t i = 0; i < titles.size(); ++i) text += (i ? "\t\"" : "\"") + titles[i] + "\"";
    text += end;
    for (const auto& r : rows) text += r + end;
    return text;
}

} // namespace

TEST(TAtfFileReader, TheSampleMatchesTheIndependentReader) {
    const TSampleFile* f = nullptr;
    for (const auto& s : kSampleFiles)
        if (s.File == "model_vc_step.atf") f = &s;
    // Stops if the sample is missing from the list, because f is dereferenced from here on.
    ASSERT_NE(f, nullptr);
    const auto path = SampleFile(f->File);
    TAtfFileReader reader;
    const TRecordingSummary summary = reader.Summary(path);
    EXPECT_EQ(summary.Format, "ATF");
    EXPECT_EQ(summary.Version, "1.0");
    EXPECT_EQ(summary.Mode, "episodic"); // "Episodic Stimulation"
    EXPECT_EQ(summary.Sweeps, f->Sweeps);
    EXPECT_TRUE(summary.FloatSamples);
    EXPECT_TRUE(std::isnan(summary.Start));
    EXPECT_EQ(summary.Description, "ATF 1.0, 1 channel, 20 sweeps");
    ASSERT_EQ(summary.Channels.size(), 1u);
    EXPECT_EQ(summary.Channels[0].Name, "IN 0");
    EXPECT_EQ(summary.Channels[0].Unit, "pA");
    EXPECT_NEAR(summary.Channels[0].RateHz, 20000, 1e-6);
    // The text holds reals, so the reader chooses the step: the largest magnitude in the channel
    // lands on 32767. That magnitude is either -Min or Max, so taking the absolute value of Min is
    // enough.
    double maxAbs = 0;
    for (const auto& s : f->SweepList) maxAbs = std::max({maxAbs, std::fabs(s.Min), s.Max});
    EXPECT_NEAR(summary.Channels[0].UnitsPerCount, maxAbs / 32767, 1e-6 * maxAbs / 32767);
    EXPECT_EQ(summary.Channels[0].Offset, 0.0);

    const TBlockList blocks = ReadAtf(path);
    ASSERT_EQ(blocks.size(), 20u);
    EXPECT_EQ(reader.CountBlocks(path), 20);
    EXPECT_EQ(reader.Survey(path).Fault, "");
    const double step = summary.Channels[0].UnitsPerCount;
    for (const auto& s : f->SweepList) {
        // With one channel the block index is simply the sweep index.
        const TBlock& b = *blocks[static_cast<std::size_t>(s.Sweep)];
        ASSERT_EQ(b.Count(), s.Points);
        EXPECT_EQ(b.Capacity(), b.Count());
        EXPECT_EQ(b.Comment, "sweep " + std::to_string(s.Sweep + 1));
        // At 20 kHz the interval is 0.05 ms, and 499.95 ms are 9999 of them, from the first sample
        // of 10000 to the last.
        EXPECT_NEAR(b.Duration, 499.95, 1e-9);
        // The summary has no start time either, so the blocks have no time to be placed at.
        EXPECT_FALSE(b.HasTime());
        EXPECT_EQ(b.Channel, blocks[0]->Channel);
        // Allows one part in a million of the value plus one count, since the block holds values
        // rounded to its step.
        const auto near = [&](double expected, double actual) {
            EXPECT_NEAR(actual, expected, 1e-6 * std::fabs(expected) + step) << b.Comment;
        };
        for (int i = 0; i < 5; ++i) near(s.First5[i], b.PhysicalValue(i));
        near(s.Last, b.PhysicalValue(b.Count() - 1));
        const auto v = ValuesOf(b);
        near(s.Min, *std::min_element(v.begin(), v.end()));
        near(s.Max, *std::max_element(v.begin(), v.end()));
        double sum = 0;
        for (const double x : v) sum += x;
        near(s.Mean, sum / static_cast<double>(v.size()));
    }
}

TEST(TAtfFileReader, TheTextExportGivesTheBlocksOfItsAbfTwin) {
    const TBlockList text = ReadAtf(SampleFile("model_vc_step.atf"));
    TBlockList binary;
    TAbfFileReader().ReadBlocks(SampleFile("model_vc_step.abf"), binary);
    // Stops before the loop, which indexes both lists with the same s.
    ASSERT_EQ(text.size(), binary.size());
    for (std::size_t s = 0; s < text.size(); ++s) {
        ASSERT_EQ(text[s]->Count(), binary[s]->Count());
        EXPECT_DOUBLE_EQ(text[s]->Duration, binary[s]->Duration);
        EXPECT_EQ(text[s]->Comment, binary[s]->Comment);
        // The two files store the samples with steps of their own, so the counts may differ; the
        // physical values must agree within one step of the binary file.
        for (int i = 0; i < text[s]->Count(); ++i)
            ASSERT_NEAR(text[s]->PhysicalValue(i), binary[s]->PhysicalValue(i),
                        binary[s]->Scale / 4096)
                << "sweep " << s + 1 << " sample " << i;
    }
}

TEST(TAtfFileReader, ColumnsBecomeTheSweepsOfTheirSignals) {
    TTempDir dir;
    // Two signals side by side, their second sweeps shorter; CR LF line ends; times in ms.
    WriteFileBytes(
        dir / "two.atf",
        AtfText(
            {"\"AcquisitionMode=Event-Driven Variable Length\"", "\"SweepStartTimesMS=10.5,250\"",
             "\"DateTime=2020-01-02T01:02:03.004\"",
             "\"Signals=\"\t\"IN 0\"\t\"IN 1\"\t\"IN 0\"\t\"IN 1\""},
            {"Time (ms)", "Trace #1 (pA)", "Trace #1 (mV)", "Trace #2 (pA)", "Trace #2 (mV)"},
            {"0\t1.5\t-2\t10\t0.25", "0.5\t3\t-4\t-20\t0.5", "1.0\t-6\t8\t\t", "1.5\t+12\t16\t\t "},
            "\r\n"));
    TAtfFileReader reader;
    const TRecordingSummary summary = reader.Summary(dir / "two.atf");
    // The record's wording is turned into the same set of mode names that the ABF reader uses,
    // such as "episodic" and "gap-free".
    EXPECT_EQ(summary.Mode, "variable-length event-driven");
    EXPECT_EQ(summary.Sweeps, 2);
    EXPECT_EQ(summary.Description, "ATF 1.0, 2 channels, 2 sweeps");
    ASSERT_EQ(summary.Channels.size(), 2u);
    EXPECT_EQ(summary.Channels[1].Name, "IN 1");
    EXPECT_EQ(summary.Channels[1].Unit, "mV");
    // The rate comes from the time column: rows 0.5 ms apart give 2000 Hz.
    EXPECT_DOUBLE_EQ(summary.Channels[0].RateHz, 2000);
    // One step serves all sweeps of a signal. The largest magnitude of IN 0 is the -20 in its
    // second sweep, so its first sweep, which reaches just 12, is scaled by 20 as well.
    EXPECT_DOUBLE_EQ(summary.Channels[0].UnitsPerCount, 20.0 / 32767);
    EXPECT_DOUBLE_EQ(summary.Channels[1].UnitsPerCount, 16.0 / 32767);
    const TBlockList b = ReadAtf(dir / "two.atf");
    // Blocks go by signal and then by sweep, unlike the columns, which alternate between the
    // signals: blocks 0 to 3 are data columns 1, 3, 2 and 4.
    ASSERT_EQ(b.size(), 4u);
    ExpectValues(*b[0], {1.5, 3, -6, 12});
    // The empty cells end this column after two rows. They are not read as zeros, and a cell
    // holding a lone space, as in the last row, counts as empty too.
    ExpectValues(*b[1], {10, -20});
    ExpectValues(*b[2], {-2, -4, 8, 16});
    ExpectValues(*b[3], {0.25, 0.5});
    // The largest magnitude maps to -32767 when it is negative, so the scaling is symmetric and
    // -32768 is not reached.
    EXPECT_EQ(b[1]->Get(1), -32767);
    EXPECT_EQ(b[2]->Get(3), 32767);
    EXPECT_DOUBLE_EQ(b[0]->Duration, 1.5);
    // A shorter sweep has the duration of its own two points, not that of the longer columns
    // beside it.
    EXPECT_DOUBLE_EQ(b[1]->Duration, 0.5);
    EXPECT_EQ(b[3]->Channel->Index, 1);
    EXPECT_EQ(b[3]->Comment, "sweep 2");
    // The whole part is the day, and the fraction is 1 h 2 min 3.004 s = 3723.004 s of it.
    const double start = 43832 + 3723.004 / kDay; // 2 January 2020
    EXPECT_NEAR(summary.Start, start, 1e-9 / kDay);
    // The start is chosen by sweep, not by block: block 1 is the second sweep of IN 0 and starts
    // at 250 ms, while block 2 is the first sweep of IN 1 and starts at 10.5 ms.
    EXPECT_NEAR(b[1]->Time, start + 0.25 / kDay, 1e-9 / kDay);
    EXPECT_NEAR(b[2]->Time, start + 0.0105 / kDay, 1e-9 / kDay);

    // Without a Signals record, columns titled by their signal are channels of one sweep.
    WriteFileBytes(dir / "named.atf",
                   AtfText({}, {"Time (s)", "IN 0 (pA)", "Vm (mV)"}, {"0,1,2", "0.001,3,4"}));
    // The rows here are separated by commas although the titles are separated by tabs; both are
    // accepted within one file.
    const TBlockList named = ReadAtf(dir / "named.atf");
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[1]->Channel->Name, "Vm");
    EXPECT_EQ(named[1]->Channel->Unit, "mV");
    // The time column is in seconds, but durations are in ms, so 0.001 becomes 1.
    EXPECT_DOUBLE_EQ(named[1]->Duration, 1.0);
    ExpectValues(*named[1], {2, 4});
    // Traces of the one exported signal are its sweeps.
    WriteFileBytes(dir / "traces.atf", AtfText({"\"SignalsExported=IN 5\""},
                                               {"Time (s)", "Trace #1 (nA)", "Trace #2 (nA)"},
                                               {"0\t0\t0", "0.001\t0\t0"}));
    // Titles of the form "Trace #n" do not name a signal, so the name comes from the
    // SignalsExported record.
    const TBlockList traces = ReadAtf(dir / "traces.atf");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1]->Channel->Name, "IN 5");
    EXPECT_GT(traces[1]->Scale, 0); // a channel of zeros still has a step
}

TEST(TAtfFileReader, CutsAGapFreeRecordingIntoSegments) {
    TTempDir dir;
    std::vector<std::string> rows;
    // std::to_string writes six decimals, which is enough to keep times 0.0001 s apart exact: the
    // last row reads 0.002400.
    for (int i = 0; i < 25; ++i)
        rows.push_back(std::to_string(i * 0.0001) + "\t" + std::to_string(i) + "\t" +
                       std::to_string(-i));
    WriteFileBytes(dir / "g.atf", AtfText({"\"AcquisitionMode=Gap Free\""},
                                          {"Time (s)", "IN 0 (pA)", "IN 1 (mV)"}, rows));
    // A segment of 1 ms holds 10 samples at 0.1 ms, so 25 rows give segments of 10, 10 and 5. Two
    // signals make that six blocks, the three of IN 0 first.
    const TBlockList b = ReadAtf(dir / "g.atf", 1.0);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[2]->Count(), 5);
    EXPECT_EQ(b[2]->Comment, "segment 3");
    EXPECT_NEAR(b[2]->Duration, 0.4, 1e-9);
    // Block 1 is the middle segment of IN 0, and block 5 is the short last segment of IN 1.
    ExpectValues(*b[1], {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    ExpectValues(*b[5], {-20, -21, -22, -23, -24});
    // Uncut, the recording has one block for each signal.
    EXPECT_EQ(ReadAtf(dir / "g.atf", 0).size(), 2u);
    // Segments are not sweeps: the summary still reports one.
    EXPECT_EQ(TAtfFileReader().Summary(dir / "g.atf").Sweeps, 1);

    // A range of blocks read on its own.
    TReadOptions options;
    options.SegmentMs = 1.0;
    std::vector<std::int64_t> seen;
    // The range is half open, so 2 to 4 means blocks 2 and 3: the last segment of IN 0 and the
    // first of IN 1. The callback gets the index within the whole file. The values are compared
    // exactly, so the step must come from the whole signal and not from the part being read.
    TAtfFileReader(options).ForEachBlock(dir / "g.atf", 2, 4, [&](std::int64_t i, TBlock& block) {
        seen.push_back(i);
        EXPECT_EQ(ValuesOf(block), ValuesOf(*b[static_cast<std::size_t>(i)]));
        EXPECT_EQ(block.Comment, b[static_cast<std::size_t>(i)]->Comment);
    });
    EXPECT_EQ(seen, (std::vector<std::int64_t>{2, 3}));
}

TEST(TAtfFileReader, EachFaultOfTheTextNamesItsLine) {
    const std::vector<std::string> titles{"Time (s)", "Trace #1 (pA)", "Trace #2 (pA)"};
    const std::vector<std::string> rows{"0\t1\t2", "0.1\t3\t4", "0.2\t5\t6"};
    struct Case {
        const char* name;
        std::string text;
        // A part of the expected message, looked for anywhere in it.
        const char* reason;
    };
    const auto with = [&](std::size_t row, const std::string& line) {
        auto r = rows;
        r[row] = line;
        return AtfText({}, titles, r);
    };
    const std::vector<Case> cases{
        {"a short line", with(1, "0.1\t3"), "line 5: 2 values where the header gives 3 columns"},
        {"a long line", with(2, "0.2\t5\t6\t7"), "line 6: more values than the 3 columns"},
        {"text in a number column", with(1, "0.1\t3\tabc"),
         "line 5, column 3: \"abc\" is not a number"},
        {"a number with text after it", with(0, "0\t1x\t2"), "line 4, column 2: \"1x\" is not"},
        {"not a finite number", with(0, "0\tnan\t2"), "line 4, column 2: \"nan\" is not a finite"},
        {"no time", with(1, "\t3\t4"), "line 5, column 1: no time"},
        {"a value after a column's end", with(1, "0.1\t\t4") + "0.3\t7\t8\n",
         "line 6, column 2: a value after the column's empty cells"},
        {"an empty line among the numbers", AtfText({}, titles, {"0\t1\t2", "", "0.2\t5\t6"}),
         "line 5: an empty line among the numbers"},
        {"times that do not increase", with(2, "0\t5\t6"), "the times of column 1 do not increase"},
        {"no numbers", AtfText({}, titles, {}), "line 4: no line of numbers"},
        {"an unknown version", "ATF\t2.0\n0\t2\n\"Time (s)\"\t\"A\"\n0\t1\n",
         "line 1: unknown ATF version \"2.0\""},
        {"no counts", "ATF\t1.0\nabc\n", "line 2: not the counts"},
        {"one column", "ATF\t1.0\n0\t1\n\"Time (s)\"\n0\n", "line 2: no data column"},
        {"a lying column count", "ATF\t1.0\n0\t999999999\n\"Time (s)\"\t\"A\"\n0\t1\n",
         "999999999 columns cannot stand in a file of"},
        {"a lying record count", "ATF\t1.0\n999999999\t2\n\"A=1\"\n",
         "the file ends inside the 999999999 header records"},
        {"fewer titles than columns", "ATF\t1.0\n0\t3\n\"Time (s)\"\t\"A\"\n0\t1\t2\n",
         "line 3: 2 column titles where line 2 gives 3 columns"},
        {"a record that is not quoted", "ATF\t1.0\n1\t2\nMode=1\n\"Time (s)\"\t\"A\"\n0\t1\n",
         "line 3: a header record should be a quoted text"},
        {"no time column", AtfText({}, {"Trace #1", "Trace #2"}, {"0\t1"}),
         "line 3: column 1, \"Trace #1\", is not a time column"},
        {"an unknown time unit", AtfText({}, {"Time (h)", "A"}, {"0\t1"}),
         "unknown time unit \"h\""},
        {"too few signals", AtfText({"\"Signals=\"\t\"IN 0\""}, titles, rows),
         "line 3: the Signals record names 1 signals for the 2 data columns"},
        {"too many start times", AtfText({"\"SweepStartTimesMS=0,1,2\""}, titles, rows),
         "line 3: SweepStartTimesMS gives 3 start times for 2 sweeps"},
        {"a start time that is no number", AtfText({"\"SweepStartTimesMS=0,x\""}, titles, rows),
         "line 3: SweepStartTimesMS holds \"x\""},
        {"a column of empty cells", AtfText({}, titles, {"0\t1\t", "0.1\t3\t"}),
         "column 3 holds no value"},
        // Times and intervals that are no numbers once in ms, or that no digitizer leaves.
        {"a time beyond the reals in ms", with(2, "1e308\t5\t6"),
         "line 6, column 1: \"1e308\" is not a finite number of ms"},
        {"a time far below them", with(0, "-1e308\t1\t2"), "\"-1e308\" is not a finite number"},
        {"an interval of two hours", AtfText({}, titles, {"0\t1\t2", "7200\t3\t4"}),
         "line 4: the sample interval of 7200 s lies outside 1 ns to 1 h"},
        {"an interval of a picosecond", AtfText({}, titles, {"0\t1\t2", "1e-12\t3\t4"}),
         "lies outside 1 ns to 1 h"},
        // Titles are split only up to the count line 2 gives.
        {"more titles than columns",
         "ATF\t1.0\n0\t3\n\"Time (s)\"" + std::string(5000, ',') + "\n0\t1\t2\n",
         "line 3: more than 3 column titles where line 2 gives 3 columns"},
        {"more signals than any recording's",
         [] {
             std::vector<std::string> many{"Time (s)"};
             std::string row = "0";
             // One signal more than the limit of 1024. The names differ so that the columns count
             // as signals; columns of one name would be sweeps of a single signal.
             for (int i = 0; i < 1025; ++i) {
                 many.push_back("IN " + std::to_string(i));
                 row += "\t1";
             }
             return AtfText({}, many, {row});
         }(),
         "line 3: more than the 1024 signals a recording may hold"},
        // Control characters of the file are written out in the error.
        {"an escape in a cell", with(0, "0\t1\x1b[2J\t2"),
         "line 4, column 2: \"1\\x1b[2J\" is not a number"},
        {"a NUL in a cell", with(0, std::string("0\t1\0\t2", 6)),
         "line 4, column 2: \"1\\x00\" is not a number"},
        {"sweep starts beyond the sweeps",
         [&] {
             // The list already begins with 0, so the loop adds 1 to 3000 and makes 3001 entries.
             std::string list = "0";
             for (int i = 1; i < 3001; ++i) list += "," + std::to_string(i);
             return AtfText({"\"SweepStartTimesMS=" + list + "\""}, titles, rows);
         }(),
         "SweepStartTimesMS gives 3001 start times for 2 sweeps"},
    };
    TTempDir dir;
    const auto path = dir / "bad.atf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.text);
        // Stands outside the try block, so an error in choosing the reader would not pass for the
        // expected fault.
        const auto reader = ReaderFor(path);
        TBlockList list;
        // Keeps the reason given by the first operation; the later ones must report the same text.
        std::string fault;
        // Each way into the reader has to refuse the file, including those that only count or
        // summarize, so that a caller learns of a fault whichever one it uses first.
        for (const auto& operation : std::vector<std::function<void()>>{
                 [&] { reader->CountBlocks(path); }, [&] { reader->Survey(path); },
                 [&] { reader->Summary(path); }, [&] { reader->ReadBlocks(path, list); },
                 [&] { reader->ForEachBlock(path, [](std::int64_t, TBlock&) {}); }}) {
            try {
                operation();
                // Reached if the operation returned normally. The loop goes on, so one run shows
                // all the operations that let the text through.
                ADD_FAILURE() << "no exception";
            } catch (const EDataFileError& e) {
                if (fault.empty()) fault = e.Reason;
                // The full message is the path, a colon and the reason, so the reason itself must
                // not repeat the path.
                EXPECT_EQ(std::string(e.what()), path.string() + ": " + fault);
            }
        }
        EXPECT_NE(fault.find(c.reason), std::string::npos) << fault;
    }
}

TEST(TAtfFileReader, ArbitraryBytesGiveBlocksOrANamedError) {
    // A valid text with two sweeps of one signal, the second shorter, so that damage can reach the
    // records, the titles, the numbers and the empty cells.
    std::string base = AtfText({"\"AcquisitionMode=Episodic Stimulation\"",
                                "\"SweepStartTimesMS=0,100\"", "\"Signals=\"\t\"IN 0\"\t\"IN 0\""},
                               {"Time (s)", "Trace #1 (pA)", "Trace #2 (pA)"},
                               {"0\t1.5\t2", "0.1\t-3e2\t4", "0.2\t5\t", "0.3\t7\t"});
    TTempDir dir;
    const auto path = dir / "random.atf";
    // The seed is fixed, and this generator's sequence is laid down by the standard, so a failing
    // round can be repeated by its number.
    std::mt19937 random(777);
    int read = 0;
    const std::string alphabet = "\t\n\r\", =.-+e0123456789ATFxn";
    for (int round = 0; round < 400; ++round) {
        std::string bytes = base;
        // One to four edits a round: few enough that some texts stay readable and many get past
        // the header before they fail.
        for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) {
            // The position starts at 3 so that the leading "ATF" survives and the file is still
            // taken for this format.
            const std::size_t at = 3 + random() % (bytes.size() - 3);
            // Two times out of three the byte comes from characters that mean something in the
            // format; otherwise it may have any value, control characters and NUL included.
            const char c =
                random() % 3 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
            // Overwrites, inserts or erases one byte, so later edits may work on a text of another
            // length.
            switch (random() % 3) {
            case 0:
                bytes[at] = c;
                break;
            case 1:
                bytes.insert(at, 1, c);
                break;
            default:
                bytes.erase(at, 1);
                break;
            }
        }
        WriteFileBytes(path, bytes);
        SCOPED_TRACE("round " + std::to_string(round));
        try {
            const auto reader = ReaderFor(path);
            reader->Survey(path);
            TBlockList list;
            reader->ReadBlocks(path, list);
            // Whatever the damage, a text that is accepted must not give a block without samples.
            for (const auto& b : list) EXPECT_GT(b->Count(), 0);
            // Counts a round in which both the survey and the reading succeeded; a refusal with
            // EDataFileError skips it and is just as acceptable.
            ++read;
        } catch (const EDataFileError&) {
        } catch (const std::exception& e) {
            // A standard exception of another type, such as one from a failed conversion or
            // allocation, means the damage was not turned into a named error.
            ADD_FAILURE() << "unexpected " << e.what();
        }
    }
    // Without this check a reader that refused every text would pass the test.
    EXPECT_GT(read, 0);
}

// Names, units and the comment keep the file's text, their control characters written out, so
// that neither a terminal nor a table receives a raw escape or NUL.
TEST(TAtfFileReader, ControlCharactersOfNamesAndTheCommentAreWrittenOut) {
    TTempDir dir;
    // The title with the NUL is built with its length of 14, because a plain literal would end at
    // the NUL and lose the rest of the unit.
    WriteFileBytes(dir / "esc.atf",
                   AtfText({"\"Comment=cell\x1b[31m red\"", "\"Signals=\"\t\"IN\x07 0\""},
                           {"Time (s)", std::string("Trace #1 (p\0A)", 14)}, {"0\t1", "0.1\t2"}));
    const TRecordingSummary summary = TAtfFileReader().Summary(dir / "esc.atf");
    // The expected text holds a backslash, an x and two hex digits as four ordinary characters in
    // place of the single escape byte.
    EXPECT_EQ(summary.Comment, "cell\\x1b[31m red");
    ASSERT_EQ(summary.Channels.size(), 1u);
    EXPECT_EQ(summary.Channels[0].Name, "IN\\x07 0");
    EXPECT_EQ(summary.Channels[0].Unit, "p\\x00A");
    const TBlockList blocks = ReadAtf(dir / "esc.atf");
    ASSERT_EQ(blocks.size(), 1u);
    // The block's channel must show the same written-out name as the summary.
    EXPECT_EQ(blocks[0]->Channel->Name, "IN\\x07 0");
}

// Cases that no test of the reader covered before: a time column in microseconds, a gap-free
// recording of two columns of one signal (its two sweeps, not segments), and a date without a
// list of sweep starts (the sweeps follow one another from the date).
TEST(TAtfFileReader, MicrosecondsGapFreeSweepsAndADateWithoutStarts) {
    TTempDir dir;
    WriteFileBytes(dir / "us.atf",
                   AtfText({}, {"Time (us)", "IN 0 (pA)"}, {"0\t1", "50\t2", "100\t3"}));
    const TBlockList us = ReadAtf(dir / "us.atf");
    ASSERT_EQ(us.size(), 1u);
    // 100 us are 0.1 ms, and rows 50 us apart give a rate of 20000 Hz.
    EXPECT_DOUBLE_EQ(us[0]->Duration, 0.1);
    EXPECT_DOUBLE_EQ(us[0]->Channel->RateHz, 20000);

    WriteFileBytes(dir / "gap.atf",
                   AtfText({"\"AcquisitionMode=Gap Free\"", "\"Signals=\"\t\"IN 0\"\t\"IN 0\""},
                           {"Time (s)", "Trace #1 (pA)", "Trace #2 (pA)"},
                           {"0\t1\t4", "0.1\t2\t5", "0.2\t3\t6"}));
    // The rows are 100 ms apart, so segments of 100 ms would be far shorter than the columns.
    // Getting two blocks of three values shows that the segment length is ignored once a signal
    // has several columns.
    const TBlockList gap = ReadAtf(dir / "gap.atf", 100.0);
    ASSERT_EQ(gap.size(), 2u);
    EXPECT_EQ(gap[1]->Comment, "sweep 2");
    ExpectValues(*gap[1], {4, 5, 6});
    EXPECT_EQ(TAtfFileReader().Summary(dir / "gap.atf").Sweeps, 2);

    WriteFileBytes(dir / "dated.atf", AtfText({"\"DateTime=2020-01-02 01:02:03\""},
                                              {"Time (ms)", "Trace #1 (pA)", "Trace #2 (pA)"},
                                              {"0\t1\t2", "2\t3\t4"}));
    // The date and the time are parted by a space here, where an earlier test has a "T"; both
    // forms are read.
    const TBlockList dated = ReadAtf(dir / "dated.atf");
    ASSERT_EQ(dated.size(), 2u);
    const double start = 43832 + 3723 / kDay;
    EXPECT_NEAR(dated[0]->Time, start, 1e-9 / kDay);
    // The second sweep follows the first's two rows, 2 ms each.
    EXPECT_DOUBLE_EQ(dated[1]->StartMs, 4.0);
    // Block times are in days, so the start of 4 ms within the recording is added as 0.004 s.
    EXPECT_NEAR(dated[1]->Time, start + 0.004 / kDay, 1e-9 / kDay);
}

TEST(TAtfFileReader, SweepStartsThatGoBackwardsAreKeptWithAWarning) {
    TTempDir dir;
    WriteFileBytes(dir / "back.atf",
                   AtfText({"\"SweepStartTimesMS=500,100,900\""},
                           {"Time (s)", "Trace #1 (pA)", "Trace #2 (pA)", "Trace #3 (pA)"},
                           {"0\t1\t2\t3", "0.1\t4\t5\t6"}));
    const auto reader = ReaderFor(dir / "back.atf");
    const TFileSurvey survey = reader->Survey(dir / "back.atf");
    // Neighbouring sweeps are compared: 100 comes after 500 and is reported, while 900 after 100
    // is in order. This is a warning and not a fault, so the file can still be read.
    EXPECT_EQ(survey.Warning, "sweep 2 starts at 100 ms, before sweep 1 at 500 ms");
    EXPECT_FALSE(survey.PartsReadAlone);
    // Three data columns of two rows; the time column does not count.
    EXPECT_EQ(survey.Samples, 6);
    const TBlockList blocks = ReadAtf(dir / "back.atf");
    ASSERT_EQ(blocks.size(), 3u);
    // The start is kept as the file gives it, and the sweeps stay in column order instead of being
    // sorted by time.
    EXPECT_DOUBLE_EQ(blocks[1]->StartMs, 100.0);
}

// A file of more blocks, or more samples, than one pass over the numbers holds is read in
// several passes, with the same blocks as in one.
TEST(TAtfFileReader, ManyBlocksAreReadInSeveralPasses) {
    TTempDir dir;
    // Five columns more than 2^18 = 262144, so that the blocks do not fit into one pass and the
    // next one is short.
    constexpr int kColumns = (1 << 18) + 5;
    std::string text = "ATF\t1.0\n0\t" + std::to_string(kColumns + 1) + "\n\"Time (s)\"";
    // The columns share one title and so become sweeps of a single signal; as separate signals
    // they would exceed the limit of 1024.
    for (int c = 0; c < kColumns; ++c) text += "\t\"c\"";
    // Two rows are the fewest that give a sample interval. Both repeat the column number modulo
    // 1000, so a block's values show which column it came from.
    for (const char* time : {"\n0", "\n0.001"}) {
        text += time;
        for (int c = 0; c < kColumns; ++c) text += "\t" + std::to_string(c % 1000);
    }
    WriteFileBytes(dir / "wide.atf", text + "\n");
    TAtfFileReader reader;
    std::int64_t seen = 0;
    reader.ForEachBlock(dir / "wide.atf", 0, kColumns, [&](std::int64_t i, TBlock& block) {
        // seen++ checks that the indices arrive in order without a gap or a repeat, also where one
        // pass ends and the next begins. A failed ASSERT leaves the callback, not the loop over
        // the blocks.
        ASSERT_EQ(i, seen++);
        ASSERT_EQ(block.Count(), 2);
        // The step is shared by all the sweeps and comes from the largest value, 999, so it is
        // about 0.03 and neighbouring columns stay well apart.
        ASSERT_NEAR(block.PhysicalValue(1), static_cast<double>(i % 1000), block.Scale / 4096) << i;
    });
    // Catches a reading that ends early or does not call the callback at all, which the checks
    // inside it could not notice.
    EXPECT_EQ(seen, kColumns);
    // A range across the end of a pass.
    std::vector<std::int64_t> range;
    // Two blocks before the end of the first pass and two after it, 262142 to 262145; the indices
    // stay those of the whole file.
    reader.ForEachBlock(
        dir / "wide.atf", (1 << 18) - 2, (1 << 18) + 2, [&](std::int64_t i, TBlock& block) {
            range.push_back(i);
            EXPECT_NEAR(block.PhysicalValue(0), static_cast<double>(i % 1000), block.Scale / 4096);
        });
    EXPECT_EQ(range.size(), 4u);
}

TEST(TAtfFileReader, ALineLongerThanAnyRealOneIsRefusedBeforeItIsHeld) {
    TTempDir dir;
    // The titles line is ten bytes over the limit and also holds far more than the three columns
    // announced.
    WriteFileBytes(dir / "long.atf",
                   "ATF\t1.0\n0\t3\n" + std::string(kMostAtfLineBytes + 10, ',') + "\n0\t1\t2\n");
    try {
        TAtfFileReader().CountBlocks(dir / "long.atf");
        // Reached if the long line was accepted.
        FAIL() << "no exception";
    } catch (const EDataFileError& e) {
        // The reason speaks of the length and not of too many column titles, so the length is
        // checked before the line is split.
        EXPECT_EQ(e.Reason, "line 3 is longer than the 16 MiB a line may hold");
    }
}
