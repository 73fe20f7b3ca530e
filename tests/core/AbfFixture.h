// Test support: small ABF files (versions 1 and 2) built from given counts or reals, byte patches
// for damaged headers, and the paths of the sample recordings in tests/data.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct TAbfFixtureChannel {
    std::string Name = "IN 0";
    std::string Unit = "pA";
    int Physical = 0; // the input's number
    float InstrumentScale = 1.0F;
    float InstrumentOffset = 0.0F;
    float SignalGain = 1.0F;
    float SignalOffset = 0.0F;
    float ProgrammableGain = 1.0F;
    bool Telegraph = false;
    float TelegraphGain = 1.0F;
};

struct TAbfFixture {
    int Version = 2; // 1 (a header of 6144 bytes, version 1.83) or 2 (version 2.6)
    int Mode = 5;    // 1 variable-length events .. 5 episodic
    std::vector<TAbfFixtureChannel> Channels{TAbfFixtureChannel{}};
    float IntervalUs = 100.0F; // between two samples of one channel
    std::int32_t Episodes = 1;
    std::int32_t SamplesPerEpisode = 0; // all channels; 0: all samples / Episodes
    std::vector<std::int16_t> Counts;   // multiplexed samples of a file of counts
    std::vector<float> Reals;           // or of a file of reals, when not empty
    std::vector<std::pair<std::int32_t, std::int32_t>> Synch; // start, length (all channels)
    float SynchUnitUs = 0.0F;
    float StartToStartS = 0.0F;
    std::uint32_t Date = 20200102;  // YYYYMMDD
    std::uint32_t TimeMs = 3723004; // 01:02:03.004
    float AdcRange = 10.0F;
    std::int32_t Resolution = 32768;
    std::string Comment; // the file's comment
    // Tags: a time in synch units (or samples of all channels without a unit) and a text.
    std::vector<std::pair<std::int32_t, std::string>> Tags;
    // Version 1: samples before the data that the header says to ignore (their value 9999).
    std::int16_t PointsIgnored = 0;
};

// Offsets of fields that tests damage.
namespace AbfOffsets {
// Version 2: the file header, its section map (block, bytes, entries at +0, +4, +8), and the
// sections where the builder puts them.
constexpr std::size_t kVersion2Major = 7;
constexpr std::size_t kEpisodes2 = 12;
constexpr std::size_t kDataFormat2 = 30;
constexpr std::size_t kProtocolMap = 76;
constexpr std::size_t kAdcMap = 92;
constexpr std::size_t kStringsMap = 220;
constexpr std::size_t kDataMap = 236;
constexpr std::size_t kTagMap = 252;
constexpr std::size_t kSynchMap = 316;
constexpr std::size_t kProtocol2 = 512; // the protocol section
constexpr std::size_t kMode2 = kProtocol2 + 0;
constexpr std::size_t kInterval2 = kProtocol2 + 2;
constexpr std::size_t kPerEpisode2 = kProtocol2 + 22;
constexpr std::size_t kResolution2 = kProtocol2 + 118;
constexpr std::size_t kAdc2 = 1024; // the first input entry
constexpr std::size_t kInstrumentScale2 = kAdc2 + 40;
constexpr std::size_t kNameIndex2 = kAdc2 + 74;
constexpr std::size_t kUnitIndex2 = kAdc2 + 78;
// Version 1.
constexpr std::size_t kVersion1 = 4;
constexpr std::size_t kMode1 = 8;
constexpr std::size_t kAcqLength1 = 10;
constexpr std::size_t kEpisodes1 = 16;
constexpr std::size_t kDataBlock1 = 40;
constexpr std::size_t kSynchBlock1 = 92;
constexpr std::size_t kSynchEntries1 = 96;
constexpr std::size_t kChannelCount1 = 120;
constexpr std::size_t kSamplingSeq1 = 410;
constexpr std::size_t kSampleInterval1 = 122;
constexpr std::size_t kPerEpisode1 = 138;
constexpr std::size_t kTagEntries1 = 48;
constexpr std::size_t kHeaderSize1 = 2034;
constexpr std::size_t kAutosampleEnable1 = 262;
constexpr std::size_t kAutosampleAdc1 = 264;
constexpr std::size_t kAutosampleGain1 = 268;
} // namespace AbfOffsets

// The bytes of the file the fixture describes.
std::string AbfFixtureBytes(const TAbfFixture& fixture);
void WriteAbfFixture(const std::filesystem::path& file, const TAbfFixture& fixture);

// Overwrites sizeof(T) bytes of bytes at offset with value, little-endian.
template <typename T> void Patch(std::string& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A sample recording of tests/data.
std::filesystem::path SampleFile(const std::string& name);
