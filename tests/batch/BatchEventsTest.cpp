// tervako-batch events, run as a user would run it: the tables hold the events and blocks that the
// core finds in the same boxes, in input order; spikes of separate sweeps; the settings file;
// usage errors; a failing file leaves no table.
#include "core/boxes/TBox.h"
#include "core/datafiles/atf/TAtfFileReader.h"
#include "core/export/CsvTables.h"
#include "core/measure/events/DetectEvents.h"
#include "support/RunCommand.h"
#include "support/SyntheticEvents.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The arguments reach a shell as one string, so a caller quotes each path itself, with Q. A prefix
// such as "env NAME=value" can be put before the result.
std::string Batch(const std::string& args) {
    return std::string(TERVAKO_BATCH_EXE) + " " + args;
}
std::string Q(const fs::path& p) {
    return ShellQuote(p.string());
}

constexpr double kDt = 0.05; // ms, 20 kHz

// std::to_chars writes the shortest text that reads back as the same double, with "." in any
// locale, so expected cells can be compared as bytes. A double needs at most 24 characters. No
// terminator is added, hence the string is cut at the returned pointer.
std::string Number(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// An ATF text of columns sampled every kDt: records, the titles after "Time (s)", the columns.
void WriteAtf(const fs::path& file, const std::vector<std::string>& records,
              const std::vector<std::string>& titles,
              const std::vector<std::vector<double>>& columns) {
    // The second line counts the optional records and the columns, and the time column adds one to
    // the titles: two.atf has one record and two titles, so it reads 1, tab, 3.
    std::string text = "ATF\t1.0\n" + std::to_string(records.size()) + "\t" +
                       std::to_string(titles.size() + 1) + "\n";
    for (const std::string& r : records) text += "\"" + r + "\"\n";
    text += "\"Time (s)\"";
    for (const std::string& t : titles) text += "\t\"" + t + "\"";
    text += "\n";
    // The first column sets the number of rows. Every other column must be at least as long, as
    // c[i] is not range checked.
    for (std::size_t i = 0; i < columns[0].size(); ++i) {
        // The time column is in seconds while kDt is in ms: sample 20000 x 0.05 / 1000 gives 1.
        text += Number(static_cast<double>(i) * kDt / 1000);
        for (const auto& c : columns) text += "\t" + Number(c[i]);
        text += "\n";
    }
    WriteFileBytes(file, text);
}

// The rows the tables should hold for file: its boxes as the reader makes them, searched by the
// core with options.
void ExpectedRows(const fs::path& file, const TEventOptions& options, std::string& events,
                  std::string& blocks) {
    // Both strings are appended to, not cleared, so a caller starts them with the header lines and
    // calls once for each input, in the order of the command line.
    TBlockList all;
    TAtfFileReader().ReadBlocks(file, all);
    for (TBlockList& box : SplitByChannel(all)) {
        const TEventSearch search = DetectEvents(box, options);
        // The four cells that open a row of either table. b counts from 0 within the box of one
        // channel, the table from 1.
        const auto source = [&](std::size_t b) {
            return file.string() + "," + box[b]->Channel->Name + "," + box[b]->Channel->Unit + "," +
                   std::to_string(b + 1);
        };
        for (const TEvent& e : search.Events) {
            events += source(e.Block) + "," + std::to_string(e.Number);
            // Nine values after the source cells and the event number make the 14 columns of
            // kHeader, in its order. NaN stands for a value the event does not have and becomes an
            // empty cell.
            for (const double v : {e.OnsetMs, e.PeakMs, e.Amplitude, e.Rise1090Ms, e.HalfWidthMs,
                                   e.Decay50Ms, e.Area, e.IntervalMs, e.Criterion})
                events += "," + (std::isnan(v) ? std::string() : Number(v));
            events += "\r\n";
        }
        // The loop goes by block, not by event, so a block without events still gets its row, with
        // an empty latency if that is NaN.
        for (std::size_t b = 0; b < box.size(); ++b) {
            const TEventBlockSummary& s = search.Blocks[b];
            blocks += source(b) + "," + std::to_string(s.Count) + "," +
                      (std::isnan(s.FirstLatencyMs) ? "" : Number(s.FirstLatencyMs)) + "," +
                      Number(s.MeanFrequencyHz) + "\r\n";
        }
    }
}

// The tests below address cells by their place here, counted from 0: 3 block, 5 onset, 6 peak, 7
// amplitude, 9 half width, 12 interval, 13 criterion. A column added in the middle would shift
// them.
constexpr const char* kHeader = "file,channel,unit,block,event,onset_ms,peak_ms,amplitude,"
                                "rise_10_90_ms,half_width_ms,decay_50_ms,area,interval_ms,"
                                "criterion\r\n";
constexpr const char* kBlocksHeader =
    "file,channel,unit,block,count,first_latency_ms,mean_frequency_hz\r\n";

// 3 s gap-free of two channels, events of 5 to 20 SDs, one of them half a ms before the first
// segment's end; and 2 s of one channel.
void WriteRecordings(const TTempDir& dir) {
    std::vector<TSyntheticEvent> events = SyntheticOnsets(7, 60000, 600, 1400, 5, 20, true);
    // Sample 19990 x 0.05 ms is 999.5 ms, and the first segment ends at 1000 ms.
    events.push_back({19990, -12.0});
    std::sort(events.begin(), events.end(),
              [](const auto& a, const auto& b) { return a.Onset < b.Onset; });
    // Events that start between 950 and 999.5 ms are taken out so that none begins shortly before
    // the added one. Both bounds are strict, so the added event itself stays.
    std::erase_if(events, [](const auto& e) { return e.Onset > 19000 && e.Onset < 19990; });
    const std::vector<double> in0 = SyntheticTrace(60000, kDt, 0.5, 5, events, 1.0, 11);
    const std::vector<double> in1 = SyntheticTrace(
        60000, kDt, 0.5, 5, SyntheticOnsets(8, 60000, 600, 1400, 5, 20, false), 1.0, 12, -65);
    WriteAtf(dir / "two.atf", {"AcquisitionMode=Gap Free"}, {"IN 0 (pA)", "IN 1 (mV)"}, {in0, in1});
    WriteAtf(dir / "one.atf", {"AcquisitionMode=Gap Free"}, {"IN 0 (pA)"},
             {SyntheticTrace(40000, kDt, 0.5, 5, SyntheticOnsets(9, 40000, 600, 1400, 5, 20, true),
                             1.0, 13)});
}

// Counts the entries directly in the folder, a subfolder as one. The tests use it to notice a
// leftover temporary file or an output that should not exist.
std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

TEST(BatchEvents, TablesOfTheEventsTheCoreFindsInEveryBox) {
    TTempDir dir;
    WriteRecordings(dir);
    for (const char* method : {"template", "deconvolution"}) {
        SCOPED_TRACE(method);
        // two.atf comes twice with a shorter file between, and three jobs may finish in any order.
        // The comparison below therefore fails if rows are written as files finish, or if a
        // repeated input is dropped.
        const auto r = RunCommand(Batch(std::string("events --jobs 3 --method ") + method +
                                        " --csv " + Q(dir / "e.csv") + " --per-block " +
                                        Q(dir / "b.csv") + " " + Q(dir / "two.atf") + " " +
                                        Q(dir / "one.atf") + " " + Q(dir / "two.atf")));
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        TEventOptions options;
        // The result of EventMethodOfName is dereferenced unchecked, so the loop may hold only
        // names it knows.
        options.Method = *EventMethodOfName(method);
        std::string events = kHeader, blocks = kBlocksHeader;
        for (const char* name : {"two.atf", "one.atf", "two.atf"})
            ExpectedRows(dir / name, options, events, blocks);
        EXPECT_EQ(ReadFileBytes(dir / "e.csv"), events);
        EXPECT_EQ(ReadFileBytes(dir / "b.csv"), blocks);
        // Each row ends in one newline and so does the header, hence the minus 1.
        const auto rows = std::count(events.begin(), events.end(), '\n') - 1;
        // 3 segments of two channels, 2 of one, 3 of two.
        EXPECT_EQ(r.Out, std::to_string(rows) + " events from 14 blocks of 3 files exported in "
                                                "e.csv file\n14 blocks exported in b.csv file\n");
    }
    // The event across the first segment's end is one row, of block 1, peaking past its end.
    const std::string table = ReadFileBytes(dir / "e.csv");
    // Each pass of the loop writes e.csv again, so this is the table of the last method,
    // deconvolution.
    std::istringstream lines(table);
    int across = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("two.atf,IN 0,pA,1,") == std::string::npos) continue;
        std::vector<std::string> cells;
        // A plain split at commas works only while no cell is quoted, which the channel names and
        // units here do not call for.
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        // Both tests are needed: the first leaves out events that lie well inside the block, the
        // second one that would be cut off at the segment's end.
        if (std::stod(cells[5]) > 999 && std::stod(cells[6]) > 1000) ++across;
    }
    EXPECT_EQ(across, 2); // the file is given twice
    // If the tail of that event were found again in block 2, it could show as event 1 with onset
    // 0. No such row may exist.
    EXPECT_EQ(table.find("two.atf,IN 0,pA,2,1,0,"), std::string::npos);
}

TEST(BatchEvents, SpikesOfSeparateSweepsWithTheirThresholds) {
    TTempDir dir;
    // Two sweeps of 100 ms, 1 s apart: three spikes, then one.
    const std::vector<double> spike{-60, -59, -55, -35, -5, 25, 40, 20, 0, -20, -40, -55, -62, -61};
    // 2000 samples x 0.05 ms make the 100 ms, flat at -60 mV. The 14 samples of a spike last 0.7
    // ms.
    std::vector<double> a(2000, -60), b(2000, -60);
    // The spikes start at 5, 35 and 75 ms, and the one of the second sweep at 1000 x 0.05 = 50 ms.
    for (const std::size_t at : {100u, 700u, 1500u})
        std::copy(spike.begin(), spike.end(), a.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy(spike.begin(), spike.end(), b.begin() + 1000);
    WriteAtf(dir / "s.atf",
             {"AcquisitionMode=Episodic Stimulation", "SweepStartTimesMS=0,1000",
              "SignalsExported=IN 0"},
             {"Trace #1 (mV)", "Trace #2 (mV)"}, {a, b});
    const auto r = RunCommand(Batch("events --method threshold --level -20 --refractory-ms 2 "
                                    "--csv " +
                                    Q(dir / "e.csv") + " --per-block " + Q(dir / "b.csv") + " " +
                                    Q(dir / "s.atf")));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "4 events from 2 blocks of 1 files exported in e.csv file\n"
                     "2 blocks exported in b.csv file\n");
    TEventOptions options;
    options.Method = TEventMethod::Threshold;
    options.RefractoryMs = 2;
    std::string events = kHeader, blocks = kBlocksHeader;
    ExpectedRows(dir / "s.atf", options, events, blocks);
    EXPECT_EQ(ReadFileBytes(dir / "e.csv"), events);
    EXPECT_EQ(ReadFileBytes(dir / "b.csv"), blocks);

    // The values, within the 16-bit steps of 62 / 32767 mV that the reader keeps.
    const auto rows = [](const std::string& table) {
        std::vector<std::vector<std::string>> cells;
        std::istringstream lines(table);
        std::string line;
        std::getline(lines, line); // the header
        while (std::getline(lines, line)) {
            // getline stops at the LF and leaves the CR, which would otherwise stick to the last
            // cell.
            line.pop_back(); // CR
            std::vector<std::string>& row = cells.emplace_back();
            std::istringstream in(line);
            for (std::string cell; std::getline(in, cell, ',');) row.push_back(cell);
            // getline yields nothing after a final comma, so the empty last cell is added by hand:
            // "a,b," must give three cells for the indexes to hold.
            if (line.back() == ',') row.emplace_back();
        }
        return cells;
    };
    // The byte comparison above would also pass if the core and the program were wrong alike, so
    // values worked out by hand are checked too.
    const auto e = rows(events);
    ASSERT_EQ(e.size(), 4u);
    // The level -20 lies halfway between samples 3 and 4 of the spike, -35 and -5, so the first
    // onset is (100 + 3.5) x 0.05 = 5.175 ms. The last entry belongs to the second sweep: (1000 +
    // 3.5) x 0.05.
    const double onsets[] = {5.175, 35.175, 75.175, 50.175}; // 3.5 samples into each spike
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(e[k][0], (dir / "s.atf").string());
        EXPECT_EQ(e[k][1] + "," + e[k][2], "IN 0,mV");
        EXPECT_EQ(e[k][3], k < 3 ? "1" : "2");
        // Events are numbered from 1 in every block, so the four rows carry 1, 2, 3 and 1.
        EXPECT_EQ(e[k][4], std::to_string(k < 3 ? k + 1 : 1));
        EXPECT_NEAR(std::stod(e[k][5]), onsets[k], 1e-3);
        // The peak of 40 is measured from the threshold at -59, not from the resting -60, which
        // would give 100.
        EXPECT_NEAR(std::stod(e[k][7]), 99, 0.01);      // amplitude
        // Half of 99 above -59 is -9.5. The rise passes it at 3 + 25.5 / 30 = 3.85 samples and the
        // fall at 8 + 9.5 / 20 = 8.475, which leaves 4.625 samples x 0.05 ms.
        EXPECT_NEAR(std::stod(e[k][9]), 0.23125, 1e-3); // half width: 4.625 samples
        EXPECT_NEAR(std::stod(e[k][13]), -59, 0.01);    // the threshold
    }
    // The first spike of each sweep has no interval.
    EXPECT_EQ(e[0][12], "");
    // The first two spikes are copies 600 samples apart: 600 x 0.05 = 30 ms.
    EXPECT_NEAR(std::stod(e[1][12]), 30, 1e-3);
    EXPECT_EQ(e[3][12], "");
    const auto s = rows(blocks);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0][4], "3");
    EXPECT_NEAR(std::stod(s[0][5]), 5.175, 1e-3);
    EXPECT_NEAR(std::stod(s[0][6]), 30, 1e-9); // 3 in 2000 x 0.05 ms
    EXPECT_EQ(s[1][4], "1");

    // --select searches the blocks chosen in each box, numbered by their place in it.
    const auto second = RunCommand(Batch("events --method threshold --select 2 --csv " +
                                         Q(dir / "e2.csv") + " " + Q(dir / "s.atf")));
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(second.Out, "1 events from 1 blocks of 1 files exported in e2.csv file\n");
    // The chosen block keeps its number 2 in the table although it is the only one searched.
    EXPECT_EQ(rows(ReadFileBytes(dir / "e2.csv")).at(0).at(3), "2");
}

TEST(BatchEvents, OptionsFromTheSettingsAndTheCommandLine) {
    TTempDir dir;
    WriteRecordings(dir);
    // Sigmas is 6 here and 5.5 on the command line, which has to win. Method and polarity come
    // from this file alone, as Deconvolution and Down below.
    WriteFileBytes(dir / "t.ini", "[Events]\r\nMethod=2\r\nSigmas=6\r\nPolarity=2\r\n");
    const auto r = RunCommand(Batch("events --settings " + Q(dir / "t.ini") + " --sigmas 5.5 " +
                                    "--csv " + Q(dir / "e.csv") + " " + Q(dir / "one.atf")));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    TEventOptions options;
    options.Method = TEventMethod::Deconvolution;
    options.Polarity = TPolarity::Down;
    options.Sigmas = 5.5;
    // blocks gets no header because no --per-block table is asked for. ExpectedRows still needs a
    // string to fill.
    std::string events = kHeader, blocks;
    ExpectedRows(dir / "one.atf", options, events, blocks);
    EXPECT_EQ(ReadFileBytes(dir / "e.csv"), events);
    // Downward events alone: every criterion (the last cell) negative.
    EXPECT_GT(std::count(events.begin(), events.end(), '\n'), 5);
    // The pattern finds a last cell that starts with a digit, that is, without a minus. The header
    // does not match, as its last cell starts with a letter.
    EXPECT_THAT(events, ::testing::Not(::testing::ContainsRegex(",[0-9][^,]*\r\n")));
}

TEST(BatchEvents, UsageErrorsNameTheOption) {
    TTempDir dir;
    WriteRecordings(dir);
    const std::string in = " " + Q(dir / "one.atf");
    const std::string csv = " --csv " + Q(dir / "e.csv");
    // Says is the part of the error text that tells which rule refused the command. The cases with
    // --level or --sigmas and no --method count on template being the default.
    const struct {
        std::string Args;
        const char* Says;
    } cases[] = {
        {"events" + in, "--csv is required"},
        {"events --method spikes" + csv + in, "--method"},
        {"events --tau-decay-ms 0" + csv + in, "--tau-decay-ms: '0' is not a time in ms above 0"},
        {"events --tau-rise-ms 0,5" + csv + in, "'0,5' is not a time"},
        {"events --criterion x" + csv + in, "--criterion: 'x' is not a number above 0"},
        {"events --sigmas -4 --method deconvolution" + csv + in, "--sigmas"},
        {"events --lowpass-hz inf --method deconvolution" + csv + in, "--lowpass-hz"},
        {"events --refractory-ms -1 --method threshold" + csv + in, "--refractory-ms"},
        {"events --criterion 3 --method threshold" + csv + in,
         "--criterion: applies to --method template, not threshold"},
        {"events --level -30" + csv + in, "--level: applies to --method threshold, not template"},
        {"events --sigmas 4" + csv + in, "applies to --method deconvolution"},
        {"events --polarity up --method threshold" + csv + in,
         "applies to --method template or deconvolution"},
        {"events --method threshold --level -30 --level-sds 3" + csv + in, "excludes"},
        {"events --peak-points 4" + csv + in, "odd number"},
        {"events --slope-points 1" + csv + in, "--slope-points"},
        {"events --select 0" + csv + in, "--select"},
        {"events --csv ''" + in, "the path is empty"},
        {"events --per-block " + Q(dir / "e.csv") + csv + in, "the two tables cannot be one file"},
    };
    for (const auto& c : cases) {
        const auto r = RunCommand(Batch(c.Args));
        EXPECT_EQ(r.ExitCode, 2) << c.Args << "\n" << r.Err;
        EXPECT_THAT(r.Err, HasSubstr(c.Says)) << c.Args;
        EXPECT_EQ(r.Out, "") << c.Args;
    }
    // Only the two recordings are there, so no refused command made e.csv. The count has to come
    // before the next command, which succeeds and writes that file.
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
    // Numbers are read with "." whatever the locale; a "+" and an exponent are fine.
    const auto ok = RunCommand(Batch("events --tau-decay-ms +4.5 --criterion 4e0" + csv + in));
    EXPECT_EQ(ok.ExitCode, 0) << ok.Err;
}

TEST(BatchEvents, AFailingFileLeavesNeitherTable) {
    TTempDir dir;
    WriteRecordings(dir);
    WriteFileBytes(dir / "bad.atf",
                   "ATF\t1.0\n0\t2\n\"Time (s)\"\t\"IN 0 (pA)\"\n0\t1\n0.00005\tx\n");
    // An existing e.csv and a missing b.csv cover both starting points: the old table must keep
    // its bytes, and the new one must not appear.
    WriteFileBytes(dir / "e.csv", "old");
    const auto r =
        RunCommand(Batch("events --csv " + Q(dir / "e.csv") + " --per-block " + Q(dir / "b.csv") +
                         " " + Q(dir / "one.atf") + " " + Q(dir / "bad.atf")));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr("tervako-batch: " + (dir / "bad.atf").string() + ": "));
    EXPECT_THAT(r.Err, HasSubstr("e.csv: not written, 1 of 2 files failed"));
    EXPECT_THAT(r.Err, HasSubstr("b.csv: not written, 1 of 2 files failed"));
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(ReadFileBytes(dir / "e.csv"), "old");
    EXPECT_FALSE(fs::exists(dir / "b.csv"));
    // The three recordings and the old e.csv, with no temporary file beside them.
    EXPECT_EQ(FilesIn(dir.Path()), 4u);

    // A table that would replace an input.
    const auto over =
        RunCommand(Batch("events --csv " + Q(dir / "one.atf") + " " + Q(dir / "one.atf")));
    EXPECT_EQ(over.ExitCode, 1);
    EXPECT_THAT(over.Err, HasSubstr("would replace the input recording"));
    EXPECT_EQ(FilesIn(dir.Path()), 4u);
}

TEST(BatchEvents, NumbersReadAndWrittenWithADotWhateverTheLocale) {
    TTempDir dir;
    // A locale with "," decimals, built into the test's folder (the system may have none).
    const auto built = RunCommand("localedef -i de_DE -f UTF-8 " + Q(dir / "de_DE.UTF-8"));
    if (!fs::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC"))
        GTEST_SKIP() << "cannot build a de_DE locale (package locales): " << built.Err;
    // The C library keeps a few bytes of a locale loaded from LOCPATH for good, which the leak
    // checker of a sanitizer build would count as the program's.
    const std::string german =
        "env LOCPATH=" + Q(dir.Path()) + " LC_ALL=de_DE.UTF-8 ASAN_OPTIONS=detect_leaks=0 ";
    WriteRecordings(dir);
    const std::string args = " " + Q(dir / "one.atf");
    const auto c = RunCommand(Batch("events --tau-decay-ms 4.5 --csv " + Q(dir / "c.csv") + args));
    ASSERT_EQ(c.ExitCode, 0) << c.Err;
    const auto de =
        RunCommand(german + Batch("events --tau-decay-ms 4.5 --csv " + Q(dir / "de.csv") + args));
    ASSERT_EQ(de.ExitCode, 0) << de.Err;
    // Equal bytes show that the option's "4.5", the numbers of the recording and the decimals of
    // the table all keep to "." under the German locale.
    EXPECT_EQ(ReadFileBytes(dir / "de.csv"), ReadFileBytes(dir / "c.csv"));
    const auto comma =
        RunCommand(german + Batch("events --tau-decay-ms 4,5 --csv " + Q(dir / "x.csv") + args));
    // The comma is refused even where it is the locale's decimal sign. Reading only the 4 before
    // it would search with another time and say nothing.
    EXPECT_EQ(comma.ExitCode, 2);
    EXPECT_THAT(comma.Err, HasSubstr("'4,5' is not a time"));
}
