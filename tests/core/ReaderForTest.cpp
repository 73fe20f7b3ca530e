// ReaderFor: the reader of a file is chosen by its first bytes, never by its name.
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/FileFormats.h"

#include "AbfFixture.h"
#include "core/base/Errors.h"
#include "core/datafiles/FileInfo.h"
#include "support/NwbFixture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

TEST(ReaderFor, ChoosesTheReaderByTheFilesSignature) {
    TTempDir dir;
    const auto bytesOf = [](const TOskanRecord& record) {
        std::uint8_t bytes[kRecordSize];
        EncodeOskanRecord(record, bytes);
        return std::string(reinterpret_cast<const char*>(bytes), kRecordSize);
    };
    const std::string oskanBytes = bytesOf(TOskanRecord{});
    // An Oskan record whose first samples spell "ABFx".
    TOskanRecord spelled;
    spelled.Samples[0] = 'A' | ('B' << 8);
    spelled.Samples[1] = 'F' | ('x' << 8);
    WriteNwbFixture(dir / "fixture.nwb", TNwbFixture{});
    const std::string nwbBytes = ReadFileBytes(dir / "fixture.nwb");
    struct Case {
        const char* name;
        std::string bytes;
        const char* format; // "": no known format
    };
    const std::vector<Case> cases{
        {"sweep.dat", ReadFileBytes(SampleFile("2018_12_09_pCLAMP11_0001.abf")), "ABF"},
        {"old.txt", ReadFileBytes(SampleFile("f1_saved.abf")), "ABF"},
        {"trace.dat", "ATF\t1.0\n0\t2\n\"Time (s)\"\t\"IN 0 (pA)\"\n0\t1\n", "ATF"},
        {"spaced.dt", "ATF 1.0\n0 2\n\"Time (s)\"\t\"IN 0 (pA)\"\n0\t1\n", "ATF"},
        {"bundle.abf", ReadFileBytes(SampleFile("test_singleFP.dat")), "HEKA"},
        {"recording.dat", nwbBytes, "NWB"},
        {"record.abf", oskanBytes, "Oskan"},
        {"spelled.abf", bytesOf(spelled), "Oskan"},
        // A cut Oskan file: its whole records, then part of one.
        {"cut.dat", oskanBytes + oskanBytes.substr(0, 600), "Oskan"},
        {"short.abf", "ABF", ""},
        {"atfx.atf", "ATFX1.0\n", ""},
        {"empty.abf", "", ""},
        {"text.dat", std::string(3000, 'x'), ""},
        // Empty texts: a record of the format, whose divisor of 0 its reader reports.
        {"zeros.dat", std::string(kRecordSize, '\0'), "Oskan"},
        {"part.dat", oskanBytes.substr(0, 600), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        WriteFileBytes(path, c.bytes);
        const TFileFormat* format = FormatOfFile(path);
        EXPECT_EQ(format != nullptr ? std::string(format->Name) : "", c.format);
        if (*c.format != '\0') {
            EXPECT_EQ(ReaderFor(path)->Summary(path).Format, c.format);
        }
    }
    // A file that cannot be opened: the reader reports it when used.
    const auto missing = dir / "missing.abf";
    EXPECT_EQ(FormatOfFile(missing), nullptr);
    EXPECT_THROW(ReaderFor(missing)->CountBlocks(missing), EInOutError);
}

// Oskan files carry no signature: their first record must read as one, its texts within their
// fields and free of control characters.
TEST(ReaderFor, AnOskanFileBeginsWithARecordAsTheRecorderWritesIt) {
    const auto head = [](const TOskanRecord& record) {
        std::vector<unsigned char> bytes(kRecordSize);
        EncodeOskanRecord(record, bytes.data());
        return bytes;
    };
    struct Case {
        const char* name;
        TOskanRecord record;
        bool oskan;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* name, bool oskan, auto change) {
        TOskanRecord r;
        change(r);
        cases.push_back({name, r, oskan});
    };
    add("defaults", true, [](TOskanRecord&) {});
    add("blank time, no comment", true, [](TOskanRecord& r) { r.TimeText = "        "; });
    add("longest comment", true, [](TOskanRecord& r) { r.Comment = std::string(20, 'c'); });
    add("Windows-1252 comment", true, [](TOskanRecord& r) { r.Comment = "\xe9l\xe8ve"; });
    add("negative divisor", true, [](TOskanRecord& r) { r.G = -1; });
    add("time length 9", false, [](TOskanRecord& r) { r.TimeLengthByte = 9; });
    add("comment length 21", false, [](TOskanRecord& r) {
        r.Comment = std::string(20, 'c');
        r.CommentLengthByte = 21;
    });
    add("escape in the time", false, [](TOskanRecord& r) {
        r.TimeText = "12:00\x1b"
                     "00";
    });
    add("NUL in the comment", false, [](TOskanRecord& r) { r.Comment = std::string("a\0b", 3); });
    add("divisor 0", true, [](TOskanRecord& r) { r.G = 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = head(c.record);
        EXPECT_EQ(IsOskanHead(bytes), c.oskan);
        EXPECT_FALSE(IsOskanHead(std::span(bytes).first(kRecordSize - 1)));
    }
}

// A file that no reader recognises is no recording at all: every operation says so, naming the
// file and the formats there are; it is not an empty box, and there is nothing to repair.
TEST(ReaderFor, AFileOfNoKnownFormatIsRefusedByEveryOperation) {
    TTempDir dir;
    for (const std::string& bytes :
         {std::string(), std::string("a text\n"), std::string(600, 'z')}) {
        const auto path = dir / "x.dat";
        WriteFileBytes(path, bytes);
        const auto reader = ReaderFor(path);
        const std::string expected = path.string() + ": " + NotARecordingText();
        EXPECT_EQ(NotARecordingText(),
                  "not a recording of a known format (" + FormatListText() + ")");
        EXPECT_EQ(FormatListText().rfind("Oskan, ABF, ATF", 0), 0u);
        TBlockList list;
        const std::vector<std::function<void()>> operations{
            [&] { reader->Summary(path); },
            [&] { reader->CountBlocks(path); },
            [&] { reader->Survey(path); },
            [&] { reader->ReadBlocks(path, list); },
            [&] { reader->ForEachBlock(path, [](std::int64_t, TBlock&) {}); },
        };
        for (std::size_t i = 0; i < operations.size(); ++i) {
            try {
                operations[i]();
                ADD_FAILURE() << i;
            } catch (const EDataFileError& e) {
                EXPECT_EQ(e.what(), expected) << i;
                EXPECT_EQ(e.Record, 0);
            }
        }
        const TFileInfo info = DescribeDataFile(path);
        EXPECT_EQ(info.Text, "Wrong format or file corrupted");
        EXPECT_EQ(info.Blocks, -1);
        EXPECT_EQ(info.Error, expected);
    }
}

TEST(ReaderFor, PassesTheReadOptionsOn) {
    TReadOptions options;
    options.SegmentMs = 0;
    const auto path = SampleFile("File_axon_1.abf");
    EXPECT_EQ(ReaderFor(path, options)->CountBlocks(path), 1);
    EXPECT_EQ(ReaderFor(path)->CountBlocks(path), 192);
}

// The formats' table: names, filters and signatures come from one row each, and every reader the
// chooser makes reports its row's name.
TEST(FileFormats, EachRowNamesItsFormatFiltersAndReader) {
    const auto& formats = FileFormats();
    ASSERT_FALSE(formats.empty());
    int withoutSignature = 0;
    for (const TFileFormat& format : formats) {
        SCOPED_TRACE(std::string(format.Name));
        ASSERT_FALSE(format.Filters.empty());
        ASSERT_NE(format.MakeReader, nullptr);
        EXPECT_NE(format.MakeReader({}), nullptr);
        if (!format.Claims) ++withoutSignature;
        for (const TFileFormat& other : formats) {
            if (&other != &format) {
                EXPECT_NE(other.Name, format.Name);
            }
        }
    }
    EXPECT_EQ(withoutSignature, 1);
    EXPECT_EQ(FormatOfHead({}), nullptr); // no signature and no Oskan record
    EXPECT_EQ(FormatNamesText(), "Oskan, ABF, ATF, HEKA or NWB");
    EXPECT_EQ(FormatHelpNamesText(), "Oskan, ABF 1 and 2, ATF, HEKA bundles, NWB 2");
    EXPECT_EQ(RecordingFilters(),
              "Recordings (*.dat *.dt *.abf *.atf *.nwb)|*.dat;*.dt;*.abf;*.atf;*.nwb|"
              "Oskan files (*.dat,*.dt)|*.dat;*.dt|Oskan dat files (*.dat)|*.dat|"
              "Oskan dt files (*.dt)|*.dt|ABF files (*.abf)|*.abf|ATF files (*.atf)|*.atf|"
              "HEKA bundles (*.dat)|*.dat|NWB files (*.nwb)|*.nwb");
}
