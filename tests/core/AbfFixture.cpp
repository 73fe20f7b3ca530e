// Test support: ABF files laid out block by block as the recorders do.
#include "AbfFixture.h"

#include "support/TestFiles.h"

#include <algorithm>

namespace {

// Builds complete ABF files in memory from a TAbfFixture. Each version's builder first works out
// the block at which every section starts, then allocates the file as zeros and writes the fields
// in place at fixed offsets. That order matters: Patch copies without growing the string, so a
// buffer needs its full size before it is patched. Sections start on 512-byte boundaries because
// the headers give their positions as block numbers. A field that is not written stays zero.
constexpr std::size_t kBlock = 512;

// Rounds up: 512 bytes take 1 block, 513 take 2 and 0 take none. An empty section therefore has no
// room of its own, and the next section gets the same start block.
std::size_t Blocks(std::size_t bytes) {
    return (bytes + kBlock - 1) / kBlock;
}

// Cuts a longer text and pads a shorter one with blanks. The field is exactly as long as the bytes
// it overwrites, so nothing behind it moves.
void PutText(std::string& bytes, std::size_t offset, const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    bytes.replace(offset, width, field);
}

// The tags at offset: a time, a text of 56 characters padded with blanks, a type (1: a comment).
void PutTags(std::string& bytes, std::size_t offset, const TAbfFixture& f) {
    // An entry has 64 bytes: the time at 0, the text at 4 to 59, the type at 60, and two last
    // bytes left zero. Without tags nothing is written, so offset may then be the end of the
    // buffer.
    for (std::size_t i = 0; i < f.Tags.size(); ++i) {
        Patch<std::int32_t>(bytes, offset + 64 * i, f.Tags[i].first);
        PutText(bytes, offset + 64 * i + 4, f.Tags[i].second, 56);
        Patch<std::int16_t>(bytes, offset + 64 * i + 60, 1);
    }
}

std::string DataBytes(const TAbfFixture& f) {
    std::string data;
    // Reals win when both vectors are filled. The format field, the sample size and SampleCount
    // all test Reals.empty() too, and must go on agreeing with this choice.
    if (!f.Reals.empty())
        data.assign(reinterpret_cast<const char*>(f.Reals.data()), f.Reals.size() * 4);
    else
        data.assign(reinterpret_cast<const char*>(f.Counts.data()), f.Counts.size() * 2);
    return data;
}

std::int64_t SampleCount(const TAbfFixture& f) {
    // Counts the samples of all channels together, without the ignored points that version 1 puts
    // before them.
    return static_cast<std::int64_t>(f.Reals.empty() ? f.Counts.size() : f.Reals.size());
}

std::int32_t PerEpisode(const TAbfFixture& f) {
    // A given length wins, and a file of 0 episodes returns here before the division. Otherwise a
    // remainder is dropped: 1000 samples in 3 episodes give 333.
    if (f.SamplesPerEpisode != 0 || f.Episodes == 0) return f.SamplesPerEpisode;
    return static_cast<std::int32_t>(SampleCount(f) / f.Episodes);
}

std::string Version2(const TAbfFixture& f) {
    const std::size_t channels = f.Channels.size();
    // Blocks: 0 header, 1 protocol, 2.. inputs, then strings, data, synch array.
    const std::size_t adcBlock = 2;
    // One channel needs 128 bytes, so the strings start at block 3; five need 640 bytes, two
    // blocks, and move them to block 4.
    const std::size_t stringsBlock = adcBlock + Blocks(channels * 128);
    std::string strings = "SSCH";
    strings.resize(44, '\0');
    // The strings follow a head of 44 bytes, each ended by a zero byte, and are numbered from 1.
    // The zero must be added as a character: the literal "\0" would add nothing and two strings
    // would run together.
    strings += std::string("recorder") + '\0' + "protocol" + '\0';
    for (const auto& c : f.Channels) strings += c.Name + '\0' + c.Unit + '\0';
    // The comment after the channels' names and units.
    const auto commentIndex = static_cast<std::int32_t>(3 + 2 * channels);
    // An empty comment is added too, but the protocol section then holds index 0 instead of
    // commentIndex.
    strings += f.Comment + '\0';
    const std::size_t dataBlock = stringsBlock + Blocks(strings.size());
    const std::string data = DataBytes(f);
    const std::size_t synchBlock = dataBlock + Blocks(data.size());
    const std::size_t tagBlock = synchBlock + Blocks(f.Synch.size() * 8);
    std::string bytes((tagBlock + Blocks(f.Tags.size() * 64)) * kBlock, '\0');

    bytes.replace(0, 4, "ABF2");
    // The lowest part comes first, so 2.6 is stored as 0, 0, 6, 2 with the major number at byte 7.
    bytes[4] = 0, bytes[5] = 0, bytes[6] = 6, bytes[7] = 2;
    Patch<std::uint32_t>(bytes, 8, 512);
    Patch<std::uint32_t>(bytes, AbfOffsets::kEpisodes2, static_cast<std::uint32_t>(f.Episodes));
    Patch<std::uint32_t>(bytes, 16, f.Date);
    Patch<std::uint32_t>(bytes, 20, f.TimeMs);
    Patch<std::int16_t>(bytes, AbfOffsets::kDataFormat2, f.Reals.empty() ? 0 : 1);
    // Writes one 16-byte entry of the section map: start block, bytes per entry, number of
    // entries. The string table goes in as a single entry as large as the whole table.
    const auto map = [&](std::size_t at, std::size_t block, std::uint32_t size,
                         std::uint64_t entries) {
        Patch<std::uint32_t>(bytes, at, static_cast<std::uint32_t>(block));
        Patch<std::uint32_t>(bytes, at + 4, size);
        Patch<std::uint64_t>(bytes, at + 8, entries);
    };
    map(AbfOffsets::kProtocolMap, 1, 512, 1);
    map(AbfOffsets::kAdcMap, adcBlock, 128, channels);
    map(220, stringsBlock, static_cast<std::uint32_t>(strings.size()), 1);
    map(AbfOffsets::kDataMap, dataBlock, f.Reals.empty() ? 2 : 4,
        static_cast<std::uint64_t>(SampleCount(f)));
    // Without entries the map stays zero. The block number worked out above would then be the
    // start of the next section or the end of the file.
    if (!f.Synch.empty()) map(AbfOffsets::kSynchMap, synchBlock, 8, f.Synch.size());
    if (!f.Tags.empty()) map(AbfOffsets::kTagMap, tagBlock, 64, f.Tags.size());

    const std::size_t p = AbfOffsets::kProtocol2;
    Patch<std::int16_t>(bytes, p + 0, static_cast<std::int16_t>(f.Mode));
    Patch<float>(bytes, p + 2, f.IntervalUs);
    Patch<float>(bytes, p + 14, f.SynchUnitUs);
    Patch<std::int32_t>(bytes, p + 22, PerEpisode(f));
    Patch<float>(bytes, p + 62, f.StartToStartS);
    Patch<float>(bytes, p + 110, f.AdcRange);
    Patch<std::int32_t>(bytes, p + 118, f.Resolution);
    Patch<std::int32_t>(bytes, p + 132, f.Comment.empty() ? 0 : commentIndex);
    for (std::size_t i = 0; i < channels; ++i) {
        const TAbfFixtureChannel& c = f.Channels[i];
        // The second channel's entry starts at 1024 + 128 = 1152. The step must equal the entry
        // size given in the input map.
        const std::size_t a = adcBlock * kBlock + i * 128;
        Patch<std::int16_t>(bytes, a + 0, static_cast<std::int16_t>(c.Physical));
        Patch<std::int16_t>(bytes, a + 2, c.Telegraph ? 1 : 0);
        Patch<float>(bytes, a + 6, c.TelegraphGain);
        Patch<float>(bytes, a + 28, c.ProgrammableGain);
        Patch<float>(bytes, a + 40, c.InstrumentScale);
        Patch<float>(bytes, a + 44, c.InstrumentOffset);
        Patch<float>(bytes, a + 48, c.SignalGain);
        Patch<float>(bytes, a + 52, c.SignalOffset);
        // Strings 1 and 2 are the program and the protocol.
        Patch<std::int32_t>(bytes, a + 74, static_cast<std::int32_t>(3 + 2 * i));
        Patch<std::int32_t>(bytes, a + 78, static_cast<std::int32_t>(4 + 2 * i));
    }
    bytes.replace(stringsBlock * kBlock, strings.size(), strings);
    bytes.replace(dataBlock * kBlock, data.size(), data);
    for (std::size_t i = 0; i < f.Synch.size(); ++i) {
        Patch<std::int32_t>(bytes, synchBlock * kBlock + 8 * i, f.Synch[i].first);
        Patch<std::int32_t>(bytes, synchBlock * kBlock + 8 * i + 4, f.Synch[i].second);
    }
    PutTags(bytes, tagBlock * kBlock, f);
    return bytes;
}

std::string Version1(const TAbfFixture& f) {
    const std::size_t channels = f.Channels.size();
    const std::size_t dataBlock = 12; // after the 6144-byte header
    // The points to ignore, then the data.
    const std::size_t sampleBytes = f.Reals.empty() ? 2 : 4;
    // The filler is as wide as the file's samples, so skipping PointsIgnored samples ends on the
    // first real one: 3 counts are 6 bytes, 3 reals are 12. PointsIgnored must not be negative,
    // since it is cast to an unsigned size.
    std::string data(static_cast<std::size_t>(f.PointsIgnored) * sampleBytes, '\0');
    for (std::size_t i = 0; i < static_cast<std::size_t>(f.PointsIgnored); ++i) {
        if (sampleBytes == 2)
            Patch<std::int16_t>(data, 2 * i, 9999);
        else
            Patch<float>(data, 4 * i, 9999.0F);
    }
    data += DataBytes(f);
    const std::size_t synchBlock = dataBlock + Blocks(data.size());
    const std::size_t tagBlock = synchBlock + Blocks(f.Synch.size() * 8);
    std::string bytes((tagBlock + Blocks(f.Tags.size() * 64)) * kBlock, '\0');

    bytes.replace(0, 4, "ABF ");
    Patch<float>(bytes, AbfOffsets::kVersion1, 1.83F);
    Patch<std::int16_t>(bytes, AbfOffsets::kMode1, static_cast<std::int16_t>(f.Mode));
    Patch<std::int32_t>(bytes, AbfOffsets::kAcqLength1, static_cast<std::int32_t>(SampleCount(f)));
    Patch<std::int32_t>(bytes, AbfOffsets::kEpisodes1, f.Episodes);
    Patch<std::int32_t>(bytes, 20, static_cast<std::int32_t>(f.Date));
    // The time is split into whole seconds and the milliseconds left over: 3723004 gives 3723 here
    // and 4 in the next field.
    Patch<std::int32_t>(bytes, 24, static_cast<std::int32_t>(f.TimeMs / 1000));
    Patch<std::int16_t>(bytes, 366, static_cast<std::int16_t>(f.TimeMs % 1000));
    Patch<std::int16_t>(bytes, 14, f.PointsIgnored);
    // This block is where the filler starts, not the first real sample, while the acquisition
    // length above leaves the filler out.
    Patch<std::int32_t>(bytes, AbfOffsets::kDataBlock1, static_cast<std::int32_t>(dataBlock));
    if (!f.Tags.empty()) {
        Patch<std::int32_t>(bytes, 44, static_cast<std::int32_t>(tagBlock));
        Patch<std::int32_t>(bytes, 48, static_cast<std::int32_t>(f.Tags.size()));
    }
    PutText(bytes, 5154, f.Comment, 128);
    if (!f.Synch.empty()) {
        Patch<std::int32_t>(bytes, AbfOffsets::kSynchBlock1, static_cast<std::int32_t>(synchBlock));
        Patch<std::int32_t>(bytes, AbfOffsets::kSynchEntries1,
                            static_cast<std::int32_t>(f.Synch.size()));
    }
    Patch<std::int16_t>(bytes, 100, f.Reals.empty() ? 0 : 1);
    Patch<std::int16_t>(bytes, AbfOffsets::kChannelCount1, static_cast<std::int16_t>(channels));
    // The header gives the interval between two samples of all channels.
    Patch<float>(bytes, 122, f.IntervalUs / static_cast<float>(channels));
    Patch<float>(bytes, 130, f.SynchUnitUs);
    Patch<std::int32_t>(bytes, 138, PerEpisode(f));
    Patch<float>(bytes, 178, f.StartToStartS);
    Patch<float>(bytes, 244, f.AdcRange);
    Patch<std::int32_t>(bytes, 252, f.Resolution);
    Patch<std::int32_t>(bytes, 2034, 6144);
    // All 16 inputs get defaults, used or not: blank names and units, and factors of 1. The
    // offsets keep the buffer's zero. Channels on inputs 0 and 3 give the sequence 0, 3, then -1
    // to the end.
    for (std::size_t i = 0; i < 16; ++i) {
        Patch<std::int16_t>(bytes, AbfOffsets::kSamplingSeq1 + 2 * i,
                            i < channels ? static_cast<std::int16_t>(f.Channels[i].Physical) : -1);
        PutText(bytes, 442 + 10 * i, "", 10);
        PutText(bytes, 602 + 8 * i, "", 8);
        for (const std::size_t at : {730, 922, 1050, 4576}) Patch<float>(bytes, at + 4 * i, 1.0F);
    }
    for (const TAbfFixtureChannel& c : f.Channels) {
        // These arrays are indexed by the input's number, not by the place in Channels: input 3
        // has its name at 442 + 30 = 472. Physical must lie in 0..15, and this loop must come
        // after the defaults, which would overwrite it.
        const auto p = static_cast<std::size_t>(c.Physical);
        PutText(bytes, 442 + 10 * p, c.Name, 10);
        PutText(bytes, 602 + 8 * p, c.Unit, 8);
        Patch<float>(bytes, 730 + 4 * p, c.ProgrammableGain);
        Patch<float>(bytes, 922 + 4 * p, c.InstrumentScale);
        Patch<float>(bytes, 986 + 4 * p, c.InstrumentOffset);
        Patch<float>(bytes, 1050 + 4 * p, c.SignalGain);
        Patch<float>(bytes, 1114 + 4 * p, c.SignalOffset);
        Patch<std::int16_t>(bytes, 4512 + 2 * p, c.Telegraph ? 1 : 0);
        Patch<float>(bytes, 4576 + 4 * p, c.TelegraphGain);
    }
    bytes.replace(dataBlock * kBlock, data.size(), data);
    for (std::size_t i = 0; i < f.Synch.size(); ++i) {
        Patch<std::int32_t>(bytes, synchBlock * kBlock + 8 * i, f.Synch[i].first);
        Patch<std::int32_t>(bytes, synchBlock * kBlock + 8 * i + 4, f.Synch[i].second);
    }
    PutTags(bytes, tagBlock * kBlock, f);
    return bytes;
}

} // namespace

std::string AbfFixtureBytes(const TAbfFixture& fixture) {
    // Every Version other than 1 gives a version 2 file.
    return fixture.Version == 1 ? Version1(fixture) : Version2(fixture);
}

void WriteAbfFixture(const std::filesystem::path& file, const TAbfFixture& fixture) {
    WriteFileBytes(file, AbfFixtureBytes(fixture));
}

std::filesystem::path SampleFile(const std::string& name) {
    // Goes from this source file up to the tests directory, so the samples are found from the path
    // the compiler was given, not from the working directory.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / name;
}
