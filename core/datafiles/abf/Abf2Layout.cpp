// The version 2 header of ABF files: a 512-byte file header with a map of sections (protocol,
// inputs, strings, data, tags, synch array) that lie anywhere in the file, in 512-byte blocks.
#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/SampleInterval.h"
#include "core/datafiles/TByteView.h"
#include "core/datafiles/abf/TAbfLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads the section map in the fixed header, checks every section it uses against the file, and
// only then loads the protocol, strings and input sections and builds a TAbfLayout from them.
// Channel names, units and the comment are stored as indexes, which TIndexedStrings resolves. The
// order of the checks matters: entry sizes are tested before they serve as divisors, and counts
// are bounded before they are multiplied or used to allocate memory. Sweeps and tags come last,
// from the facts gathered on the way.
constexpr std::int64_t kBlockBytes = 512;
constexpr std::int64_t kHeaderBytes = 512;

// The file header.
constexpr std::size_t kVersion = 4;     // 4 bytes: build, bug fix, minor, major
constexpr std::size_t kEpisodes = 12;   // unsigned
constexpr std::size_t kStartDate = 16;  // unsigned, YYYYMMDD
constexpr std::size_t kStartTime = 20;  // unsigned, ms since midnight
constexpr std::size_t kDataFormat = 30; // short: 0 16-bit counts, 1 floats
// The section map: block (unsigned), bytes of one entry (unsigned), entries (64-bit).
constexpr std::size_t kProtocolSection = 76;
constexpr std::size_t kAdcSection = 92;
constexpr std::size_t kStringsSection = 220;
constexpr std::size_t kDataSection = 236;
constexpr std::size_t kTagSection = 252;
constexpr std::size_t kSynchSection = 316;

// The protocol section.
constexpr std::size_t kMode = 0;             // short
constexpr std::size_t kSequenceInterval = 2; // float, us between two samples of one channel
constexpr std::size_t kSynchUnit = 14;       // float, us
constexpr std::size_t kPerEpisode = 22;      // long: samples of all channels
constexpr std::size_t kStartToStart = 62;    // float, s
constexpr std::size_t kAdcRange = 110;       // float, V
constexpr std::size_t kAdcResolution = 118;  // long, counts
// The least a protocol section must hold: the resolution, the last field that is always read, ends
// at 118 + 4.
constexpr std::size_t kProtocolBytes = 122;
constexpr std::size_t kCommentIndex = 132; // long, into the strings; in sections of 136 bytes
constexpr std::size_t kCommentProtocolBytes = 136;

// One entry of the input (ADC) section, one per channel in scan order.
constexpr std::size_t kAdcNumber = 0;         // short: the physical input
constexpr std::size_t kTelegraphEnable = 2;   // short
constexpr std::size_t kTelegraphGain = 6;     // float
constexpr std::size_t kProgrammableGain = 28; // float
constexpr std::size_t kInstrumentScale = 40;  // float, V per user unit
constexpr std::size_t kInstrumentOffset = 44; // float, user units
constexpr std::size_t kSignalGain = 48;       // float
constexpr std::size_t kSignalOffset = 52;     // float, user units
constexpr std::size_t kNameIndex = 74;        // long, into the strings
constexpr std::size_t kUnitIndex = 78;        // long
// The unit index at 78 is the last field read, so an entry must have 82 bytes. Longer entries are
// accepted and their remaining bytes skipped.
constexpr std::size_t kAdcEntryBytes = 82;

// The strings block: "SSCH", then counts in a 44-byte head, then NUL-ended strings. A few
// hundred bytes in every recording; a claim of more than a megabyte is not believed.
constexpr std::size_t kStringsHead = 44;
constexpr std::int64_t kMostStringsBytes = 1 << 20;
constexpr std::int64_t kTagBytes = 64;

// One entry of the section map, with its block number turned into a byte position. Start is 0 when
// the map gives block 0, which the reader takes as an absent section.
struct TSection {
    std::int64_t Start = 0; // bytes
    std::int64_t EntryBytes = 0;
    std::int64_t Entries = 0;
};

TSection SectionAt(const TByteView& h, std::size_t offset) {
    TSection s;
    // Widened before the multiplication, because a 32-bit product would wrap for sections beyond 4
    // GB. Block 2 gives byte 1024.
    s.Start = static_cast<std::int64_t>(h.U32(offset)) * kBlockBytes;
    s.EntryBytes = h.U32(offset + 4);
    // The stored count is unsigned and could turn negative in the cast, passing the size checks.
    // The capped value is still far too large for them, so such a claim is refused there.
    const std::uint64_t entries = h.U64(offset + 8);
    // More entries than bytes in any file is a lie; keep the count from overflowing.
    s.Entries = entries > (std::uint64_t{1} << 48) ? std::int64_t{1} << 48
                                                   : static_cast<std::int64_t>(entries);
    return s;
}

// Moves the file's position and reads exactly size bytes, or throws naming what was being read.
// The buffer is allocated before the first read, so callers must have bounded size beforehand.
std::vector<std::uint8_t> ReadBytes(TReadOnlyFile& file, std::int64_t start, std::int64_t size,
                                    const std::filesystem::path& fileName, const char* what) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.Seek(start);
    if (file.ReadFully(bytes.data(), bytes.size()) < bytes.size())
        throw EDataFileError(fileName, std::string("the file ended inside the ") + what);
    return bytes;
}

// The indexed strings of the strings block: its NUL-ended strings after the head, string 1 first;
// index 0 stands for no string.
class TIndexedStrings {
public:
    explicit TIndexedStrings(std::vector<std::uint8_t> block) : m_Block(std::move(block)) {
        // Looks at m_Block, not at the parameter, which has been moved from by now.
        const std::string_view text = Text();
        if (text.size() >= kStringsHead && text.substr(0, 4) == "SSCH") {
            m_First = kStringsHead;
        } else {
            // Without the head, the strings follow the last run of NULs before them.
            const std::size_t run = text.rfind(std::string_view("\0\0", 2));
            // Skips the two NULs found, so string 1 starts right behind them. With no such pair,
            // the strings start at the first byte. In each case m_First is at most the block's
            // size, which At relies on when it cuts the text there.
            m_First = run == std::string_view::npos ? 0 : run + 2;
        }
    }

    // String index, "" for 0 and for an index past the last string. The block is walked for each
    // string asked for: a header asks for a few.
    std::string At(std::int32_t index) const {
        // The index comes from the file and is signed, so negative values are turned away together
        // with 0.
        if (index <= 0) return "";
        std::string_view text = Text().substr(m_First);
        for (std::int32_t i = 1; !text.empty(); ++i) {
            // A last string without its NUL ends where the block ends.
            const std::size_t end = std::min(text.find('\0'), text.size());
            if (i == index) return TextFromFile(text.substr(0, end));
            // Steps over the string and its NUL, but never past the end, where remove_prefix would
            // be undefined. An empty string between two NULs still uses up an index: after the
            // head, "abc", NUL, NUL, "de" makes "de" string 3.
            text.remove_prefix(std::min(end + 1, text.size()));
        }
        return "";
    }

private:
    // The view points into m_Block and holds only as long as this object does; At hands out copies
    // made from it.
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(m_Block.data()), m_Block.size()};
    }

    std::vector<std::uint8_t> m_Block;
    std::size_t m_First = 0; // where string 1 begins
};

} // namespace

TAbfLayout ReadAbf2Layout(TReadOnlyFile& file, const std::filesystem::path& fileName) {
    const std::int64_t fileSize = file.Size();
    if (fileSize < kHeaderBytes)
        throw EDataFileError(fileName, "the file is " + std::to_string(fileSize) +
                                           " bytes, shorter than the ABF header of " +
                                           std::to_string(kHeaderBytes) + " bytes");
    const auto headBytes = ReadBytes(file, 0, kHeaderBytes, fileName, "header");
    const TByteView h(fileName, "the header", headBytes);

    TAbfLayout layout;
    // The version is stored lowest part first, so the bytes 0, 0, 6, 2 stand for 2.6.
    const int major = h.Byte(kVersion + 3), minor = h.Byte(kVersion + 2);
    const int bugfix = h.Byte(kVersion + 1), build = h.Byte(kVersion);
    if (major != 2)
        throw EDataFileError(fileName, "unknown ABF version " + std::to_string(major) + "." +
                                           std::to_string(minor));
    // "2.6"; the bug fix and build numbers only where they are not 0.
    layout.Version = std::to_string(major) + '.' + std::to_string(minor);
    if (bugfix != 0 || build != 0) layout.Version.append(".").append(std::to_string(bugfix));
    if (build != 0) layout.Version.append(".").append(std::to_string(build));
    const int format = h.I16(kDataFormat);
    if (format != 0 && format != 1)
        throw EDataFileError(fileName, "unknown data format " + std::to_string(format));
    // Must be set before the data section is checked, because the expected sample size follows
    // from it.
    layout.FloatSamples = format == 1;

    const TSection protocol = SectionAt(h, kProtocolSection);
    const TSection adc = SectionAt(h, kAdcSection);
    const TSection strings = SectionAt(h, kStringsSection);
    const TSection data = SectionAt(h, kDataSection);
    const TSection synch = SectionAt(h, kSynchSection);
    // Only the start and the entry size count here; the protocol is a single record, and its entry
    // count is not looked at.
    if (protocol.Start == 0 || protocol.EntryBytes < static_cast<std::int64_t>(kProtocolBytes))
        throw EDataFileError(fileName, "the header has no protocol section");
    if (adc.Entries < 1) throw EDataFileError(fileName, "the header lists no channel");
    // Comes before the division by EntryBytes below, which this check keeps from being zero.
    if (adc.Start == 0 || adc.EntryBytes < static_cast<std::int64_t>(kAdcEntryBytes))
        throw EDataFileError(fileName, "the header has no input section for its channels");
    // Bounds the count by the file, so that the later product of entries and entry size cannot
    // overflow.
    if (adc.Entries > fileSize / adc.EntryBytes)
        throw EDataFileError(fileName, "the input section of " + std::to_string(adc.Entries) +
                                           " channels is larger than the file");
    // Besides catching a header at odds with itself, this makes EntryBytes a known non-zero
    // divisor for the length check below.
    if (data.EntryBytes != layout.BytesPerSample())
        throw EDataFileError(fileName, "the data section holds samples of " +
                                           std::to_string(data.EntryBytes) + " bytes, not " +
                                           std::to_string(layout.BytesPerSample()) +
                                           " as the data format says");
    // Block 0 is allowed only for a recording without samples.
    if (data.Start == 0 && data.Entries > 0)
        throw EDataFileError(fileName, "the data section overlaps the header of " +
                                           std::to_string(kHeaderBytes) + " bytes");
    // The start is tested first so that the remaining length is not negative. With 10000 bytes and
    // data from byte 1024, 8976 / 2 = 4488 samples of 16 bits fit.
    if (data.Start > fileSize || data.Entries > (fileSize - data.Start) / data.EntryBytes)
        throw EDataFileError(fileName, "the data (" + std::to_string(data.Entries) +
                                           " samples from byte " + std::to_string(data.Start) +
                                           ") run past the end of the file (" +
                                           std::to_string(fileSize) + " bytes)");
    const bool hasSynch = synch.Start > 0 && synch.Entries > 0;
    // An entry below 8 bytes is refused before the division, so a size of 0 never becomes the
    // divisor. An absent array skips both tests.
    if (hasSynch && (synch.EntryBytes < 8 || synch.Entries > fileSize / synch.EntryBytes))
        throw EDataFileError(fileName, "the synch array of " + std::to_string(synch.Entries) +
                                           " entries does not fit the file");
    // The entry size of this section is taken as the length of the whole strings block; its entry
    // count is not used.
    const bool hasStrings = strings.Start > 0 && strings.EntryBytes > 0;
    if (hasStrings && strings.EntryBytes > kMostStringsBytes)
        throw EDataFileError(fileName, "the strings section of " +
                                           std::to_string(strings.EntryBytes) +
                                           " bytes is larger than the 1 MiB any recording holds");
    const TSection tags = SectionAt(h, kTagSection);
    const bool hasTags = tags.Start > 0 && tags.Entries > 0;
    if (hasTags && (tags.EntryBytes < kTagBytes || tags.Entries > fileSize / tags.EntryBytes))
        throw EDataFileError(fileName, "the tag section of " + std::to_string(tags.Entries) +
                                           " tags does not fit the file");
    // Optional sections that are absent go in with 0 bytes. The products cannot overflow, since
    // each count was compared with the file size first. This has to stand before the reads below,
    // which allocate by these sizes.
    CheckAbfSections({{"protocol section", protocol.Start, protocol.EntryBytes},
                      {"input section", adc.Start, adc.Entries * adc.EntryBytes},
                      {"strings section", strings.Start, hasStrings ? strings.EntryBytes : 0},
                      {"data section", data.Start, data.Entries * data.EntryBytes},
                      {"synch array", synch.Start, hasSynch ? synch.Entries * synch.EntryBytes : 0},
                      {"tag section", tags.Start, hasTags ? tags.Entries * tags.EntryBytes : 0}},
                     kHeaderBytes, fileSize, fileName);
    layout.DataStart = data.Start;

    // Reads 136 bytes where the section has them and 122 where it does not, so a short protocol is
    // not read into whatever follows it. Anything beyond 136 bytes is left alone.
    const auto protocolBytes =
        ReadBytes(file, protocol.Start,
                  protocol.EntryBytes >= static_cast<std::int64_t>(kCommentProtocolBytes)
                      ? kCommentProtocolBytes
                      : kProtocolBytes,
                  fileName, "protocol section");
    const TByteView p(fileName, "the protocol section", protocolBytes);
    const int mode = p.I16(kMode);
    if (mode < 1 || mode > 5)
        throw EDataFileError(fileName, "unknown acquisition mode " + std::to_string(mode));
    layout.Mode = static_cast<EAbfMode>(mode);
    const double intervalUs = p.F32(kSequenceInterval);
    // The interval is already that of one channel, so it is not multiplied by the channels as in
    // version 1: 100 us is 0.1 ms for one channel or for eight.
    layout.IntervalMs = intervalUs / 1000.0;
    if (!IsSampleInterval(layout.IntervalMs))
        throw EDataFileError(fileName, SampleIntervalFault(intervalUs, "us"));

    // Without a strings section the block is empty and each lookup gives "", so channels fall back
    // to their input number and the comment stays empty.
    const TIndexedStrings names(
        hasStrings ? ReadBytes(file, strings.Start, strings.EntryBytes, fileName, "strings section")
                   : std::vector<std::uint8_t>{});
    // False for a protocol of 122 bytes, which ends before the comment index.
    if (p.Holds(kCommentIndex, 4)) layout.Comment = names.At(p.I32(kCommentIndex));
    const auto adcBytes =
        ReadBytes(file, adc.Start, adc.Entries * adc.EntryBytes, fileName, "input section");
    const TByteView a(fileName, "the input section", adcBytes);
    const double range = p.F32(kAdcRange);
    const std::int32_t resolution = p.I32(kAdcResolution);
    // Counts lie on both sides of zero, so a resolution of 32768 gives a range of 65536 counts.
    // Reals keep the layout's default.
    if (!layout.FloatSamples && resolution > 0 && resolution <= 32768)
        layout.RangeCounts = 2 * resolution;
    for (std::int64_t i = 0; i < adc.Entries; ++i) {
        // Steps by the entry size the file gives, not by the 82 bytes needed: with entries of 128
        // bytes, the second channel's fields start at byte 128.
        const auto e = static_cast<std::size_t>(i * adc.EntryBytes);
        TAbfChannelLayout c;
        c.Name = names.At(a.I32(e + kNameIndex));
        // Entries are in scan order, so the physical input is read from the entry itself and not
        // taken from i.
        if (c.Name.empty()) c.Name = "IN " + std::to_string(a.I16(e + kAdcNumber));
        c.Unit = names.At(a.I32(e + kUnitIndex));
        // Reals need no scaling, so the gains of a float file are neither used nor checked.
        if (!layout.FloatSamples) {
            double gain =
                a.F32(e + kInstrumentScale) * a.F32(e + kSignalGain) * a.F32(e + kProgrammableGain);
            // The telegraphed gain is one more factor in the volts per user unit, and counts only
            // where the channel has telegraphing switched on.
            if (a.I16(e + kTelegraphEnable) != 0) gain *= a.F32(e + kTelegraphGain);
            // Volts per count over volts per unit: 10 V, a resolution of 32768 and a gain of 0.02
            // give about 0.0153 units per count. A zero resolution or gain gives an infinity or
            // NaN, which the test below refuses.
            c.UnitsPerCount = range / resolution / gain;
            c.Offset = a.F32(e + kInstrumentOffset) - a.F32(e + kSignalOffset);
            if (resolution <= 0 || !std::isfinite(c.UnitsPerCount) || c.UnitsPerCount == 0 ||
                !std::isfinite(c.Offset))
                throw EDataFileError(fileName, "channel " + std::to_string(i + 1) + " (" + c.Name +
                                                   "): its gains, range and resolution give no "
                                                   "finite scaling factor");
        }
        layout.Channels.push_back(std::move(c));
    }
    const std::uint32_t date = h.U32(kStartDate);
    // Splits 20240315 into 2024, 3 and 15. The time is in milliseconds already, unlike the seconds
    // of version 1.
    layout.Start = RecordingDateTime(static_cast<int>(date / 10000), date / 100 % 100, date % 100,
                                     h.U32(kStartTime));

    TAbfSweepFacts facts;
    facts.Mode = layout.Mode;
    facts.Channels = static_cast<int>(adc.Entries);
    // Counts the samples of all channels, not the frames.
    facts.Samples = data.Entries;
    facts.SamplesPerEpisode = p.I32(kPerEpisode);
    facts.Episodes = h.U32(kEpisodes);
    facts.IntervalMs = layout.IntervalMs;
    const double startToStart = p.F32(kStartToStart);
    // Seconds become milliseconds, and a value that is not finite becomes 0.
    facts.EpisodeStartToStartMs = std::isfinite(startToStart) ? startToStart * 1000.0 : 0.0;
    const double synchUnit = p.F32(kSynchUnit);
    facts.SynchUnitMs = std::isfinite(synchUnit) && synchUnit > 0 ? synchUnit / 1000.0 : 0.0;
    // The synch array of a gap-free recording was checked with the other sections but is not used.
    // The entry size comes from the file, so longer entries are stepped over properly.
    if (hasSynch && layout.Mode != EAbfMode::GapFree)
        facts.Synch = {synch.Start, synch.Entries, synch.EntryBytes, 0.0};
    LayOutAbfSweeps(facts, file, fileName, layout);
    // Comes after the facts are filled in, because the tags need the length of a synch unit from
    // SynchMs. Without tags the layout's list stays as it was.
    if (hasTags)
        layout.Tags =
            ReadAbfTags(file, fileName, tags.Start, tags.Entries, tags.EntryBytes, facts.SynchMs());
    return layout;
}
