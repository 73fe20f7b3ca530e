// ReaderFor: the reader of a file is chosen by its first bytes, never by its name.
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/FileFormats.h"

#include "AbfFixture.h"
#include "core/base/Errors.h"
#include "support/NwbFixture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

TEST(ReaderFor, ChoosesTheReaderByTheFilesSignature) {
    TTempDir dir;
    std::uint8_t record[kRecordSize];
    TOskanRecord oskan;
    EncodeOskanRecord(oskan, record);
    const std::string oskanBytes(reinterpret_cast<const char*>(record), kRecordSize);
    // An Oskan record whose first samples spell "ABFx".
    TOskanRecord spelled;
    spelled.Samples[0] = 'A' | ('B' << 8);
    spelled.Samples[1] = 'F' | ('x' << 8);
    EncodeOskanRecord(spelled, record);
    const std::string spelledBytes(reinterpret_cast<const char*>(record), kRecordSize);
    WriteNwbFixture(dir / "fixture.nwb", TNwbFixture{});
    const std::string nwbBytes = ReadFileBytes(dir / "fixture.nwb");
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;
    };
    const std::vector<Case> cases{
        {"sweep.dat", ReadFileBytes(SampleFile("2018_12_09_pCLAMP11_0001.abf")), "ABF"},
        {"old.txt", ReadFileBytes(SampleFile("f1_saved.abf")), "ABF"},
        {"trace.dat", "ATF\t1.0\n0\t2\n\"Time (s)\"\t\"IN 0 (pA)\"\n0\t1\n", "ATF"},
        {"spaced.dt", "ATF 1.0\n0 2\n\"Time (s)\"\t\"IN 0 (pA)\"\n0\t1\n", "ATF"},
        {"bundle.abf", ReadFileBytes(SampleFile("test_singleFP.dat")), "HEKA"},
        {"recording.dat", nwbBytes, "NWB"},
        {"record.abf", oskanBytes, "Oskan"},
        {"spelled.abf", spelledBytes, "Oskan"},
        {"short.abf", "ABF", "Oskan"},
        {"atfx.atf", "ATFX1.0\n", "Oskan"},
        {"empty.abf", "", "Oskan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(ReaderFor(path)->Summary(path).Format, c.format);
        EXPECT_EQ(FormatOfFile(path).Name, c.format);
    }
    // A file that cannot be opened goes to the Oskan reader, which reports it when used.
    const auto missing = dir / "missing.abf";
    EXPECT_THROW(ReaderFor(missing)->CountBlocks(missing), EInOutError);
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
    EXPECT_EQ(FormatOfHead({}).Name, "Oskan");
    EXPECT_EQ(FormatNamesText(), "Oskan, ABF, ATF, HEKA or NWB");
    EXPECT_EQ(FormatHelpNamesText(), "Oskan, ABF 1 and 2, ATF, HEKA bundles, NWB 2");
    EXPECT_EQ(RecordingFilters(),
              "Recordings (*.dat *.dt *.abf *.atf *.nwb)|*.dat;*.dt;*.abf;*.atf;*.nwb|"
              "Oskan files (*.dat,*.dt)|*.dat;*.dt|Oskan dat files (*.dat)|*.dat|"
              "Oskan dt files (*.dt)|*.dt|ABF files (*.abf)|*.abf|ATF files (*.atf)|*.atf|"
              "HEKA bundles (*.dat)|*.dat|NWB files (*.nwb)|*.nwb");
}
