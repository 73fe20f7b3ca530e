// The version 1 header of ABF files: fixed offsets in a header of 2048 bytes, or 6144 bytes with
// the extended fields (telegraphs, longer comments) of later versions.
#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/SampleInterval.h"
#include "core/datafiles/TByteView.h"
#include "core/datafiles/abf/TAbfLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Turns a fixed-offset header into a TAbfLayout and throws EDataFileError at the first value that
// cannot be used. The header is read once into memory and decoded through a bounds-named view;
// format and channel count come first, because the interval, the data position and the scaling are
// worked out from them. The positions and sizes of the data, synch array and tags are then checked
// against the file. Only after that are the sweeps laid out and the tags read, both of which go
// back to the file.
constexpr std::int64_t kBlockBytes = 512;
constexpr std::int64_t kShortHeader = 2048;
constexpr std::int64_t kLongHeader = 6144;
constexpr int kMaxChannels = 16;

// Byte offsets of the fields read.
constexpr std::size_t kVersion = 4;            // float
constexpr std::size_t kMode = 8;               // short
constexpr std::size_t kAcqLength = 10;         // long: samples of all channels
constexpr std::size_t kPointsIgnored = 14;     // short
constexpr std::size_t kEpisodes = 16;          // long
constexpr std::size_t kStartDate = 20;         // long: YYMMDD or YYYYMMDD
constexpr std::size_t kStartTime = 24;         // long: seconds since midnight
constexpr std::size_t kMsBinFormat = 38;       // short
constexpr std::size_t kDataBlock = 40;         // long: in 512-byte blocks
constexpr std::size_t kTagBlock = 44;          // long
constexpr std::size_t kTagEntries = 48;        // long, of 64 bytes each
constexpr std::size_t kSynchBlock = 92;        // long
constexpr std::size_t kSynchEntries = 96;      // long
constexpr std::size_t kDataFormat = 100;       // short: 0 16-bit counts, 1 floats
constexpr std::size_t kChannelCount = 120;     // short
constexpr std::size_t kSampleInterval = 122;   // float, us between two samples of all channels
constexpr std::size_t kSynchUnit = 130;        // float, us
constexpr std::size_t kPerEpisode = 138;       // long: samples of all channels
constexpr std::size_t kStartToStart = 178;     // float, s
constexpr std::size_t kAdcRange = 244;         // float, V
constexpr std::size_t kAdcResolution = 252;    // long, counts
constexpr std::size_t kAutosampleEnable = 262; // short
constexpr std::size_t kAutosampleAdc = 264;    // short
constexpr std::size_t kAutosampleGain = 268;   // float
constexpr std::size_t kOldComment = 310;       // 56 chars, in headers without the extended fields
constexpr std::size_t kStartMs = 366;          // short
constexpr std::size_t kSamplingSeq = 410;      // 16 shorts: physical channels in scan order
constexpr std::size_t kChannelNames = 442;     // 16 x 10 chars, by physical channel
constexpr std::size_t kChannelUnits = 602;     // 16 x 8 chars
constexpr std::size_t kProgrammableGain = 730; // 16 floats
constexpr std::size_t kInstrumentScale = 922;  // 16 floats, V per user unit
constexpr std::size_t kInstrumentOffset = 986; // 16 floats, user units
constexpr std::size_t kSignalGain = 1050;      // 16 floats
constexpr std::size_t kSignalOffset = 1114;    // 16 floats, user units
constexpr std::size_t kHeaderSize = 2034;      // long
constexpr std::size_t kTelegraphEnable = 4512; // 16 shorts (extended header)
constexpr std::size_t kTelegraphGain = 4576;   // 16 floats (extended header)
constexpr std::size_t kComment = 5154;         // 128 chars (extended header)
constexpr std::int64_t kTagBytes = 64;

// "1.83", "1.3": the version float has two decimals at most.
std::string VersionText(double version) {
    char text[16];
    // Two decimals drop the error of the stored float: 1.83 comes back as about 1.83000004. The
    // loop below then takes off a trailing zero but keeps three characters, so 1.30 gives "1.3"
    // and 1.00 gives "1.0".
    std::snprintf(text, sizeof text, "%.2f", version);
    std::string s = text;
    while (s.size() > 3 && s.back() == '0') s.pop_back();
    return s;
}

double StartOf(const TByteView& h) {
    const std::int32_t date = h.I32(kStartDate);
    // With six digits, 990312 gives year 99 and so 1999, while 50312 gives year 5 and so 2005. An
    // eight-digit 20050312 is above the limit below and gives 2005 as it stands.
    int year = date / 10000;
    // Old files write two digits of the year.
    if (date < 1000000) year += year >= 80 ? 1900 : 2000;
    const std::int32_t seconds = h.I32(kStartTime);
    const int ms = h.I16(kStartMs);
    // A time outside the day makes the whole start unknown, as NaN. Milliseconds outside 0 to 999
    // merely count as 0.
    if (seconds < 0 || seconds >= 86400) return std::numeric_limits<double>::quiet_NaN();
    return RecordingDateTime(year, date / 100 % 100, date % 100,
                             seconds * 1000.0 + (ms >= 0 && ms < 1000 ? ms : 0));
}

} // namespace

TAbfLayout ReadAbf1Layout(TReadOnlyFile& file, const std::filesystem::path& fileName) {
    const std::int64_t fileSize = file.Size();
    if (fileSize < kShortHeader)
        throw EDataFileError(fileName, "the file is " + std::to_string(fileSize) +
                                           " bytes, shorter than the ABF header of " +
                                           std::to_string(kShortHeader) + " bytes");
    // A file between 2048 and 6144 bytes is read whole, so the buffer's size later tells whether
    // the extended fields can be there at all.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(fileSize, kLongHeader)));
    file.Seek(0);
    if (file.ReadFully(bytes.data(), bytes.size()) < bytes.size())
        throw EDataFileError(fileName, "the file ended inside the header");
    const TByteView h(fileName, "the header", bytes);

    TAbfLayout layout;
    const double version = h.F32(kVersion);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(version >= 1.0 && version < 2.0))
        throw EDataFileError(fileName, "unknown ABF version " + std::to_string(version));
    layout.Version = VersionText(version);
    if (h.I16(kMsBinFormat) != 0)
        throw EDataFileError(fileName, "the header stores reals in Microsoft binary format, "
                                       "which this reader does not read");
    const int mode = h.I16(kMode);
    if (mode < 1 || mode > 5)
        throw EDataFileError(fileName, "unknown acquisition mode " + std::to_string(mode));
    // The range check above has to come first: the cast itself would accept a number that is no
    // mode.
    layout.Mode = static_cast<EAbfMode>(mode);
    const int format = h.I16(kDataFormat);
    if (format != 0 && format != 1)
        throw EDataFileError(fileName, "unknown data format " + std::to_string(format));
    layout.FloatSamples = format == 1;
    const int channels = h.I16(kChannelCount);
    if (channels < 1 || channels > kMaxChannels)
        throw EDataFileError(fileName, "the header gives " + std::to_string(channels) +
                                           " channels, not 1 to 16");
    // The header gives the interval between two samples of all channels.
    const double aggregateUs = h.F32(kSampleInterval);
    // One scan takes a sample of every channel, so a channel's own interval is the stored one
    // times the channels: 25 us with 4 channels gives 100 us, or 0.1 ms.
    layout.IntervalMs = aggregateUs * channels / 1000.0;
    if (!IsSampleInterval(layout.IntervalMs))
        throw EDataFileError(fileName, SampleIntervalFault(aggregateUs, "us"));

    // The extended fields stand only in a header of 6144 bytes, which the data then follow.
    const std::int64_t dataBlock = h.I32(kDataBlock);
    // Ignored points lie between the block boundary and the first sample, and a negative count is
    // taken as 0. Block 12 with 10 ignored 16-bit samples starts the data at 6144 + 20 = 6164.
    // FloatSamples must be set before this, since it decides the size of a sample.
    const std::int64_t dataStart =
        dataBlock * kBlockBytes +
        std::max<std::int64_t>(0, h.I16(kPointsIgnored)) * layout.BytesPerSample();
    // All three conditions are needed. The size field or the version claims a long header, the
    // buffer must hold it, and the data must not begin before byte 6144; otherwise samples would
    // be taken for telegraph gains and comment text.
    const bool extended = (h.I32(kHeaderSize) >= kLongHeader || version >= 1.6) &&
                          h.Size() >= static_cast<std::size_t>(kLongHeader) &&
                          dataStart >= kLongHeader;

    const double range = h.F32(kAdcRange);
    const std::int32_t resolution = h.I32(kAdcResolution);
    // Counts run to both sides of zero, so the range is twice the resolution: 2048 gives 4096.
    // Reals have no such range, and a resolution outside 1 to 32768 leaves the layout's default.
    if (!layout.FloatSamples && resolution > 0 && resolution <= 32768)
        layout.RangeCounts = 2 * resolution;
    for (int i = 0; i < channels; ++i) {
        // Channels are numbered in scan order, but names, units and gains are stored by physical
        // input. If the first entry is 3, channel 1 takes its name from byte 442 + 30 and its
        // gains from the fourth float of each array. The check below keeps p inside those arrays
        // of 16.
        const int p = h.I16(kSamplingSeq + 2 * i);
        if (p < 0 || p >= kMaxChannels)
            throw EDataFileError(fileName, "channel " + std::to_string(i + 1) +
                                               " names the physical input " + std::to_string(p) +
                                               ", not 0 to 15");
        TAbfChannelLayout c;
        c.Name = TextFromFile(h.Raw(kChannelNames + 10 * p, 10));
        // A nameless channel is called after its physical input, not after its place in the scan.
        if (c.Name.empty()) c.Name = "IN " + std::to_string(p);
        c.Unit = TextFromFile(h.Raw(kChannelUnits + 8 * p, 8));
        // Reals are already in physical units, so a float file needs no gains and is not refused
        // for bad ones.
        if (!layout.FloatSamples) {
            // The instrument scale is in volts per user unit, and each amplifier gain multiplies
            // the volts that reach the converter. The product is therefore volts at the converter
            // per user unit, and the telegraphed gain below is one more factor.
            double gain = h.F32(kInstrumentScale + 4 * p) * h.F32(kSignalGain + 4 * p) *
                          h.F32(kProgrammableGain + 4 * p);
            if (extended) {
                if (h.I16(kTelegraphEnable + 2 * p) != 0) gain *= h.F32(kTelegraphGain + 4 * p);
            } else if (h.I16(kAutosampleEnable) != 0 && h.I16(kAutosampleAdc) == p) {
                // Older headers telegraph the gain of one input only.
                gain *= h.F32(kAutosampleGain);
            }
            // Volts per count divided by volts per unit: a range of 10 V, a resolution of 32768
            // and a gain of 0.01 give about 0.0305 units per count. These are floating-point
            // divisions, so a zero resolution or gain yields an infinity or NaN here instead of
            // stopping the program.
            c.UnitsPerCount = range / resolution / gain;
            c.Offset = h.F32(kInstrumentOffset + 4 * p) - h.F32(kSignalOffset + 4 * p);
            // Catches what the divisions above let through. A factor of 0, as from a zero range,
            // is refused too, since it would turn every count into the same value.
            if (resolution <= 0 || !std::isfinite(c.UnitsPerCount) || c.UnitsPerCount == 0 ||
                !std::isfinite(c.Offset))
                throw EDataFileError(fileName, "channel " + std::to_string(i + 1) + " (" + c.Name +
                                                   "): its gains, range and resolution give no "
                                                   "finite scaling factor");
        }
        layout.Channels.push_back(std::move(c));
    }
    layout.Start = StartOf(h);
    layout.Comment =
        extended ? TextFromFile(h.Raw(kComment, 128)) : TextFromFile(h.Raw(kOldComment, 56));

    // Sections: the data, the synch array and the tags, inside the file and past the header.
    const std::int64_t headerSize = extended ? kLongHeader : kShortHeader;
    // Counts the samples of all channels together, as does the length per episode further down.
    const std::int64_t samples = h.I32(kAcqLength);
    if (dataBlock < 0 || samples < 0)
        throw EDataFileError(fileName, "the header gives a negative data position or length");
    // The first test keeps the difference from going negative for the second. In a file of 10000
    // bytes with 16-bit data from byte 6144, at most 3856 / 2 = 1928 samples fit.
    if (dataStart > fileSize || samples > (fileSize - dataStart) / layout.BytesPerSample())
        throw EDataFileError(fileName, "the data (" + std::to_string(samples) +
                                           " samples from byte " + std::to_string(dataStart) +
                                           ") run past the end of the file (" +
                                           std::to_string(fileSize) + " bytes)");
    const std::int64_t synchBlock = h.I32(kSynchBlock);
    const std::int64_t synchEntries = std::max<std::int32_t>(0, h.I32(kSynchEntries));
    // A gap-free recording is one continuous run, so its synch array is left out even where the
    // header gives one.
    const bool hasSynch = synchBlock > 0 && synchEntries > 0 && layout.Mode != EAbfMode::GapFree;
    if (hasSynch && synchEntries > fileSize / 8)
        throw EDataFileError(fileName, "the synch array of " + std::to_string(synchEntries) +
                                           " entries is larger than the file");
    const std::int64_t tagBlock = h.I32(kTagBlock);
    // Block 0 stands for no tag section, whatever the entry count beside it says; a negative count
    // is taken as 0.
    const std::int64_t tagEntries =
        tagBlock > 0 ? std::max<std::int32_t>(0, h.I32(kTagEntries)) : 0;
    if (tagEntries > fileSize / kTagBytes)
        throw EDataFileError(fileName, "the tag section of " + std::to_string(tagEntries) +
                                           " tags is larger than the file");
    // An absent synch array or tag section goes in with a size of 0 bytes. The count checks above
    // have already bounded each size by the file.
    CheckAbfSections({{"data section", dataStart, samples * layout.BytesPerSample()},
                      {"synch array", synchBlock * kBlockBytes, hasSynch ? synchEntries * 8 : 0},
                      {"tag section", tagBlock * kBlockBytes, tagEntries * kTagBytes}},
                     headerSize, fileSize, fileName);
    layout.DataStart = dataStart;

    TAbfSweepFacts facts;
    facts.Mode = layout.Mode;
    facts.Channels = channels;
    facts.Samples = samples;
    facts.SamplesPerEpisode = h.I32(kPerEpisode);
    facts.Episodes = h.I32(kEpisodes);
    facts.IntervalMs = layout.IntervalMs;
    const double startToStart = h.F32(kStartToStart);
    // Stored in seconds: 0.5 becomes 500 ms. A value that is not finite becomes 0, so that no NaN
    // reaches the sweep times.
    facts.EpisodeStartToStartMs = std::isfinite(startToStart) ? startToStart * 1000.0 : 0.0;
    const double synchUnit = h.F32(kSynchUnit);
    // Stored in microseconds: 10 becomes 0.01 ms. Zero, negative and non-finite units all become
    // 0.
    facts.SynchUnitMs = std::isfinite(synchUnit) && synchUnit > 0 ? synchUnit / 1000.0 : 0.0;
    // Entries are 8 bytes each in this version. Without a synch array the default stays in place.
    if (hasSynch) facts.Synch = {synchBlock * kBlockBytes, synchEntries, 8, 0.0};
    LayOutAbfSweeps(facts, file, fileName, layout);
    // Tag times are counted in synch units, so the facts must be complete before SynchMs is asked
    // for. Without a tag block this passes 0 entries.
    layout.Tags =
        ReadAbfTags(file, fileName, tagBlock * kBlockBytes, tagEntries, kTagBytes, facts.SynchMs());
    return layout;
}
