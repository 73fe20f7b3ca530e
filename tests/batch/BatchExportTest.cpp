// tervako-batch blocks and frames, run as a user would run them: the bytes equal the program's
// exports of the same boxes; output names, selections, errors and the CSV table.
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/datafiles/oskan/TOskanFileReader.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/settings/TSettings.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The helpers sit in an unnamed namespace, so another test file such as BatchEventsTest.cpp can
// have its own of the same names in one test program.
std::string Batch(const std::string& args) {
    return std::string(TERVAKO_BATCH_EXE) + " " + args;
}
std::string Q(const fs::path& p) {
    return ShellQuote(p.string());
}

// Four blocks over 100 ms with made-up responses, 10:00:00 onward, 5 s apart.
void WriteFixture(const fs::path& file, std::int64_t blocks = 4, std::uint64_t seed = 1) {
    // Equal blocks and seed must give equal bytes, as UsageAndSetupErrors compares two files
    // written with the defaults. Pass another seed where two fixtures should differ.
    TSynthOptions options;
    options.Blocks = blocks;
    options.Seed = seed;
    WriteSynthRecording(file, options);
}

// The export list the program prepares from the file's box with the positions selected.
TExpoList Prepared(const fs::path& file, const std::string& select = "") {
    // Reading, selecting and preparing run here in the test's own process, in this order, so the
    // expected bytes do not come from the command under test.
    TOskanFileReader reader;
    TBlockList box;
    reader.ReadBlocks(file, box);
    // An empty text skips the selection, which stands for a command without --select. Otherwise
    // the parser is given the number of blocks, so the box has to be read first.
    if (!select.empty())
        SelectPositions(box, ParseSelectionText(select, static_cast<std::int64_t>(box.size())));
    TExpoList list;
    PrepareExport(box, list);
    return list;
}

std::string ProgramBlocks(const fs::path& file, const std::string& select,
                          const TViewSettings& settings, const TExportOptions& options,
                          std::string_view name = "stdout", std::string* result = nullptr) {
    // The exported bytes are returned. The sentence from ExportBlocks, such as "4 blocks exported
    // in stdout file", goes to result if that is not null. The default name is the one the command
    // reports without -o.
    std::ostringstream out;
    const std::string text = ExportBlocks(out, name, settings, Prepared(file, select), options);
    if (result != nullptr) *result = text;
    return out.str();
}

std::string ProgramFrames(const fs::path& file, const std::string& select, const TFrameSet& frames,
                          const TExportOptions& options, double x = 3000,
                          std::string_view name = "stdout", std::string* result = nullptr) {
    // Works as ProgramBlocks does. x is the number given to --x, and its default of 3000 is what
    // the command has to use without that option.
    std::ostringstream out;
    const std::string text = ExportFrames(out, name, frames, Prepared(file, select), options, x);
    if (result != nullptr) *result = text;
    return out.str();
}

TExportOptions Decoded(const char* text) {
    // The text is in the form of Export= in the settings file, so a case can state what its
    // command line should amount to by the settings text with the same effect.
    return DecodeExportOptions(text);
}

void WriteSettings(const fs::path& file, const char* exportText) {
    // Only Export is written. A command that reads this file must take everything else from its
    // defaults.
    WriteFileBytes(file, std::string("[Options]\r\nExport=") + exportText + "\r\n");
}

std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Frames 0 and 1 as the program's, then five measurement frames of every kind.
TFrameSet FiveKinds() {
    TFrameSet set = DefaultFrameSet();
    set.SetCount(7);
    for (int k = 2; k < 7; ++k) {
        // For k from 2 to 6 the windows are 21-30, 31-40, 41-50, 51-60 and 61-70 ms, with the
        // kinds 0 to 4.
        set.Frame(k).Span = MakeFrameSpan(10.0 * k + 1, 10.0 * k + 10);
        set.Frame(k).Kind = static_cast<std::uint8_t>(k - 2);
    }
    // A frame that is off keeps its place, so the ones after it keep their numbers: the CSV test
    // expects columns for 2, 3, 5 and 6, and a count of 4 frames.
    set.Frame(4).Enabled = false;
    return set;
}

} // namespace

TEST(BatchBlocks, WritesTheProgramsBytes) {
    TTempDir dir;
    const fs::path file = dir / "sweep.dat";
    WriteFixture(file);
    WriteSettings(dir / "s.ini", "101130");
    // The view and windows expected when --view, --base and --norm are not given, so the cases
    // that use it also pin those defaults.
    const TViewSettings real{dvReal, MakeFrameSpan(1, 10), MakeFrameSpan(11, 20)};
    // Select is kept apart from Args because the comparison needs it in the test's process. The
    // last case types 4,1 and is compared with 1,4: the order in which positions are typed must
    // not change the export.
    const struct {
        std::string Args;
        std::string Select;
        TViewSettings Settings;
        TExportOptions Options;
    } cases[] = {
        {"", "", real, TExportOptions{}},
        {"--view line --title number",
         "",
         {dvLine, MakeFrameSpan(1, 10), MakeFrameSpan(11, 20)},
         Decoded("111130")},
        {"--view norp --base 0,5 --norm 10.5,40 --row-title number",
         "",
         {dvNorP, MakeFrameSpan(0, 5), MakeFrameSpan(10.5, 40)},
         Decoded("001130")},
        {"--view norn --title comment --select 2-3",
         "2-3",
         {dvNorN, MakeFrameSpan(1, 10), MakeFrameSpan(11, 20)},
         Decoded("211130")},
        {"--settings " + Q(dir / "s.ini"), "", real, Decoded("101130")},
        {"--settings " + Q(dir / "s.ini") + " --row-title time --select 4,1", "1,4", real,
         Decoded("111130")},
    };
    for (const auto& c : cases) {
        const auto r = RunCommand(Batch("blocks " + c.Args + " " + Q(file)));
        std::string result;
        EXPECT_EQ(r.ExitCode, 0) << c.Args << r.Err;
        EXPECT_EQ(r.Out, ProgramBlocks(file, c.Select, c.Settings, c.Options, "stdout", &result))
            << c.Args;
        // With the export on standard output, the result sentence goes to standard error, so a
        // redirected export holds nothing but its own bytes.
        EXPECT_EQ(r.Err, result + "\n") << c.Args;
    }
    // The C locale: "." decimals and HH:MM:SS times.
    const auto r = RunCommand(Batch("blocks " + Q(file)));
    // Five cells of ten characters, one for "ms" and four for the block times, make 50, and the CR
    // LF brings it to 52.
    EXPECT_EQ(r.Out.substr(0, 52), "        ms  10:00:00  10:00:05  10:00:10  10:00:15\r\n");
    EXPECT_THAT(r.Out, HasSubstr("      0.20"));
}

TEST(BatchFrames, WritesTheProgramsBytes) {
    TTempDir dir;
    const fs::path file = dir / "sweep.dat";
    WriteFixture(file);
    WriteSettings(dir / "s.ini", "010041");
    // The same set is saved for --frames and built again in memory for the comparison, so the
    // cases also check that the frames file reads back as it was written.
    FiveKinds().SaveFrames(dir / "five.frs");
    // Options holds the outcome after merging: s.ini gives 010041, and with --no-negate and
    // --frame-title type on the command line the last case expects 010140, so options replace only
    // what they name.
    const struct {
        std::string Args;
        std::string Select;
        TFrameSet Frames;
        TExportOptions Options;
        double X;
    } cases[] = {
        {"", "", DefaultFrameSet(), TExportOptions{}, 3000},
        {"--block-time s --frame-title number", "", DefaultFrameSet(), Decoded("011010"), 3000},
        {"--negate --x 1500 --frames " + Q(dir / "five.frs"), "", FiveKinds(), Decoded("011131"),
         1500},
        {"--block-time number --select 1,3 --x 6e3", "1,3", DefaultFrameSet(), Decoded("011120"),
         6000},
        {"--block-time none --frames " + Q(dir / "five.frs"), "", FiveKinds(), Decoded("011150"),
         3000},
        {"--settings " + Q(dir / "s.ini"), "", DefaultFrameSet(), Decoded("010041"), 3000},
        {"--settings " + Q(dir / "s.ini") + " --no-negate --frame-title type", "",
         DefaultFrameSet(), Decoded("010140"), 3000},
    };
    for (const auto& c : cases) {
        const auto r = RunCommand(Batch("frames " + c.Args + " " + Q(file)));
        std::string result;
        EXPECT_EQ(r.ExitCode, 0) << c.Args << r.Err;
        EXPECT_EQ(r.Out, ProgramFrames(file, c.Select, c.Frames, c.Options, c.X, "stdout", &result))
            << c.Args;
        EXPECT_EQ(r.Err, result + "\n") << c.Args;
    }
}

// Frames given on the command line, kinds by name (any letter case) or index, and the measure
// options from the command line over those of --settings.
TEST(BatchFrames, FramesAndMeasureOptionsOfTheCommandLine) {
    TTempDir dir;
    const fs::path file = dir / "sweep.dat";
    WriteFixture(file);
    // This file has no slope points, so its first case expects the default of 2 beside Up and 5.
    // The expected options set nothing but Measure, so the Export text here has to amount to the
    // default options.
    WriteFileBytes(dir / "m.ini",
                   "[Options]\r\nExport=011130\r\nMeasurePolarity=1\r\nPeakPoints=5\r\n");
    TFrameSet frames = DefaultFrameSet();
    // This list replaces the whole default set, in the order of the --frame options below.
    frames.SetFrames({{MakeFrameSpan(0, 4.5), true, 0},
                      {MakeFrameSpan(20, 40), true, 0},
                      {MakeFrameSpan(5, 60), true, 5},
                      {MakeFrameSpan(5, 60), true, 7},
                      {MakeFrameSpan(5, 60), true, 9},
                      {MakeFrameSpan(5, 60), true, 10},
                      {MakeFrameSpan(-2.5, 1e2), true, 15}});
    // "-2.5-1e2" runs from -2.5 to 100 ms: the first minus is a sign and only the second one
    // separates start and finish. Names and indexes are mixed on purpose of the list above, where
    // Peak is 5, "HALF width" 9 and Onset 15. The blank in that name needs the shell quotes.
    const std::string given = "--frame 0-4.5:Mean --frame 20-40:mean --frame 5-60:Peak "
                              "--frame 5-60:7 --frame '5-60:HALF width' --frame 5-60:10 "
                              "--frame -2.5-1e2:Onset ";
    const auto options = [](TPolarity polarity, int peak, int slope) {
        TExportOptions o;
        o.Measure = {polarity, peak, slope};
        return o;
    };
    // The cases go through the layers: defaults, command line, settings, and command line over
    // settings. In the last one "auto" and 1 equal the defaults but must still replace Up and 5,
    // so an option counts as given whatever its value.
    const struct {
        std::string Args;
        TExportOptions Options;
    } cases[] = {
        {given, options(TPolarity::Auto, 1, 2)},
        {given + "--polarity down --peak-points 3 --slope-points 4",
         options(TPolarity::Down, 3, 4)},
        {given + "--settings " + Q(dir / "m.ini"), options(TPolarity::Up, 5, 2)},
        {given + "--settings " + Q(dir / "m.ini") + " --polarity auto --peak-points 1",
         options(TPolarity::Auto, 1, 2)},
    };
    std::string first;
    for (const auto& c : cases) {
        const auto r = RunCommand(Batch("frames " + c.Args + " " + Q(file)));
        EXPECT_EQ(r.ExitCode, 0) << c.Args << r.Err;
        EXPECT_EQ(r.Out, ProgramFrames(file, "", frames, c.Options)) << c.Args;
        // Keeps the output of the first case, the one with default measure options, for the
        // comparison after the loop.
        if (first.empty()) first = r.Out;
    }
    // The options change what is measured.
    const auto down = RunCommand(Batch("frames " + given + "--polarity down " + Q(file)));
    // Equal bytes here would mean that the option is read and then ignored, or that the fixture
    // cannot tell the polarities apart.
    EXPECT_NE(down.Out, first);
}

TEST(BatchFrames, BadFramesAndMeasureOptionsAreUsageErrors) {
    TTempDir dir;
    WriteFixture(dir / "a.dat");
    FiveKinds().SaveFrames(dir / "five.frs");
    // The number cases sit at the edges: 0 and 101 are outside 1 to 99 and 4 is even, while 1 and
    // 100 lie just outside the 2 to 99 of the slope points.
    const struct {
        std::string Args;
        std::string Err;
    } cases[] = {
        {"--frame 5-1:Mean", "\"5-1:Mean\": the window ends before it starts"},
        {"--frame 0-5", "\"0-5\": not START-FINISH:KIND"},
        {"--frame 0,5:Mean", "\"0,5:Mean\": the window is not START-FINISH in ms"},
        {"--frame 0-x:Mean", "\"0-x:Mean\": the window is not START-FINISH in ms"},
        {"--frame 0-5:Nope", "\"Nope\" is no frame type (Mean, Maximum"},
        {"--frame 0-5:18", "\"18\" is no frame type"},
        {"--frame 0-5:Mean --frames " + Q(dir / "five.frs"), "excludes"},
        {"--polarity sideways", "sideways"},
        {"--peak-points 4", "4: the peak points are an odd number from 1 to 99"},
        {"--peak-points 0", "0: the peak points are an odd number from 1 to 99"},
        {"--peak-points 101", "101: the peak points are an odd number from 1 to 99"},
        {"--peak-points three", "'three' is not a whole decimal number"},
        {"--slope-points 1", "1: the slope points are a number from 2 to 99"},
        {"--slope-points 100", "100: the slope points are a number from 2 to 99"},
    };
    for (const auto& c : cases) {
        const auto r = RunCommand(Batch("frames " + c.Args + " " + Q(dir / "a.dat")));
        // Code 2 with nothing on standard output means the command was refused before any of the
        // export was written.
        EXPECT_EQ(r.ExitCode, 2) << c.Args;
        EXPECT_THAT(r.Err, HasSubstr(c.Err)) << c.Args;
        EXPECT_TRUE(r.Out.empty()) << c.Args;
    }
    // The blocks command takes its baseline and normalisation windows from --frame too.
    const auto blocks = RunCommand(
        Batch("blocks --view line --frame 0-5:Mean --frame 10-20:Mean " + Q(dir / "a.dat")));
    EXPECT_EQ(blocks.ExitCode, 0) << blocks.Err;
    // The blocks command must refuse a window that runs backwards just as the frames command does.
    const auto bad = RunCommand(Batch("blocks --frame 9-1:Mean " + Q(dir / "a.dat")));
    EXPECT_EQ(bad.ExitCode, 2);
}

TEST(BatchFrames, LargeFileReadInPartsGivesTheSameBytes) {
    TTempDir dir;
    const fs::path file = dir / "big.dat";
    WriteFixture(file, 5000);
    FiveKinds().SaveFrames(dir / "five.frs");
    const std::string expected = ProgramFrames(file, "", FiveKinds(), TExportOptions{});
    // Block 3, blocks 1500 to 4100 and block 4999 are 1 + 2601 + 1 = 2603 blocks with gaps between
    // them, so a place in the selection differs from the place in the file.
    const std::string selected = ProgramFrames(file, "3,1500-4100,4999", FiveKinds(), {});
    // The expected bytes come from one read of the whole file into one box. Neither the division
    // into parts nor the order in which four jobs finish may show in the output.
    for (const char* jobs : {"1", "4"}) {
        const std::string frames = " --frames " + Q(dir / "five.frs") + " --jobs ";
        EXPECT_EQ(RunCommand(Batch("frames" + frames + jobs + " " + Q(file))).Out, expected);
        EXPECT_EQ(
            RunCommand(Batch("frames --select 3,1500-4100,4999" + frames + jobs + " " + Q(file)))
                .Out,
            selected);
    }
}

TEST(BatchFrames, FaultsOfALargeFileComeInTheProgramsOrder) {
    TTempDir dir;
    // Block 1 cannot be measured (Duration 0), block 3000 has another size, record 4500 cannot be
    // read: reading fails first; without the bad record, the size fault comes before the
    // measurement.
    std::vector<TOskanRecord> records(5000);
    for (auto& r : records) r.Duration2 = 0;
    records[2999].Duration2 = 200;
    WriteRecords(dir / "sizes.dat", records);
    // sizes.dat is already written at this point, so it has only the size and measurement faults,
    // while read.dat has all three. Swapping these steps would hide the size fault behind the
    // reading fault.
    records[4499].G = 0;
    WriteRecords(dir / "read.dat", records);
    // A baseline from 0 ms divides by the Duration.
    TFrameSet frames = DefaultFrameSet();
    frames.Frame(0).Span = MakeFrameSpan(0, 10);
    frames.SaveFrames(dir / "zero.frs");
    // With four jobs a thread can meet a later fault before an earlier one. The message must still
    // be the one that a single job gives.
    for (const std::string jobs : {"1", "4"}) {
        const auto read = RunCommand(Batch("frames --frames " + Q(dir / "zero.frs") + " --jobs " +
                                           jobs + " " + Q(dir / "read.dat")));
        EXPECT_EQ(read.ExitCode, 1);
        EXPECT_EQ(read.Out, "");
        EXPECT_EQ(read.Err, "tervako-batch: " + (dir / "read.dat").string() +
                                ": record 4500: Floating point division by zero\n");
        const auto sizes = RunCommand(Batch("frames --frames " + Q(dir / "zero.frs") + " --jobs " +
                                            jobs + " " + Q(dir / "sizes.dat")));
        EXPECT_EQ(sizes.Err, "tervako-batch: " + (dir / "sizes.dat").string() +
                                 ": 3000th block have a different Size from others\n");
        // Positions 1 to 2999 leave out the block of another size, so the measurement fault can
        // show. The message names block 1 although the other selected blocks have a Duration of 0
        // as well.
        const auto measure =
            RunCommand(Batch("frames --select 1-2999 --frames " + Q(dir / "zero.frs") + " --jobs " +
                             jobs + " " + Q(dir / "sizes.dat")));
        EXPECT_EQ(measure.Err, "tervako-batch: " + (dir / "sizes.dat").string() +
                                   ": block 1: Floating point division by zero\n");
    }
}

TEST(BatchExport, OutputFolderGetsTheProposedNames) {
    TTempDir dir;
    fs::create_directory(dir / "out");
    WriteFixture(dir / "sweep01.dat", 3, 1);
    WriteFixture(dir / "ab.dat", 2, 2);
    const std::string inputs = " " + Q(dir / "sweep01.dat") + " " + Q(dir / "ab.dat");
    const auto blocks =
        RunCommand(Batch("blocks --view line --jobs 2 -o " + Q(dir / "out") + inputs));
    EXPECT_EQ(blocks.ExitCode, 0) << blocks.Err;
    // A proposed name is the input's name in capitals, cut to six characters, with a letter for
    // the kind of export: sweep01 gives SWEEP0-l.dat and ab gives AB-l.dat. The sentences come in
    // input order although two jobs run.
    EXPECT_EQ(blocks.Out, "3 blocks exported in SWEEP0-l.dat file\n"
                          "2 blocks exported in AB-l.dat file\n");
    // With -o the sentences go to standard output and standard error stays empty, the reverse of
    // an export to standard output.
    EXPECT_EQ(blocks.Err, "");
    const TViewSettings line{dvLine, MakeFrameSpan(1, 10), MakeFrameSpan(11, 20)};
    EXPECT_EQ(ReadFileBytes(dir / "out" / "SWEEP0-l.dat"),
              ProgramBlocks(dir / "sweep01.dat", "", line, {}));
    EXPECT_EQ(ReadFileBytes(dir / "out" / "AB-l.dat"), ProgramBlocks(dir / "ab.dat", "", line, {}));

    // --ext changes only the extension. The folder still holds the line exports, which the letter
    // f keeps apart from these.
    const auto frames = RunCommand(Batch("frames --ext txt -o " + Q(dir / "out") + inputs));
    EXPECT_EQ(frames.ExitCode, 0) << frames.Err;
    EXPECT_EQ(frames.Out, "3 frames from 3 blocks exported in SWEEP0-f.txt file\n"
                          "3 frames from 2 blocks exported in AB-f.txt file\n");
    EXPECT_EQ(ReadFileBytes(dir / "out" / "AB-f.txt"),
              ProgramFrames(dir / "ab.dat", "", DefaultFrameSet(), {}));

    // One input and -o naming a file.
    const auto one =
        RunCommand(Batch("blocks --view norn -o " + Q(dir / "one.txt") + " " + Q(dir / "ab.dat")));
    // one.txt is not a folder, so with a single input it is taken as the output file itself: the
    // name stays as typed, without capitals or the letter of the view.
    EXPECT_EQ(one.Out, "2 blocks exported in one.txt file\n");
    EXPECT_EQ(ReadFileBytes(dir / "one.txt"),
              ProgramBlocks(dir / "ab.dat", "", {dvNorN, line.BaseFrame, line.NormFrame}, {}));
}

TEST(BatchExport, NeverOverwritesAnInputOrAnotherOutput) {
    TTempDir dir;
    WriteFixture(dir / "sweep01.dat", 3, 1);
    WriteFixture(dir / "sweep02.dat", 2, 2);
    // The bytes are kept from before the first command, for the comparison at the end of the test.
    const std::string recording = ReadFileBytes(dir / "sweep01.dat");
    // Both propose SWEEP0-f.dat: the second is refused.
    const auto both = RunCommand(Batch("frames -o " + Q(dir.Path()) + " " + Q(dir / "sweep01.dat") +
                                       " " + Q(dir / "sweep02.dat")));
    // The first input gets the name and its output stays complete. One refused file is enough for
    // exit code 1.
    EXPECT_EQ(both.ExitCode, 1);
    EXPECT_EQ(both.Out, "3 frames from 3 blocks exported in SWEEP0-f.dat file\n");
    EXPECT_THAT(both.Err, HasSubstr((dir / "sweep02.dat").string() + ": the output "));
    EXPECT_EQ(ReadFileBytes(dir / "SWEEP0-f.dat"),
              ProgramFrames(dir / "sweep01.dat", "", DefaultFrameSet(), {}));
    // The output is the input itself.
    const auto self =
        RunCommand(Batch("blocks -o " + Q(dir / "sweep01.dat") + " " + Q(dir / "sweep01.dat")));
    EXPECT_EQ(self.ExitCode, 1);
    EXPECT_THAT(self.Err, HasSubstr("is an input recording"));
    // The error text alone would not show that the recording survived, so its bytes are compared
    // as well.
    EXPECT_EQ(ReadFileBytes(dir / "sweep01.dat"), recording);
}

TEST(BatchExport, SelectionErrorsWriteNothing) {
    TTempDir dir;
    WriteFixture(dir / "four.dat");
    // Code 2 is for a text that is wrong whatever the file holds. Code 1 is for a position that
    // only the four blocks of this file rule out, and then the message must name the file.
    const struct {
        const char* Select;
        int ExitCode;
        const char* Message;
    } cases[] = {
        {"2-x", 2, "\"2-x\" is not a block position"},
        {"0", 2, "positions start at 1"},
        {"3-1", 2, "runs backwards"},
        {",", 2, "is not a block position"},
        {"1,,2", 2, "is not a block position"},
        {"5", 1, "position 5 is past the end"},
        {"2-9", 1, "position 9 is past the end (4 blocks)"},
    };
    for (const char* command : {"blocks", "frames"})
        for (const auto& c : cases) {
            const auto r =
                RunCommand(Batch(std::string(command) + " --select " + ShellQuote(c.Select) +
                                 " -o " + Q(dir / "out.txt") + " " + Q(dir / "four.dat")));
            EXPECT_EQ(r.ExitCode, c.ExitCode) << command << " " << c.Select;
            EXPECT_THAT(r.Err, HasSubstr(c.Message)) << command << " " << c.Select;
            if (c.ExitCode == 1) {
                EXPECT_THAT(r.Err, HasSubstr((dir / "four.dat").string()));
            }
            // out.txt never existed, so even an empty file here would mean the output was opened
            // before the selection was checked.
            EXPECT_FALSE(fs::exists(dir / "out.txt"));
        }
}

TEST(BatchFrames, BadXIsRefusedBeforeAnythingIsWritten) {
    TTempDir dir;
    WriteFixture(dir / "a.dat");
    WriteFileBytes(dir / "old.txt", "old");
    // The shell passes '' as an empty argument. "-0" is zero with a sign, so it has to be caught
    // like 0, and "1,5" must not be read as 1.
    for (const char* x : {"0", "abc", "-0", "''", "1,5", "inf"}) {
        // One target does not exist and the other holds "old", so both creating a file and
        // emptying one would be noticed at the end.
        for (const char* target : {"new.txt", "old.txt"}) {
            const auto r = RunCommand(Batch(std::string("frames --x ") + x + " -o " +
                                            Q(dir / target) + " " + Q(dir / "a.dat")));
            EXPECT_EQ(r.ExitCode, 2) << x; // a usage error
            EXPECT_THAT(r.Err, HasSubstr("--x")) << x;
            EXPECT_EQ(r.Out, "");
        }
    }
    // Without -o the same check applies, and the message gives the reason as the division by zero.
    EXPECT_THAT(RunCommand(Batch("frames --x 0 " + Q(dir / "a.dat"))).Err,
                HasSubstr("Floating point division by zero"));
    // An X so small that 3000 / X overflows would write every value as "inf".
    for (const char* x : {"1e-320", "-1e-320", "4.9e-324"}) {
        const auto r = RunCommand(Batch(std::string("frames --x ") + x + " -o " +
                                        Q(dir / "new.txt") + " " + Q(dir / "a.dat")));
        EXPECT_EQ(r.ExitCode, 2) << x;
        EXPECT_THAT(r.Err, HasSubstr("--x")) << x;
        EXPECT_THAT(r.Err, HasSubstr("3000 / X overflows")) << x;
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
    EXPECT_EQ(ReadFileBytes(dir / "old.txt"), "old");
    // Only a.dat and old.txt remain, so none of the refused commands left a temporary file.
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
}

TEST(BatchFrames, NumbersOfTheCommandLineReadADotWhateverTheLocale) {
    TTempDir dir;
    // A locale with "," decimals, built into the test's folder (the system may have none).
    const auto built = RunCommand("localedef -i de_DE -f UTF-8 " + Q(dir / "de_DE.UTF-8"));
    if (!fs::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC"))
        GTEST_SKIP() << "cannot build a de_DE locale (package locales): " << built.Err;
    // The C library keeps a few bytes of a locale loaded from LOCPATH for good, which the leak
    // checker of a sanitizer build would count as the program's.
    const std::string german =
        "env LOCPATH=" + Q(dir.Path()) + " LC_ALL=de_DE.UTF-8 ASAN_OPTIONS=detect_leaks=0 ";
    WriteFixture(dir / "a.dat");

    const auto c = RunCommand(Batch("frames --x 1.5 " + Q(dir / "a.dat")));
    ASSERT_EQ(c.ExitCode, 0) << c.Err;
    const auto de = RunCommand(german + Batch("frames --x 1.5 " + Q(dir / "a.dat")));
    ASSERT_EQ(de.ExitCode, 0) << de.Err;
    // The same values; only the exports' own decimal separator follows the locale.
    EXPECT_NE(de.Out, c.Out);
    // The outputs had to differ first: if the locale were not in force, this comparison would
    // prove nothing. With commas turned into dots, every other byte must agree.
    std::string dotted = de.Out;
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    EXPECT_EQ(dotted, c.Out);

    const auto comma = RunCommand(german + Batch("frames --x 1,5 " + Q(dir / "a.dat")));
    EXPECT_EQ(comma.ExitCode, 2);
    EXPECT_THAT(comma.Err, HasSubstr("'1,5' is not a number"));
    // The comma in --base and --norm separates two numbers, so "1.5,10.25" must stay 1.5 and 10.25
    // even where the comma is the locale's decimal sign.
    const auto windows =
        RunCommand(german + Batch("blocks --base 1.5,10.25 --norm 20,40.5 " + Q(dir / "a.dat")));
    EXPECT_EQ(windows.ExitCode, 0) << windows.Err;
    const auto frame = RunCommand(
        german + Batch("frames --frame 1.5-10.25:Mean --frame 0-1:Mean --frame 20.5-40:Peak " +
                       Q(dir / "a.dat")));
    EXPECT_EQ(frame.ExitCode, 0) << frame.Err;
    // In a frame the comma can only be a wrong decimal sign, and the message must quote the whole
    // argument.
    const auto commaFrame =
        RunCommand(german + Batch("frames --frame 1,5-10:Mean " + Q(dir / "a.dat")));
    EXPECT_EQ(commaFrame.ExitCode, 2);
    EXPECT_THAT(commaFrame.Err, HasSubstr("\"1,5-10:Mean\""));
}

TEST(BatchExport, AFailingFileLeavesItsTargetAndTheOthersRun) {
    TTempDir dir;
    fs::create_directory(dir / "out");
    WriteFixture(dir / "good.dat");
    // Each file from here on fails in its own way: a record that cannot be read, blocks of two
    // sizes, a flat block and an empty file.
    TOskanRecord unreadable;
    unreadable.G = 0;
    WriteRecords(dir / "bad.dat", {TOskanRecord{}, unreadable});
    TOskanRecord longer;
    longer.Duration2 = 400;
    WriteRecords(dir / "sizes.dat", {TOskanRecord{}, longer});
    WriteRecords(dir / "flat.dat", {TOskanRecord{}}); // all samples 0: no normalisation
    WriteFileBytes(dir / "empty.dat", "");
    // These are the names the normalised view proposes for the failing inputs, so each failure has
    // an existing output that it must not touch.
    for (const char* name : {"BAD-n.dat", "SIZES-n.dat", "FLAT-n.dat", "EMPTY-n.dat"})
        WriteFileBytes(dir / "out" / name, "old");
    const auto r = RunCommand(Batch("blocks --view norp --jobs 3 -o " + Q(dir / "out") + " " +
                                    Q(dir / "bad.dat") + " " + Q(dir / "good.dat") + " " +
                                    Q(dir / "sizes.dat") + " " + Q(dir / "flat.dat") + " " +
                                    Q(dir / "empty.dat")));
    EXPECT_EQ(r.ExitCode, 1);
    // good.dat comes second, after a file that fails, so a failure must not stop the files behind
    // it.
    EXPECT_EQ(r.Out, "4 blocks exported in GOOD-n.dat file\n");
    // The errors come in input order although three jobs run, each with the path of its file and
    // the reason, and nothing is said of good.dat.
    EXPECT_EQ(r.Err, "tervako-batch: " + (dir / "bad.dat").string() +
                         ": record 2: Floating point division by zero\n"
                         "tervako-batch: " +
                         (dir / "sizes.dat").string() +
                         ": 2nd block have a different Size from others\n"
                         "tervako-batch: " +
                         (dir / "flat.dat").string() +
                         ": block 1: Floating point division by zero\n"
                         "tervako-batch: " +
                         (dir / "empty.dat").string() + ": " + NotARecordingText() + "\n");
    for (const char* name : {"BAD-n.dat", "SIZES-n.dat", "FLAT-n.dat", "EMPTY-n.dat"})
        EXPECT_EQ(ReadFileBytes(dir / "out" / name), "old") << name;
    EXPECT_EQ(FilesIn(dir / "out"), 5u); // no temporary file left
    // A file that is not whole records needs --repair.
    WriteRecords(dir / "cut.dat", {TOskanRecord{}, TOskanRecord{}}, "xyz");
    const auto cut = RunCommand(Batch("frames " + Q(dir / "cut.dat")));
    EXPECT_EQ(cut.ExitCode, 1);
    EXPECT_THAT(cut.Err, HasSubstr("--repair"));
    const auto repaired = RunCommand(Batch("frames --repair " + Q(dir / "cut.dat")));
    EXPECT_EQ(repaired.ExitCode, 0);
    // Both whole records are exported and the three bytes after them make no block.
    EXPECT_EQ(repaired.Err, "3 frames from 2 blocks exported in stdout file\n");
}

TEST(BatchBlocks, LongEntryWritesNothing) {
    TTempDir dir;
    WriteFixture(dir / "a.dat");
    WriteFileBytes(dir / "old.txt", "old");
    // This Export text asks for the long entry in the settings, as --long does on the command
    // line. Both ways are tried below.
    WriteSettings(dir / "long.ini", "010130");
    const std::string input = " " + Q(dir / "a.dat");
    for (const std::string& args :
         {"--long -o " + Q(dir / "old.txt"),
          "--settings " + Q(dir / "long.ini") + " -o " + Q(dir / "old.txt")}) {
        const auto r = RunCommand(Batch("blocks " + args + input));
        // The long entry is no error: the command ends with code 0 and a sentence, and the output
        // file is left as it was.
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Out, "Not Work\n");
    }
    EXPECT_EQ(ReadFileBytes(dir / "old.txt"), "old");
    const auto toStdout = RunCommand(Batch("blocks --long" + input));
    // Without -o the sentence moves to standard error, as it does for a real export, and standard
    // output stays empty.
    EXPECT_EQ(toStdout.Out, "");
    EXPECT_EQ(toStdout.Err, "Not Work\n");
    const auto table =
        RunCommand(Batch("blocks --table --settings " + Q(dir / "long.ini") + input));
    // --table on the command line overrules the long entry of the settings, so the four blocks do
    // come out.
    EXPECT_EQ(table.Err, "4 blocks exported in stdout file\n");
}

TEST(BatchFramesCsv, OneTableOfEveryFileInInputOrder) {
    TTempDir dir;
    TOskanRecord quoted = RecordWithSamples({100, -50, 30});
    // The comment has what a CSV cell must treat with care: a comma, quotes, and the byte E9,
    // which has to come out in UTF-8 as C3 A9.
    quoted.Comment = "ctrl, \"A\" \xE9";
    quoted.TimeText = "09:05:01";
    TOskanRecord plain;
    plain.Comment = "plain";
    // The third record lies outside --select 1-2, so a row for it would show that the selection
    // was not applied to this file.
    WriteRecords(dir / "q.dat", {quoted, plain, quoted});
    WriteFixture(dir / "big.dat", 3000, 5); // finishes last with several jobs
    WriteFixture(dir / "small.dat", 2, 6);
    FiveKinds().SaveFrames(dir / "five.frs");
    const std::vector<fs::path> inputs = {dir / "big.dat", dir / "q.dat", dir / "small.dat"};
    std::string args;
    for (const auto& input : inputs) args += " " + Q(input);
    const auto r = RunCommand(Batch("frames --jobs 4 --negate --x 1500 --select 1-2 --frames " +
                                    Q(dir / "five.frs") + " --csv " + Q(dir / "t.csv") + args));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // Two blocks from each of three files make 6. The 4 frames are those of FiveKinds that are on
    // and are not frames 0 and 1.
    EXPECT_EQ(r.Out, "4 frames from 6 blocks of 3 files exported in t.csv file\n");
    const std::string table = ReadFileBytes(dir / "t.csv");
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);
    // A column name starts with the frame's number in the set, so 4 is missing because that frame
    // is off. A latency is in ms, the others in the unit of the channel.
    EXPECT_EQ(line, "file,channel,unit,block,time,start_s,comment,2 Mean (unit),3 Maximum "
                    "(unit),5 MinInMax (unit),6 MinLatency (ms)\r");

    // Each row against the program's measurement of that block; Oskan records give no start.
    const TFrameSet frames = FiveKinds();
    TExportOptions negated;
    negated.ExportNegate = true;
    for (const auto& input : inputs) {
        const TExpoList list = Prepared(input, "1-2");
        for (const TExpoBlock& block : list) {
            // The table is read in step with the expected blocks, so a missing row ends the test
            // here instead of comparing an old line again and again.
            ASSERT_TRUE(std::getline(lines, line));
            // Oskan files name no channel; their unit is the settings' ordinate title.
            std::string expected =
                input.string() + ",,mV," + std::to_string(block.NumberInBox) + ",";
            // A cell with a comma or quotes is put in quotes and its own quotes are doubled, while
            // "plain" stays bare. The empty cell after the time is start_s.
            if (input == dir / "q.dat")
                expected += block.NumberInBox == 1 ? "09:05:01,,\"ctrl, \"\"A\"\" \xC3\xA9\""
                                                   : "12:00:00,,plain";
            else
                expected +=
                    (block.NumberInBox == 1 ? "10:00:00,,synthetic #1" : "10:00:05,,synthetic #2");
            // The last argument is 3000 / X, here 3000 / 1500 = 2, and negated stands for
            // --negate.
            for (const double value : MeasureFrames(block, frames, negated, 2.0)) {
                char digits[32];
                expected += ",";
                expected.append(digits, std::to_chars(digits, digits + 32, value).ptr);
            }
            EXPECT_EQ(line, expected + "\r");
        }
    }
    // No row may follow the last expected one.
    EXPECT_FALSE(std::getline(lines, line));
    EXPECT_THAT(table, HasSubstr(".")); // "." decimals
}

TEST(BatchFramesCsv, AFailingFileLeavesNoTable) {
    TTempDir dir;
    WriteFixture(dir / "a.dat");
    TOskanRecord unreadable;
    unreadable.G = 0;
    WriteRecords(dir / "bad.dat", {unreadable});
    WriteFileBytes(dir / "t.csv", "old");
    const auto r = RunCommand(Batch("frames --csv " + Q(dir / "t.csv") + " " + Q(dir / "a.dat") +
                                    " " + Q(dir / "bad.dat")));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr((dir / "bad.dat").string() + ": record 1:"));
    // The rows of a.dat could be measured, but the table is all or nothing: one failed input keeps
    // the old file in place.
    EXPECT_THAT(r.Err, HasSubstr("t.csv: not written, 1 of 2 files failed"));
    EXPECT_EQ(ReadFileBytes(dir / "t.csv"), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 3u);
}

TEST(BatchExport, UsageAndSetupErrors) {
    TTempDir dir;
    WriteFixture(dir / "a.dat");
    WriteFixture(dir / "b.dat");
    const std::string a = " " + Q(dir / "a.dat"), ab = a + " " + Q(dir / "b.dat");
    // Code 2 is for a command that is wrong in itself, code 1 for one that fails on the files it
    // names, such as a missing input or a table that would replace a recording.
    const struct {
        std::string Args;
        int ExitCode;
    } cases[] = {
        {"frames" + ab, 2},                        // several inputs need -o
        {"blocks -o " + Q(dir / "x.txt") + ab, 2}, // -o must be a folder then
        {"blocks --view sideways" + a, 2},
        {"blocks --base 1" + a, 2},
        {"blocks --norm 1,x" + a, 2},
        {"frames --block-time days" + a, 2},
        {"frames --jobs 0" + a, 2},
        {"frames --ext ../x -o " + Q(dir.Path()) + a, 2},
        {"frames --csv " + Q(dir / "t.csv") + " -o " + Q(dir / "x.txt") + a, 2},
        {"frames", 2},
        {"frames --csv " + Q(dir / "b.dat") + ab, 1},        // the table would replace an input
        {"frames --frames " + Q(dir / "none.frs") + a, 1},   // a frames file that is missing
        {"blocks --settings " + Q(dir / "none.ini") + a, 1}, // a settings file that is missing
        {"frames " + Q(dir / "none.dat"), 1},
        {"frames" + a, 0},
        {"blocks --help", 0},
    };
    for (const auto& c : cases) {
        const auto r = RunCommand(Batch(c.Args));
        EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args << "\n" << r.Err;
    }
    // The commands that name x.txt or t.csv are refused and the ones that succeed write to
    // standard output, so only the two recordings may be there.
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
    // Both recordings were written with the same blocks and seed, so equal bytes show that --csv
    // with b.dat as its target did not change it.
    EXPECT_EQ(ReadFileBytes(dir / "b.dat"), ReadFileBytes(dir / "a.dat"));
}

TEST(BatchExport, MoreJobsThanTheSystemGivesThreadsStillExportEveryFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    TTempDir dir;
    fs::create_directory(dir / "out");
    std::string inputs;
    for (int i = 0; i < 120; ++i) {
        // The names f0 to f119 are shorter than six characters, so the proposed names stay
        // different and no output is refused as a duplicate.
        WriteFixture(dir / ("f" + std::to_string(i) + ".dat"), 1);
        inputs += " " + Q(dir / ("f" + std::to_string(i) + ".dat"));
    }
    // An address space of 400 MB holds the stacks of a few dozen threads, not 120.
    const auto r = RunCommand("ulimit -v 400000 && " +
                              Batch("frames --jobs 120 -o " + Q(dir / "out") + inputs));
    // A thread that cannot be started must not count as a failure: the command has to finish all
    // files with the threads it gets and report nothing.
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // One sentence for each file, so none was dropped along with a thread that did not start.
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 120);
    EXPECT_TRUE(fs::exists(dir / "out" / "F119-f.dat"));
#endif
}

TEST(BatchExport, AnEmptyPathIsAUsageErrorNotTheDefault) {
    // An empty -o, --settings, --frames or --csv (an unset shell variable) must not quietly
    // become standard output or the default settings and frames.
    TTempDir dir;
    WriteFixture(dir / "four.dat");
    for (const char* args : {"blocks -o ''", "frames -o ''", "blocks --settings ''",
                             "frames --frames ''", "frames --csv ''"}) {
        const auto r = RunCommand(Batch(std::string(args) + " " + Q(dir / "four.dat")));
        EXPECT_EQ(r.ExitCode, 2) << args;
        EXPECT_THAT(r.Err, HasSubstr("the path is empty")) << args;
        EXPECT_EQ(r.Out, "") << args;
    }
}

TEST(BatchExport, AFullDiskNamesTheOutputAndTheSystemsReason) {
    TTempDir dir;
    WriteFixture(dir / "small.dat", 100);
    WriteFixture(dir / "large.dat", 3000); // read in parts on several threads
    WriteFileBytes(dir / "out.txt", "old");
    const fs::path out = dir / "out.txt", table = dir / "t.csv";
    // The cases cover a small frames export, one read in parts, a blocks export and the CSV table.
    // The first three aim at an existing file, the last at one that does not exist yet.
    for (const std::string& args : {"frames -o " + Q(out) + " " + Q(dir / "small.dat"),
                                    "frames --jobs 4 -o " + Q(out) + " " + Q(dir / "large.dat"),
                                    "blocks -o " + Q(out) + " " + Q(dir / "small.dat"),
                                    "frames --csv " + Q(table) + " " + Q(dir / "small.dat")}) {
        // Writes stop at 512 bytes, as on a full disk.
        const auto r =
            RunCommand("sh -c " + ShellQuote("ulimit -f 1; trap '' XFSZ; exec " + Batch(args)));
        const fs::path& target = args.find("csv") != std::string::npos ? table : out;
        // Code 1 can be reached because the shell ignores XFSZ and exec passes that on to the
        // program: a write past the limit then fails with "File too large" instead of the signal
        // ending the program.
        EXPECT_EQ(r.ExitCode, 1) << args;
        EXPECT_THAT(r.Err, HasSubstr("Unable to write to " + target.string() + ": File too large"))
            << args;
        EXPECT_EQ(r.Out, "") << args; // no result text for an output that was not written
    }
    // Three failed exports aimed at this file, and its old bytes are still whole, so the new bytes
    // were not written over it in place.
    EXPECT_EQ(ReadFileBytes(out), "old");
    EXPECT_FALSE(fs::exists(table));
    // The two recordings and out.txt: the partly written output of a failed export is removed as
    // well.
    EXPECT_EQ(FilesIn(dir.Path()), 3u);
}
