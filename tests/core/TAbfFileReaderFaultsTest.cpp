// The ABF reader on damaged files: every operation names the file and what is wrong, reads
// nothing outside the file and allocates nothing a lying count asks for; arbitrary bytes give
// blocks or that error, never a crash.
#include "core/datafiles/abf/TAbfFileReader.h"

#include "AbfFixture.h"
#include "core/datafiles/ReaderFor.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

// Two channels, 2 sweeps of 4 frames.
TAbfFixture Sound(int version) {
    // The fixture already has its first channel, so one more makes two. The 16 counts are 2
    // channels * 2 sweeps * 4 frames, and the fault table's expected texts (16 samples, 8 per
    // sweep) depend on these sizes.
    TAbfFixture f;
    f.Version = version;
    TAbfFixtureChannel second;
    second.Name = "IN 1";
    second.Physical = 1;
    f.Channels.push_back(second);
    f.Episodes = 2;
    for (int i = 0; i < 16; ++i) f.Counts.push_back(static_cast<std::int16_t>(i));
    return f;
}

// Where the builder puts the data of Sound(): after the strings (version 2), after the 6144-byte
// header (version 1).
constexpr std::size_t kData2 = 4 * 512;
// Tests cut the file relative to these offsets, so they must follow the builder's layout. The 16
// samples of 2 bytes take 32 bytes; cutting at kData1 + 30 loses just the last one.
constexpr std::size_t kData1 = 12 * 512;

// One damaged file. A change goes through the builder, which lays out a file from the altered
// fixture; damage overwrites finished bytes, for claims that contradict the rest of the file. The
// reason is matched as a substring.
struct TFault {
    const char* name;
    int version;
    std::function<void(TAbfFixture&)> change; // before the bytes are made
    std::function<void(std::string&)> damage; // after
    const char* reason;                       // a part of the reason
};

// Goes through ReaderFor, so the damaged file must still be recognised by its first bytes. Summary
// sets the reference text, and the other operations must then repeat it word for word, which shows
// that they apply the same header checks.
void ExpectFault(const std::filesystem::path& path, const std::string& reason) {
    const auto reader = ReaderFor(path);
    // The fault as the first operation names it; every other operation names the same.
    std::string fault;
    try {
        reader->Summary(path);
        ADD_FAILURE() << "Summary did not throw";
        // ADD_FAILURE does not leave the function, and without a fault there is nothing to compare
        // the other operations with.
        return;
    } catch (const EDataFileError& e) {
        fault = e.Reason;
    }
    EXPECT_NE(fault.find(reason), std::string::npos) << fault;
    // Another exception type is not caught here and fails the whole test. Record 0 marks a fault
    // of the file as a whole, and the message is the path, a colon and the reason.
    const auto expectError = [&](const std::function<void()>& operation, const char* what) {
        try {
            operation();
            ADD_FAILURE() << what << " did not throw";
        } catch (const EDataFileError& e) {
            EXPECT_EQ(e.FileName, path) << what;
            EXPECT_EQ(e.Record, 0) << what;
            EXPECT_EQ(e.Reason, fault) << what;
            EXPECT_EQ(std::string(e.what()), path.string() + ": " + e.Reason) << what;
        }
    };
    TBlockList list;
    expectError([&] { reader->CountBlocks(path); }, "CountBlocks");
    expectError([&] { reader->Survey(path); }, "Survey");
    expectError([&] { reader->ReadBlocks(path, list); }, "ReadBlocks");
    // The callback is empty because only the error matters.
    expectError([&] { reader->ForEachBlock(path, [](std::int64_t, TBlock&) {}); }, "ForEachBlock");
}

} // namespace

TEST(TAbfFileReaderFaults, EachFaultOfTheHeaderIsNamed) {
    // Placeholders for rows that need just one of the two steps; an empty std::function would
    // throw when called.
    const auto none = [](TAbfFixture&) {};
    const auto keep = [](std::string&) {};
    using namespace AbfOffsets;
    // In version 2 a section's map entry holds its block number at +0, the bytes per item at +4
    // and the 64-bit item count at +8. Huge counts also test the arithmetic: 2^62 samples of 2
    // bytes are 2^63 bytes, past the signed 64-bit range, so a size check that multiplies
    // carelessly could accept them. Each row breaks one thing, so that its reason is the one
    // reported.
    const std::vector<TFault> faults{
        {"data cut short", 2, none, [](std::string& b) { b.resize(kData2 + 10); },
         "run past the end of the file"},
        {"no channel", 2, none, [](std::string& b) { Patch<std::uint64_t>(b, kAdcMap + 8, 0); },
         "lists no channel"},
        {"a lying channel count", 2, none,
         [](std::string& b) { Patch<std::uint64_t>(b, kAdcMap + 8, 1ULL << 47); },
         "larger than the file"},
        {"data outside the file", 2, none,
         [](std::string& b) { Patch<std::uint32_t>(b, kDataMap, 100000); },
         "run past the end of the file"},
        {"a lying sample count", 2, none,
         [](std::string& b) { Patch<std::uint64_t>(b, kDataMap + 8, 1ULL << 62); },
         "run past the end of the file"},
        {"samples of 3 bytes", 2, none,
         [](std::string& b) { Patch<std::uint32_t>(b, kDataMap + 4, 3); }, "samples of 3 bytes"},
        {"data over the header", 2, none,
         [](std::string& b) { Patch<std::uint32_t>(b, kDataMap, 0); }, "overlaps the header"},
        {"data over the protocol", 2, none,
         [](std::string& b) { Patch<std::uint32_t>(b, kDataMap, 1); },
         "overlaps the protocol section"},
        {"no protocol section", 2, none,
         [](std::string& b) { Patch<std::uint32_t>(b, kProtocolMap, 0); }, "no protocol section"},
        {"unknown version", 2, none, [](std::string& b) { b[kVersion2Major] = 3; },
         "unknown ABF version 3.6"},
        {"unknown mode", 2, none, [](std::string& b) { Patch<std::int16_t>(b, kMode2, 7); },
         "unknown acquisition mode 7"},
        {"unknown data format", 2, none,
         [](std::string& b) { Patch<std::int16_t>(b, kDataFormat2, 2); }, "unknown data format 2"},
        {"no sample interval", 2, none, [](std::string& b) { Patch<float>(b, kInterval2, 0); },
         "sample interval"},
        {"an instrument scale of 0", 2, none,
         [](std::string& b) { Patch<float>(b, kInstrumentScale2, 0); },
         "channel 1 (IN 0): its gains"},
        {"no resolution", 2, none, [](std::string& b) { Patch<std::int32_t>(b, kResolution2, 0); },
         "finite scaling factor"},
        {"more sweeps than data", 2, none,
         [](std::string& b) { Patch<std::uint32_t>(b, kEpisodes2, 3); },
         "counts 3 sweeps of 8 samples, the data section holds 16"},
        {"sweeps of odd samples", 2, none,
         [](std::string& b) { Patch<std::int32_t>(b, kPerEpisode2, 7); },
         "not a positive multiple of the 2 channels"},
        {"variable-length sweeps without synch", 2, [](TAbfFixture& f) { f.Mode = 1; }, keep,
         "without a synch array"},
        {"synch sweeps longer than the data", 2,
         [](TAbfFixture& f) {
             f.Mode = 1;
             // Each entry is a start and a length. The lengths add up to 8 + 10 = 18, two more
             // than the 16 samples stored.
             f.Synch = {{0, 8}, {10, 10}};
         },
         keep, "need more than the 16 samples"},
        {"synch sweeps shorter than the data", 2,
         [](TAbfFixture& f) {
             f.Mode = 1;
             // Here 8 + 6 = 14, which would leave two stored samples in no sweep.
             f.Synch = {{0, 8}, {10, 6}};
         },
         keep, "hold 14 samples, the data section 16"},
        {"a synch sweep of odd samples", 2,
         [](TAbfFixture& f) {
             f.Mode = 2;
             // The total of 7 + 9 = 16 fits the data, so only the length is wrong: 7 samples
             // cannot be shared evenly by two channels.
             f.Synch = {{0, 7}, {10, 9}};
         },
         keep, "sweep 1 a length of 7 samples"},
        {"a lying synch count", 2,
         [](TAbfFixture& f) {
             // The array itself is sound; only its count in the section map is raised afterwards,
             // to 2^40.
             f.Synch = {{0, 8}, {10, 8}};
         },
         [](std::string& b) { Patch<std::uint64_t>(b, kSynchMap + 8, 1ULL << 40); },
         "does not fit the file"},
        {"a header cut short", 2, none, [](std::string& b) { b.resize(300); },
         "shorter than the ABF header of 512 bytes"},
        // Intervals no digitizer leaves, also where 1 / interval is finite.
        {"an infinite sample interval", 2, none,
         [](std::string& b) { Patch<float>(b, kInterval2, HUGE_VALF); },
         "the sample interval of inf us lies outside 1 ns to 1 h"},
        {"a sample interval of 3e38 us", 2, none,
         [](std::string& b) { Patch<float>(b, kInterval2, 3e38F); }, "lies outside 1 ns to 1 h"},
        {"a sample interval of 1e-45 us", 2, none,
         [](std::string& b) { Patch<float>(b, kInterval2, 1e-45F); }, "lies outside 1 ns to 1 h"},
        {"a negative sample interval", 2, none,
         [](std::string& b) { Patch<float>(b, kInterval2, -100.0F); },
         "the sample interval of -100 us lies outside"},
        // The synch array of an episodic file gives the header's sweeps, or says why not.
        {"synch lengths unlike the header's", 2,
         [](TAbfFixture& f) {
             // Both lengths are even and add up to 16, so the data section raises no objection.
             // Only the comparison with the header's 8 samples per sweep finds the mismatch.
             f.Synch = {{0, 6}, {10, 10}};
         },
         keep,
         "the synch array gives sweep 1 a length of 6 samples, the header 8 samples per sweep"},
        {"a synch count unlike the header's", 2,
         [](TAbfFixture& f) {
             // The array and the data agree on two sweeps of 8; the header's sweep count is then
             // patched to 3, so the two sources contradict each other.
             f.Synch = {{0, 8}, {10, 8}};
             f.SamplesPerEpisode = 8;
         },
         [](std::string& b) { Patch<std::uint32_t>(b, kEpisodes2, 3); },
         "the synch array lists 2 sweeps, the header counts 3 sweeps"},
        {"a synch entry of 4 bytes", 2,
         [](TAbfFixture& f) {
             // The entries are right, but their size in the section map is patched to 4 bytes.
             f.Synch = {{0, 8}, {10, 8}};
         },
         [](std::string& b) { Patch<std::uint32_t>(b, kSynchMap + 4, 4); },
         "the synch array of 2 entries does not fit the file"},
        {"one frame more than whole sweeps", 2,
         [](TAbfFixture& f) {
             // The header keeps 2 sweeps of 8 samples, 16 in all, while the extra frame of two
             // channels brings the data to 18. The remainder must be reported, not dropped.
             f.SamplesPerEpisode = 8;
             f.Counts.insert(f.Counts.end(), {16, 17});
         },
         keep, "the header counts 2 sweeps of 8 samples, the data section holds 18 samples"},
        {"a strings section larger than any recording's", 2, none,
         [](std::string& b) { Patch<std::uint32_t>(b, kStringsMap + 4, 3u << 20); },
         "the strings section of 3145728 bytes is larger than the 1 MiB any recording holds"},
        {"more tags than any recording's", 2,
         [](TAbfFixture& f) {
             // One real tag makes the builder write a tag section, whose count can then be
             // patched.
             f.Tags = {{0, "a"}};
         },
         [](std::string& b) {
             // One more than the limit of 65536.
             Patch<std::uint64_t>(b, kTagMap + 8, 65537);
             // The file grows by 64 bytes for each claimed tag, so the section fits and only the
             // limit on the count can refuse it.
             b.resize(b.size() + 65537 * 64);
         },
         "the tag section lists 65537 tags, more than the 65536 tags a recording may hold"},
        {"a lying tag count", 2,
         [](TAbfFixture& f) {
             // Unlike the row before, the file is not enlarged, so the count of 2^40 =
             // 1099511627776 fails against the file's size.
             f.Tags = {{0, "a"}};
         },
         [](std::string& b) { Patch<std::uint64_t>(b, kTagMap + 8, 1ULL << 40); },
         "the tag section of 1099511627776 tags does not fit the file"},

        {"data cut short", 1, none, [](std::string& b) { b.resize(kData1 + 30); },
         "run past the end of the file"},
        {"no channel", 1, none, [](std::string& b) { Patch<std::int16_t>(b, kChannelCount1, 0); },
         "0 channels, not 1 to 16"},
        {"17 channels", 1, none, [](std::string& b) { Patch<std::int16_t>(b, kChannelCount1, 17); },
         "17 channels"},
        {"unknown version", 1, none, [](std::string& b) { Patch<float>(b, kVersion1, 2.5F); },
         "unknown ABF version 2.5"},
        {"unknown mode", 1, none, [](std::string& b) { Patch<std::int16_t>(b, kMode1, 0); },
         "unknown acquisition mode 0"},
        {"an input outside 0 to 15", 1, none,
         [](std::string& b) { Patch<std::int16_t>(b, kSamplingSeq1 + 2, 16); },
         "channel 2 names the physical input 16"},
        {"data over the header", 1, none,
         [](std::string& b) { Patch<std::int32_t>(b, kDataBlock1, 3); }, "overlaps the header"},
        {"data outside the file", 1, none,
         [](std::string& b) { Patch<std::int32_t>(b, kDataBlock1, 1 << 30); },
         "run past the end of the file"},
        {"a lying sample count", 1, none,
         [](std::string& b) { Patch<std::int32_t>(b, kAcqLength1, 1 << 30); },
         "run past the end of the file"},
        {"fewer sweeps than data", 1, none,
         [](std::string& b) { Patch<std::int32_t>(b, kEpisodes1, 1); },
         "counts 1 sweep of 8 samples"},
        {"a lying synch count", 1,
         [](TAbfFixture& f) {
             // The patched count is the largest 32-bit signed value; at 8 bytes an entry the size
             // no longer fits 32 bits and needs wider arithmetic.
             f.Synch = {{0, 8}, {10, 8}};
         },
         [](std::string& b) { Patch<std::int32_t>(b, kSynchEntries1, 0x7FFFFFFF); },
         "larger than the file"},
        {"synch over the data", 1,
         [](TAbfFixture& f) {
             // Block 12 starts at 12 * 512 = 6144, where the data begins. Two entries of 8 bytes
             // end at 6160, the range the message gives.
             f.Synch = {{0, 8}, {10, 8}};
         },
         [](std::string& b) { Patch<std::int32_t>(b, kSynchBlock1, 12); },
         "the synch array (bytes 6144 to 6160) overlaps the data section"},
        {"a header cut short", 1, none, [](std::string& b) { b.resize(2000); },
         "shorter than the ABF header of 2048 bytes"},
        {"an infinite sample interval", 1, none,
         [](std::string& b) { Patch<float>(b, kSampleInterval1, HUGE_VALF); },
         "the sample interval of inf us lies outside 1 ns to 1 h"},
        {"synch lengths unlike the header's", 1,
         [](TAbfFixture& f) {
             // The header is patched to 4 samples per sweep, a valid multiple of two channels, so
             // the disagreement with the array's 8 is what is reported.
             f.Synch = {{0, 8}, {10, 8}};
         },
         [](std::string& b) { Patch<std::int32_t>(b, kPerEpisode1, 4); },
         "the synch array gives sweep 1 a length of 8 samples, the header 4 samples per sweep"},
        {"a lying tag count", 1,
         [](TAbfFixture& f) {
             // As in version 2, a real tag comes first and its count is patched, here to 2^30 =
             // 1073741824.
             f.Tags = {{0, "a"}};
         },
         [](std::string& b) { Patch<std::int32_t>(b, kTagEntries1, 1 << 30); },
         "the tag section of 1073741824 tags is larger than the file"},
    };
    TTempDir dir;
    for (const TFault& f : faults) {
        // The version is part of the trace because several names occur once for each version.
        SCOPED_TRACE(std::string(f.name) + ", version " + std::to_string(f.version));
        // Each row starts from a new sound fixture, so one row's change cannot reach the next.
        TAbfFixture fixture = Sound(f.version);
        // The order matters: the change must precede the building of the bytes, and the damage
        // needs the finished bytes because it writes at fixed offsets.
        f.change(fixture);
        std::string bytes = AbfFixtureBytes(fixture);
        f.damage(bytes);
        // The .dat name shows that the ABF reader is found by content. The same file is written
        // again for each row.
        const auto path = dir / "damaged.dat";
        WriteFileBytes(path, bytes);
        ExpectFault(path, f.reason);
    }
}

TEST(TAbfFileReaderFaults, AnUnreadableRealIsNamedWhenTheSamplesAreRead) {
    TTempDir dir;
    TAbfFixture f = Sound(2);
    // The samples are given as floats instead of integer counts, because an integer sample cannot
    // be NaN.
    f.Counts.clear();
    f.Reals.assign(16, 1.0F);
    // Samples of the two channels alternate, so index 9 = 4 * 2 + 1 is the fifth sample of the
    // second channel, and the expected reason counts both from 1.
    f.Reals[9] = std::numeric_limits<float>::quiet_NaN();
    WriteAbfFixture(dir / "nan.abf", f);
    // The reader is used directly. The count expected below is 4, one block for each of 2 channels
    // in each of 2 sweeps.
    TAbfFileReader reader;
    // Counting does not read the samples.
    EXPECT_EQ(reader.CountBlocks(dir / "nan.abf"), 4);
    TBlockList list;
    try {
        reader.ReadBlocks(dir / "nan.abf", list);
        FAIL() << "no exception";
    } catch (const EDataFileError& e) {
        EXPECT_EQ(e.Reason, "sample 5 of channel 2 (IN 1) is not a finite number");
    }
    // Summary must refuse the file as well, although counting its blocks succeeds.
    EXPECT_THROW(reader.Summary(dir / "nan.abf"), EDataFileError);
}

TEST(TAbfFileReaderFaults, ArbitraryBytesGiveBlocksOrANamedError) {
    // Random damage to small files of both versions and of every mode; under the sanitizers this
    // also shows that nothing is read outside the buffers.
    std::vector<std::string> bases;
    // Two versions in three modes give six small files; the sample recording added below makes
    // seven.
    for (const int version : {1, 2})
        for (const int mode : {1, 3, 5}) {
            TAbfFixture f = Sound(version);
            f.Mode = mode;
            // Mode 1 is refused without a synch array, so without this its files would fail before
            // any damage. The lengths 8 + 8 cover all 16 samples.
            if (mode == 1) f.Synch = {{0, 8}, {10, 8}};
            bases.push_back(AbfFixtureBytes(f));
        }
    bases.push_back(ReadFileBytes(SampleFile("2018_12_09_pCLAMP11_0001.abf")));
    TTempDir dir;
    const auto path = dir / "random.abf";
    // The fixed seed gives the same damage in each run, so a round number from a failure can be
    // reproduced.
    std::mt19937 random(20240601);
    int read = 0;
    for (int round = 0; round < 600; ++round) {
        // The bases take turns, so 600 rounds give each of the seven at least 85. The copy keeps
        // the base intact for later rounds.
        std::string bytes = bases[static_cast<std::size_t>(round) % bases.size()];
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < changes; ++k) {
            // Mostly the header and the section map, where the counts and offsets stand.
            const std::size_t limit =
                random() % 4 ? std::min<std::size_t>(bytes.size(), 1400) : bytes.size();
            // About three changes in four fall within the first 1400 bytes, the others anywhere. A
            // position may be hit twice, and the new byte may equal the old one.
            bytes[random() % limit] = static_cast<char>(random());
        }
        // About one round in six is also cut, to any length from 0 to one byte less than the
        // whole. This comes after the changes, because an empty string would make the remainder
        // above a division by zero.
        if (random() % 6 == 0) bytes.resize(random() % bytes.size());
        WriteFileBytes(path, bytes);
        SCOPED_TRACE("round " + std::to_string(round));
        try {
            // Damage to the first bytes can leave a file of no known format; the reader returned
            // then throws the same EDataFileError, so such rounds need no special case.
            const auto reader = ReaderFor(path);
            reader->Survey(path);
            TBlockList list;
            reader->ReadBlocks(path, list);
            reader->Summary(path);
            // Reached only when all three operations succeed on the same file.
            ++read;
        } catch (const EDataFileError&) {
        } catch (const std::exception& e) {
            // Other exceptions fail the test, such as std::bad_alloc or std::length_error from an
            // allocation sized by a false count. The loop goes on, so one run reports all such
            // rounds.
            ADD_FAILURE() << "unexpected " << e.what();
        }
    }
    // Damage that misses what the reader looks at leaves a readable file.
    EXPECT_GT(read, 0);
}
