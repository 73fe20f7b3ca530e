// The bundle reader on damaged bundles: every fault of the header, the tree or a trace is an error
// that names the file and what is wrong, from every operation, and no box is made.
#include "core/datafiles/heka/THekaFileReader.h"

#include "AbfFixture.h"
#include "HekaFixture.h"
#include "core/boxes/TBox.h"
#include "core/datafiles/FileFormats.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A bundle of two sweeps of one trace, and where its parts lie.
struct TBundle {
    // Kept beside the bytes because HekaTraceRecordAt needs the layout to find a trace's record in
    // them.
    THekaFixture Fixture;
    std::string Bytes;
    std::size_t Tree = 0; // where the pulse tree starts
};

// Builds the bundle that each case damages. Faults the fixture can express go in through change,
// before the bytes are written; the others are patched into Bytes afterwards. Unchanged, the two
// sweeps of 3 samples of 2 bytes follow the header of 256 bytes, so the tree starts at 256 + 12 =
// 268 and its 4296 bytes end the file at 4564. The messages below quote these numbers.
TBundle Bundle(const std::function<void(THekaFixture&)>& change = {}) {
    TBundle b;
    b.Fixture.Groups[0].Series[0].Sweeps.push_back(THekaFixtureSweep{});
    if (change) change(b.Fixture);
    b.Bytes = HekaFixtureBytes(b.Fixture);
    b.Tree = HekaTreeStart(b.Bytes);
    return b;
}

// Refers into the fixture, so an assignment changes the bundle about to be written. The first
// group, series, sweep and trace must exist.
THekaFixtureTrace& FirstTrace(THekaFixture& f) {
    return f.Groups[0].Series[0].Sweeps[0].Traces[0];
}

} // namespace

TEST(THekaFileReaderFaults, EachFaultNamesTheFileAndWhatIsWrongFromEveryOperation) {
    // The bytes come from a function, so a case builds its bundle only when its turn comes.
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        std::string reason; // what the message says after the file's name
    };
    // The tree opens with 4 bytes of magic and 4 of level count, then a 4-byte record size for
    // each of the five levels: 8 + 20 = 28. Messages count bytes from the start of the tree, hence
    // their "byte 28".
    const std::size_t root = 8 + 4 * 5; // the root record, after the magic and the level sizes
    const std::vector<Case> cases{
        {"cut inside the header", [] { return Bundle().Bytes.substr(0, 100); },
         "the file (100 bytes) ends inside the bundle header of 256 bytes"},
        {"cut inside the tree",
         [] {
             const TBundle b = Bundle();
             // Keeps 268 + 700 = 968 bytes: the header is whole and still claims the full tree
             // length.
             return b.Bytes.substr(0, b.Tree + 700);
         },
         "the pulse tree (4296 bytes from byte 268) lies outside the file (968 bytes)"},
        {"tree past the end",
         [] {
             TBundle b = Bundle();
             // The header's tree length. Added to the start at 268 it no longer fits 32 signed
             // bits, so the bounds check must not wrap around.
             PutHekaI32(b.Bytes, 84, 0x7FFFFFFF);
             return b.Bytes;
         },
         "the pulse tree (2147483647 bytes from byte 268) lies outside the file (4564 bytes)"},
        {"no pulse tree",
         [] { return Bundle([](THekaFixture& f) { f.WithPulseTree = false; }).Bytes; },
         "the bundle holds no pulse tree (.pul)"},
        {"absurd number of items",
         [] {
             TBundle b = Bundle();
             // The header's item count, refused before the reader walks that many entries.
             PutHekaI32(b.Bytes, 48, 1000);
             return b.Bytes;
         },
         "the bundle header claims 1000 items; it holds at most 12"},
        {"another kind of file",
         [] { return Bundle([](THekaFixture& f) { f.Signature = "DAT1"; }).Bytes; },
         "the file is not a bundle: it does not begin with \"DAT2\""},
        {"no magic",
         [] {
             TBundle b = Bundle();
             // The replacement has the same length, so nothing after it moves and the magic is the
             // only fault.
             b.Bytes.replace(b.Tree, 4, "Tref");
             return b.Bytes;
         },
         "the pulse tree does not begin with \"Tree\""},
        {"absurd number of levels",
         [&] {
             TBundle b = Bundle();
             // The level count follows the 4 bytes of magic.
             PutHekaI32(b.Bytes, b.Tree + 4, 100000);
             return b.Bytes;
         },
         "the pulse tree claims 100000 levels (1 to 16 are possible)"},
        {"too few levels",
         [&] {
             // The fixture writes five levels, so the count is lowered to 1 in the finished bytes.
             // That count is within the possible 1 to 16 and has to be refused for another reason:
             // no level is left for the traces.
             TBundle b = Bundle([](THekaFixture& f) { f.RecordSizes = {8, 0, 0, 0, 0}; });
             PutHekaI32(b.Bytes, b.Tree + 4, 1);
             return b.Bytes;
         },
         "the pulse tree has too few levels (1) to hold traces"},
        {"negative record size",
         [&] {
             TBundle b = Bundle();
             // The size table starts 8 bytes into the tree, so this is its entry for level 2.
             PutHekaI32(b.Bytes, b.Tree + 8 + 4 * 2, -8);
             return b.Bytes;
         },
         "the pulse tree claims records of -8 bytes at level 2"},
        {"absurd record size",
         [&] {
             TBundle b = Bundle();
             // Level 4 holds the traces. The size alone is not refused; the fault shows at the
             // first sweep record, whose single child could not fit in what is left of the tree.
             PutHekaI32(b.Bytes, b.Tree + 8 + 4 * 4, 0x7FFFFFFF);
             return b.Bytes;
         },
         "the pulse tree gives the record of level 3 at byte 2552 more children (1 of 2147483647 "
         "bytes) than its remaining 1388 bytes hold"},
        {"absurd number of children",
         [&] {
             TBundle b = Bundle();
             // The root record is 640 bytes long and its child count comes right behind it. That
             // leaves 4296 - (28 + 640 + 4) = 3624 bytes, far too few for the claimed children of
             // 144 bytes each.
             PutHekaI32(b.Bytes, b.Tree + root + 640, 0x7FFFFFFF);
             return b.Bytes;
         },
         "the pulse tree gives the record of level 0 at byte 28 more children (2147483647 of 144 "
         "bytes) than its remaining 3624 bytes hold"},
        {"negative number of children",
         [&] {
             TBundle b = Bundle();
             // A negative count would slip past a check that only looks for too many children.
             PutHekaI32(b.Bytes, b.Tree + root + 640, -1);
             return b.Bytes;
         },
         "the pulse tree gives the record of level 0 at byte 28 a negative number of children "
         "(-1)"},
        {"no trace",
         [] {
             // The sweeps stay as records without children, so the tree itself is well formed and
             // the fault is found only once it has been read.
             return Bundle([](THekaFixture& f) {
                        for (auto& sweep : f.Groups[0].Series[0].Sweeps) sweep.Traces.clear();
                    })
                 .Bytes;
         },
         "the pulse tree holds no trace"},
        {"no group", [] { return Bundle([](THekaFixture& f) { f.Groups.clear(); }).Bytes; },
         "the pulse tree holds no trace"},
        {"unknown data format",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).Format = 7; }).Bytes; },
         "series 1.1, sweep 1, trace 1: unknown data format 7"},
        {"trace outside the file",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).DataOffset = 4562; }).Bytes; },
         "series 1.1, sweep 1, trace 1: its data (3 samples of 2 bytes from byte 4562) lie outside "
         "the file (4564 bytes)"},
        {"absurd number of samples",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).Points = 0x7FFFFFFF; }).Bytes; },
         "series 1.1, sweep 1, trace 1: its data (2147483647 samples of 2 bytes from byte 256) lie "
         "outside the file (4564 bytes)"},
        {"no samples",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).Points = 0; }).Bytes; },
         "series 1.1, sweep 1, trace 1: holds 0 samples"},
        {"traces claiming the same data",
         [] {
             // Each trace alone lies inside the file, but 600 sweeps of 1000 samples of 2 bytes
             // add up to 1200000 bytes. Only the sum shows that they claim the same data, and it
             // bounds the memory a small file can ask for.
             return Bundle([](THekaFixture& f) {
                        auto& sweeps = f.Groups[0].Series[0].Sweeps;
                        sweeps.assign(600, THekaFixtureSweep{});
                        for (auto& s : sweeps)
                            s.Traces[0].DataOffset = 256, s.Traces[0].Points = 1000;
                    })
                 .Bytes;
         },
         "the traces claim 1200000 bytes of samples, more than the file's 529608 bytes"},
        {"no sample interval",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).IntervalS = 0; }).Bytes; },
         "series 1.1, sweep 1, trace 1: the sample interval (0 s) is not a positive number"},
        {"endless sample interval",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).IntervalS = 1e306; }).Bytes; },
         "series 1.1, sweep 1, trace 1: the sample interval (1e+306 s) is too long for 3 samples"},
        {"no scaler",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).Scaler = 0; }).Bytes; },
         "series 1.1, sweep 1, trace 1: the data scaler (0) is not a number other than 0"},
        {"scaler out of range",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).Scaler = 1e300; }).Bytes; },
         "series 1.1, sweep 1, trace 1: the data scaler (1e+300) or zero offset (0) is out of "
         "range"},
        {"zero offset no number",
         [] { return Bundle([](THekaFixture& f) { FirstTrace(f).Zero = NAN; }).Bytes; },
         "series 1.1, sweep 1, trace 1: the zero offset (nan) is not a number"},
        {"unit changing within a box",
         [] {
             // The sweeps of one series and trace share a box, which has a single unit. The
             // message names the units as shown, so A appears as pA and V as mV.
             return Bundle([](THekaFixture& f) {
                        f.Groups[0].Series[0].Sweeps[1].Traces[0].Unit = "V";
                    })
                 .Bytes;
         },
         "series 1.1, sweep 2, trace 1: the unit \"mV\" differs from the unit \"pA\" of the trace "
         "in "
         "sweep 1"},
        {"interleaved blocks overlapping",
         [] {
             const TBundle b = Bundle();
             std::string bytes = b.Bytes;
             // The record is found from the fixture's layout; the two fields patched are the block
             // length at 292 and the distance between block starts at 296.
             const std::size_t trace = HekaTraceRecordAt(b.Fixture, 0);
             PutHekaI32(bytes, trace + 292, 4);
             PutHekaI32(bytes, trace + 296, 2);
             return bytes;
         },
         "series 1.1, sweep 1, trace 1: interleaved blocks of 4 bytes cannot start 2 bytes apart"},
        {"interleaved blocks outside the file",
         [] {
             const TBundle b = Bundle();
             std::string bytes = b.Bytes;
             const std::size_t trace = HekaTraceRecordAt(b.Fixture, 0);
             // Each block holds one sample, so the third would start at 256 + 2 * 2147483647 =
             // 4294967550. That is past 32 bits, and a sum that wrapped could seem to lie inside
             // the file.
             PutHekaI32(bytes, trace + 292, 2);
             PutHekaI32(bytes, trace + 296, 0x7FFFFFFF);
             return bytes;
         },
         "series 1.1, sweep 1, trace 1: its data (3 samples of 2 bytes from byte 256) lie outside "
         "the file (4564 bytes)"},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "bad.dat";
        WriteFileBytes(path, c.bytes());
        const std::string expected = path.string() + ": " + c.reason;
        THekaFileReader reader;
        // Runs one operation and demands the exact text and no record number. ADD_FAILURE lets the
        // remaining operations run; an exception of another type is not caught here and fails the
        // test.
        const auto fails = [&](const std::function<void()>& operation, const char* what) {
            try {
                operation();
                ADD_FAILURE() << what << " did not fail";
            } catch (const EDataFileError& e) {
                EXPECT_EQ(std::string(e.what()), expected) << what;
                EXPECT_EQ(e.Record, 0) << what;
            }
        };
        // The same reader goes through all five operations, so a failed one must not leave
        // anything behind that lets the next succeed.
        fails([&] { reader.Survey(path); }, "Survey");
        fails([&] { reader.CountBlocks(path); }, "CountBlocks");
        fails([&] { reader.Summary(path); }, "Summary");
        TBlockList list;
        fails([&] { reader.ReadBlocks(path, list); }, "ReadBlocks");
        fails([&] { reader.ForEachBlock(path, [](std::int64_t, TBlock&) {}); }, "ForEachBlock");
        // Opened as the program opens it: the error is shown, no box is made.
        std::string shown;
        TBoxPrompts prompts;
        prompts.ShowError = [&](const std::string& text) { shown = text; };
        // LoadBoxes chooses the reader itself, so for a file with another signature its message
        // need not be this reader's. The case is recognised by the text of its reason.
        if (c.reason.find("DAT2") == std::string::npos) {
            EXPECT_TRUE(LoadBoxes(path, prompts).empty());
            EXPECT_EQ(shown, expected);
        }
    }
}

TEST(THekaFileReaderFaults, TheSampleCutAnywhereIsAnErrorNeverABox) {
    // Cuts inside the header, the samples and the tree (which follows the samples).
    const std::string bytes = ReadFileBytes(SampleFile("test_singleFP.dat"));
    TTempDir dir;
    const auto path = dir / "cut.dat";
    // 255 is one byte short of the header, and 256 is the whole header with nothing behind it. The
    // last cut lacks a single byte of the file.
    for (const std::size_t size :
         {std::size_t{4}, std::size_t{255}, std::size_t{256}, std::size_t{16384}, bytes.size() / 2,
          bytes.size() - 46152, bytes.size() - 46000, bytes.size() - 1}) {
        SCOPED_TRACE(size);
        WriteFileBytes(path, bytes.substr(0, size));
        // Even 4 bytes have to be recognised as this format, or the program would not report this
        // reader's error.
        ASSERT_NE(FormatOfFile(path), nullptr);
        EXPECT_EQ(FormatOfFile(path)->Name, "HEKA");
        TBlockList list;
        EXPECT_THROW(THekaFileReader().ReadBlocks(path, list), EDataFileError);
        TBoxPrompts prompts;
        std::string shown;
        prompts.ShowError = [&](const std::string& text) { shown = text; };
        EXPECT_TRUE(LoadBoxes(path, prompts).empty());
        // rfind from position 0 finds the text only at the very start, so this checks that the
        // message begins with the file's name.
        EXPECT_EQ(shown.rfind(path.string() + ": ", 0), 0u) << shown;
    }
}
