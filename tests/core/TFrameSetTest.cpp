// The frame set: counts, added frames, type names, MaxTime and the frames file of any size.
#include "core/frames/TFrameSet.h"
#include "core/base/Errors.h"
#include "core/frames/Real48.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Builds one record of a frames file: start and finish as Real48 of six bytes each, then one byte
// for enabled and one for the kind, 14 bytes in all. Enabled thus sits at offset 12 of a record
// and the kind at 13. The tests below cut, join and compare files in these units.
std::string Record(double start, double finish, int enabled, int kind) {
    std::string bytes;
    for (const double v : {start, finish}) {
        const TReal48Bytes r = WriteReal48(v);
        // The length is passed explicitly because the bytes of a real may contain zeros, which
        // would end a C string early.
        bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    bytes.push_back(static_cast<char>(enabled));
    bytes.push_back(static_cast<char>(kind));
    return bytes;
}

// The program's set with the first five type names alone, the list of the first frames files.
TFrameSet FiveWithTypes() {
    // Five names make 4 the last kind, so the tests can reach both rules that depend on the number
    // of names: a loaded kind past the end becomes 4, and added frames start again at kind 0 after
    // kind 4. The painter stays attached as in the default set, so these sets never go below two
    // frames.
    TFrameSet set = DefaultFrameSet();
    set.SetFrameTypes({"Mean", "Maximum", "Minimum", "MinInMax", "MinLatency"});
    return set;
}

std::unique_ptr<TBlock> BlockOf(int duration) {
    auto b = std::make_unique<TBlock>();
    // The duration is narrowed to 16 bits, so values from 0 to 65535 come through unchanged.
    b->Duration = static_cast<std::uint16_t>(duration);
    b->Add(0);
    return b;
}

} // namespace

TEST(TFrameSet, NewSetHasFourFramesOfKindZero) {
    const TFrameSet set;
    ASSERT_EQ(set.Count(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(set.Frame(k).Span, MakeFrameSpan(10 * k + 1, 10 * k + 10));
        EXPECT_TRUE(set.Frame(k).Enabled);
        EXPECT_EQ(set.Frame(k).Kind, 0);
    }
    EXPECT_EQ(set.FrameTypes(), std::vector<std::string>{"*Kind of frame*"});
    EXPECT_FALSE(set.PainterAttached());
}

TEST(TFrameSet, DefaultSetOfTheProgram) {
    const TFrameSet set = DefaultFrameSet();
    ASSERT_EQ(set.Count(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(set.Frame(k).Span, MakeFrameSpan(10 * k + 1, 10 * k + 10));
        EXPECT_TRUE(set.Frame(k).Enabled);
        EXPECT_EQ(set.Frame(k).Kind, 0);
    }
    // The names of the measurement kinds, the first five as they always were.
    EXPECT_EQ(set.FrameTypes(),
              (std::vector<std::string>{"Mean", "Maximum", "Minimum", "MinInMax", "MinLatency",
                                        "Peak", "Peak latency", "Rise 10-90", "Rise 20-80",
                                        "Half width", "Max rise slope", "Max decay slope", "Area",
                                        "SD", "Decay 50%", "Onset", "Tau", "Tau weighted"}));
    EXPECT_EQ(set.TypeName(4), "MinLatency");
    // The 18 names have indices 0 to 17; one past the end gives no name instead of an error.
    EXPECT_EQ(set.TypeName(18), "");
    EXPECT_TRUE(set.PainterAttached());
}

TEST(TFrameSet, KindsReadWithTheProgramsTypes) {
    // Kinds 0 .. 4 of an old file read as they were, the new ones by their index, and a kind
    // beyond the table becomes its last.
    TTempDir dir;
    // 200 does not fit a signed byte, so it also shows that the kind is read back as unsigned: as
    // -56 it would not be beyond the end of the table.
    WriteFileBytes(dir / "f.frs", Record(1, 2, 1, 4) + Record(3, 4, 1, 9) + Record(5, 6, 1, 200));
    TFrameSet set = DefaultFrameSet();
    set.LoadFrames(dir / "f.frs");
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.Frame(0).Kind, 4);
    EXPECT_EQ(set.Frame(1).Kind, 9);
    EXPECT_EQ(set.Frame(2).Kind, 17);
    EXPECT_EQ(set.TypeName(set.Frame(2).Kind), "Tau weighted");
}

TEST(TFrameSet, CountAddsAndRemovesAtTheEnd) {
    TFrameSet set = FiveWithTypes();
    // A span unlike the default 21 to 30 shows that neither growing to 8 nor cutting to 3 rewrites
    // the frames that stay.
    set.Frame(2).Span = MakeFrameSpan(3, 4);
    set.SetCount(8);
    ASSERT_EQ(set.Count(), 8);
    EXPECT_EQ(set.Frame(5).Span, MakeFrameSpan(51, 60));
    EXPECT_EQ(set.Frame(7).Span, MakeFrameSpan(71, 80));
    // An added frame takes its index modulo the number of type names as its kind: with five names,
    // frame 5 gets 0, frame 6 gets 1 and frame 7 gets 2.
    EXPECT_EQ(set.Frame(5).Kind, 0);
    EXPECT_EQ(set.Frame(6).Kind, 1);
    EXPECT_EQ(set.Frame(7).Kind, 2);
    set.SetCount(3);
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.Frame(2).Span, MakeFrameSpan(3, 4));
    EXPECT_EQ(set.Frame(1).Span, MakeFrameSpan(11, 20));
}

TEST(TFrameSet, PainterKeepsTwoFrames) {
    TFrameSet set;
    set.SetCount(1);
    EXPECT_EQ(set.Count(), 1);
    // Attaching the painter raises a smaller set to two frames at once; it does not wait for the
    // next change of the count.
    set.SetPainterAttached(true);
    EXPECT_EQ(set.Count(), 2);
    set.SetCount(0);
    EXPECT_EQ(set.Count(), 2);
    // Replacing the whole list is held to the same minimum as setting the count.
    set.SetFrames({});
    EXPECT_EQ(set.Count(), 2);
    set.SetPainterAttached(false);
    set.SetCount(0);
    EXPECT_EQ(set.Count(), 0);
}

TEST(TFrameSet, EmptyFrameTypesAreRefused) {
    TFrameSet set = FiveWithTypes();
    EXPECT_FALSE(set.SetFrameTypes({}));
    EXPECT_EQ(set.FrameTypes().size(), 5u);
    EXPECT_STREQ(TFrameSet::kEmptyFrameTypesText, "FrameTypes.Count must be more then 0");
    EXPECT_TRUE(set.SetFrameTypes({"A"}));
    set.SetCount(7);
    // With a single name every index modulo 1 is 0, so frame 6 can only be of kind 0.
    EXPECT_EQ(set.Frame(6).Kind, 0);
}

TEST(TFrameSet, MaxTime) {
    TFrameSet set = FiveWithTypes();
    // Without blocks the axis is 100 ms long, whether the list is missing or empty.
    EXPECT_EQ(set.MaxTime(nullptr), 100.0);
    TBlockList blocks;
    EXPECT_EQ(set.MaxTime(&blocks), 100.0);
    blocks.push_back(BlockOf(100));
    blocks.push_back(BlockOf(200));
    set.Frame(3).Span = MakeFrameSpan(240, 250);
    // The longest block gives 200, but frame 3 ends at 250, past it, and a frame that passes the
    // blocks gets 3 ms of room: 250 + 3 = 253.
    EXPECT_EQ(set.MaxTime(&blocks), 253.0);
    blocks.clear();
    blocks.push_back(BlockOf(20));
    // 20, then frames ending at 30 and 50 each push it past themselves.
    set.Frame(3).Span = MakeFrameSpan(31, 40);
    // Frame 4 still has its default span of 41 to 50 and ends last, so the axis is 50 + 3.
    EXPECT_EQ(set.MaxTime(&blocks), 53.0);
    // A frame that ends exactly at the longest block's end does not pass it: the axis stays.
    blocks.clear();
    blocks.push_back(BlockOf(100));
    blocks.push_back(BlockOf(200));
    set.Frame(3).Span = MakeFrameSpan(150, 200);
    EXPECT_EQ(set.MaxTime(&blocks), 200.0);
    // On the editor's axis that frame's end is the last column.
    const TFramesEditorGeometry axis(set.MaxTime(&blocks), 400);
    // 200 x 400 / 200 = 400. With 3 ms of room added, the same end would fall on column 394.
    EXPECT_EQ(axis.TimeToX(200), 400);
    set.Frame(3).Span = MakeFrameSpan(150, 200.5);
    EXPECT_EQ(set.MaxTime(&blocks), 203.5);
}

TEST(TFrameSet, SaveThenLoadKeepsEverything) {
    TTempDir dir;
    TFrameSet set = FiveWithTypes();
    set.SetCount(7);
    // 0.1 has no exact binary form and is rounded to the shorter mantissa of a Real48, so the
    // loaded spans are compared within 1e-10 and not for equality.
    set.Frame(0).Span = MakeFrameSpan(0.1, 2.75);
    set.Frame(3).Enabled = false;
    set.Frame(4).Kind = 4;
    set.SaveFrames(dir / "t.frs");
    const std::string bytes = ReadFileBytes(dir / "t.frs");
    ASSERT_EQ(bytes.size(), 7u * 14u);
    EXPECT_EQ(bytes.substr(14 * 2, 14), Record(21, 30, 1, 0));
    EXPECT_EQ(bytes[14 * 3 + 12], 0);

    // The loading set needs the same type names, since a shorter list would pull kind 4 down. It
    // starts with five frames, so the count of seven can only come from the file.
    TFrameSet loaded = FiveWithTypes();
    loaded.LoadFrames(dir / "t.frs");
    ASSERT_EQ(loaded.Count(), 7);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(loaded.Frame(k).Enabled, set.Frame(k).Enabled) << k;
        EXPECT_EQ(loaded.Frame(k).Kind, set.Frame(k).Kind) << k;
        EXPECT_NEAR(loaded.Frame(k).Span.Start, set.Frame(k).Span.Start, 1e-10) << k;
        EXPECT_NEAR(loaded.Frame(k).Span.Finish, set.Frame(k).Span.Finish, 1e-10) << k;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "t.frs"));
    // The saved file is the only entry, so saving leaves no helper file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(TFrameSet, FramesFilesOfAnySize) {
    // The second record has a kind past the five names, and the third an enabled byte of 200,
    // which must read as true like any value but 0.
    const std::string three = Record(2, 3, 1, 1) + Record(4, 5, 0, 9) + Record(6, 7, 200, 4);
    const struct {
        const char* Name;
        std::string Bytes;
        // The count is the number of whole records, but at least two because of the painter: 30
        // bytes hold two records and two left-over bytes, which are ignored.
        int Count;
    } cases[] = {
        {"empty", "", 2},
        {"13 bytes", three.substr(0, 13), 2},
        {"one record", three.substr(0, 14), 2},
        {"30 bytes", three.substr(0, 28) + "xy", 2},
        {"three records", three, 3},
        {"three and a half", three + "1234567", 3},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileBytes(dir / "f.frs", c.Bytes);
        TFrameSet set = FiveWithTypes();
        // A span that no default has tells a frame kept from before the load from one newly made,
        // which would be 11 to 20.
        set.Frame(1).Span = MakeFrameSpan(90, 99);
        set.LoadFrames(dir / "f.frs");
        ASSERT_EQ(set.Count(), c.Count);
        const std::size_t records = c.Bytes.size() / 14;
        if (records >= 1) {
            EXPECT_EQ(set.Frame(0), (TFrame{MakeFrameSpan(2, 3), true, 1}));
        } else {
            EXPECT_EQ(set.Frame(0), (TFrame{MakeFrameSpan(1, 10), true, 0}));
        }
        if (records >= 2) {
            // Kind 9 beyond the five names becomes the last one.
            EXPECT_EQ(set.Frame(1), (TFrame{MakeFrameSpan(4, 5), false, 4}));
        } else {
            // A file with fewer than two records does not reset frame 1; it keeps what it had
            // before the load.
            EXPECT_EQ(set.Frame(1).Span, MakeFrameSpan(90, 99));
        }
        if (records >= 3) {
            EXPECT_EQ(set.Frame(2), (TFrame{MakeFrameSpan(6, 7), true, 4}));
        }
    }
}

TEST(TFrameSet, MissingAndUnreadableFrameFiles) {
    TTempDir dir;
    TFrameSet set = FiveWithTypes();
    // A file that does not exist is no error and leaves the set as it was, unlike a path that
    // exists but cannot be read as a file.
    set.LoadFrames(dir / "none.frs");
    EXPECT_EQ(set.Count(), 5);

    std::filesystem::create_directory(dir / "folder.frs");
    try {
        set.LoadFrames(dir / "folder.frs");
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("folder.frs"), std::string::npos) << e.what();
    }
    EXPECT_EQ(set.Count(), 5);
    // Saving does not create missing folders, and it does not replace a folder that has the file's
    // name.
    EXPECT_THROW(set.SaveFrames(dir / "missing" / "x.frs"), EInOutError);
    EXPECT_THROW(set.SaveFrames(dir / "folder.frs"), EInOutError);
}

// A disk that fills up while the file is written: the size limit stops writes even for root.
TEST(TFrameSet, FailedSaveLeavesTheOldFile) {
    TTempDir dir;
    WriteFileBytes(dir / "f.frs", "old");
    TFrameSet set = FiveWithTypes();
    set.SetCount(1000); // 14000 bytes, past the limit below
    bool thrown = false;
    {
        // The limit lives only in this inner block, so the checks after it run without it. 4096
        // bytes hold 292 whole records of the 1000, so the write fails partway and not at the
        // start.
        const TFileSizeLimit limit(4096);
        try {
            set.SaveFrames(dir / "f.frs");
        } catch (const EInOutError&) {
            thrown = true;
        }
    }
    EXPECT_TRUE(thrown);
    // The old contents survive only if the file's name is left alone until all the new bytes are
    // written.
    EXPECT_EQ(ReadFileBytes(dir / "f.frs"), "old");
    // The partly written output must be gone as well, not just kept apart from the old file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}
