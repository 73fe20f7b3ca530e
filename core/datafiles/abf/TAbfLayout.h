// TAbfLayout: what the header of an ABF file (version 1 or 2) says about its samples: where they
// lie, how the channels scale and which stretches of the data are its sweeps.
#pragma once

#include "core/datafiles/TFileReader.h"
#include "core/datafiles/TReadOnlyFile.h"
#include "core/datafiles/abf/TAbfSweepTable.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

// Acquisition modes as the header numbers them.
enum class EAbfMode : int {
    VariableLengthEvents = 1,
    FixedLengthEvents = 2,
    GapFree = 3,
    HighSpeedOscilloscope = 4,
    Episodic = 5,
};

struct TAbfChannelLayout {
    std::string Name; // "IN 0"
    std::string Unit; // "pA"
    // Physical value = count x UnitsPerCount + Offset, for files of 16-bit counts; files of reals
    // hold physical values (1 and 0 here).
    double UnitsPerCount = 1.0;
    double Offset = 0.0;
};

struct TAbfLayout {
    std::string Version; // "2.6", "1.83"
    EAbfMode Mode = EAbfMode::Episodic;
    bool FloatSamples = false;  // 32-bit reals instead of 16-bit counts
    std::int64_t DataStart = 0; // byte offset of the first sample
    std::int64_t Frames = 0;    // frames in the data section
    double IntervalMs = 0.0;    // between two samples of one channel
    // The counts of the digitizer's whole input range (twice its resolution: 4096 for a 12-bit
    // digitizer, 65536 for a 16-bit one); 65536 for real samples, which are scaled to 16 bits.
    int RangeCounts = 65536;
    // Local date and time of the start, days since 30 December 1899; NaN without a valid date.
    double Start = std::numeric_limits<double>::quiet_NaN();
    std::vector<TAbfChannelLayout> Channels;
    // In file order, one after another; one sweep holding every frame for a gap-free recording.
    TAbfSweepTable Sweeps;
    // The file's comment ("" where it has none) and its tags.
    std::string Comment;
    std::vector<TRecordingTag> Tags;

    int BytesPerSample() const { return FloatSamples ? 4 : 2; }
    std::int64_t FrameBytes() const {
        return static_cast<std::int64_t>(Channels.size()) * BytesPerSample();
    }
};

// The layout of an open ABF file, its signature already known to be "ABF " or "ABF2". Throws
// EDataFileError naming the file when the header contradicts itself or the file: no channel, an
// unknown version or mode, a sample interval outside 1 ns to 1 h, sections outside the file or
// over the header, sweeps that do not fill the data section or that a synch array gives otherwise
// than the header, data past the end of the file, a section larger than any recording holds. What
// it reserves memory for is first checked against the file's size.
TAbfLayout ReadAbfLayout(TReadOnlyFile& file, const std::filesystem::path& fileName);

// Version 1 and version 2 headers, for ReadAbfLayout.
TAbfLayout ReadAbf1Layout(TReadOnlyFile& file, const std::filesystem::path& fileName);
TAbfLayout ReadAbf2Layout(TReadOnlyFile& file, const std::filesystem::path& fileName);

// What both headers tell about the sweeps, for the sweep table.
struct TAbfSweepFacts {
    EAbfMode Mode = EAbfMode::Episodic;
    int Channels = 1;
    std::int64_t Samples = 0;           // in the data section, all channels
    std::int64_t SamplesPerEpisode = 0; // all channels
    std::int64_t Episodes = 0;          // as the header counts them
    double IntervalMs = 0;              // between two samples of one channel
    double EpisodeStartToStartMs = 0;   // 0 when not set
    double SynchUnitMs = 0;             // time of one unit of a synch start; 0: one sample
    // The synch array (its Entries 0 where the file has none); its UnitMs is set from the above.
    TAbfSynchArray Synch;

    // The time in ms of one unit of the synch array's starts and of the tags' times: the synch
    // unit, or one sample of all channels where the header gives none.
    double SynchMs() const { return SynchUnitMs > 0 ? SynchUnitMs : IntervalMs / Channels; }
};

// Fills layout.Frames and layout.Sweeps from the facts, reading a synch array from file once, or
// throws EDataFileError naming the file when they do not account for the data section exactly.
void LayOutAbfSweeps(const TAbfSweepFacts& facts, const TReadOnlyFile& file,
                     const std::filesystem::path& fileName, TAbfLayout& layout);

// The tags of a tag section: count entries of entryBytes (at least 64: a time in units of unitMs,
// then a text of 56 bytes) at offset. Throws EDataFileError for more tags than kMostAbfTags.
inline constexpr std::int64_t kMostAbfTags = 65536;
std::vector<TRecordingTag> ReadAbfTags(const TReadOnlyFile& file,
                                       const std::filesystem::path& fileName, std::int64_t offset,
                                       std::int64_t count, std::int64_t entryBytes, double unitMs);

// A byte range of the file that a section takes, for the checks of ReadAbfLayout.
struct TAbfSection {
    const char* Name;
    std::int64_t Start;
    std::int64_t Size;
};
// Throws EDataFileError when a section with a size reaches past fileSize or into the header
// (headerSize bytes) or overlaps another.
void CheckAbfSections(const std::vector<TAbfSection>& sections, std::int64_t headerSize,
                      std::int64_t fileSize, const std::filesystem::path& fileName);
