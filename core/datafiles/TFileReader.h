// TFileReader, the contract of a data-file reader: describing a recording, counting, reading and
// walking its blocks.
#pragma once

#include "core/model/TBlock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// A file or a record of it that could not be turned into blocks. The message names the file and
// the 1-based record where there is one: "sweep.dat: record 7: Floating point division by zero".
class EDataFileError : public std::runtime_error {
public:
    EDataFileError(std::filesystem::path fileName, std::int64_t record, const std::string& reason)
        : std::runtime_error(fileName.string() + ": record " + std::to_string(record) + ": " +
                             reason),
          FileName(std::move(fileName)), Record(record), Reason(reason) {}
    // A fault of the file as a whole (its header, its layout): "sweep.abf: <reason>".
    EDataFileError(std::filesystem::path fileName, const std::string& reason)
        : std::runtime_error(fileName.string() + ": " + reason), FileName(std::move(fileName)),
          Record(0), Reason(reason) {}
    std::filesystem::path FileName;
    std::int64_t Record; // 1-based; 0 for a fault of the whole file
    std::string Reason;
};

// Runs step() for the block or record of 0-based index of fileName, and reports what it throws
// as the readers report a fault of that record: EDataFileError "<file>: record <index + 1>:
// <what>", but an EDataFileError, which already names its file, and std::bad_alloc, which
// ReaderFor's reader names with what the file holds, leave as they are.
template <typename Step>
void RunForRecord(const std::filesystem::path& fileName, std::int64_t index, Step&& step) {
    try {
        step();
    } catch (const EDataFileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw EDataFileError(fileName, index + 1, e.what());
    }
}

// What a reader finds of a file before it reads a block: how many whole blocks it can read, and
// why the file is not whole when it is not (a repair then reads the whole blocks alone).
struct TFileSurvey {
    std::int64_t Blocks = 0;        // the whole blocks
    std::int64_t TrailingBytes = 0; // bytes after the last whole block, which a repair ignores
    std::string Fault;              // "" for a whole file, else what is wrong with it
    // The samples of the whole blocks, for the memory they take; -1 where the reader cannot tell
    // without reading them.
    std::int64_t Samples = -1;
    // "" or what is odd in a file that reads as it stands, for a warning ("sweep 3 starts at
    // 100 ms, before sweep 2 at 250 ms").
    std::string Warning;
    // Whether ForEachBlock over a part of the blocks reads that part alone, so that parts may be
    // read side by side; false where any part costs a pass over the whole file (a text with the
    // sweeps side by side), which a command then reads in one pass.
    bool PartsReadAlone = true;
};

// How a reader makes blocks where the format leaves a choice.
struct TReadOptions {
    // The separator of the locale's time format, for readers that parse time texts.
    char TimeSeparator = ':';
    // A continuous (gap-free) recording is cut into consecutive blocks of this length in ms, the
    // last one shorter; 0 keeps the whole recording as one block.
    double SegmentMs = 1000.0;
};

// One channel of a recording: its name and unit and how a raw count becomes a physical value,
// value = count x UnitsPerCount + Offset.
struct TChannelSummary {
    std::string Name;         // "IN 0"
    std::string Unit;         // "pA"
    double RateHz = 0;        // samples per second of this channel
    double UnitsPerCount = 0; // physical units of one count of the stored 16-bit samples
    double Offset = 0;        // the physical value of a count of 0
    // The blocks of this channel, which come one run after the channel before's; -1 where every
    // channel holds the same number of blocks (every sweep records every channel).
    std::int64_t Blocks = -1;
};

// A mark that the recorder set during the recording, with its text.
struct TRecordingTag {
    double TimeS = 0; // from the start of the recording
    std::string Text;
};

// What a file holds, as the open dialog and `tervako-batch info` describe it.
struct TRecordingSummary {
    std::string Format;  // "Oskan", "ABF", "ATF"
    std::string Version; // "2.6", "1.83", "1.0"; "" where the format has none
    // "episodic", "gap-free", "fixed-length event-driven", "variable-length event-driven",
    // "high-speed oscilloscope", "event-driven"; "" where the format has none
    std::string Mode;
    // The local date and time of the recording's start, days since 30 December 1899; NaN when
    // the file holds no valid date.
    double Start = std::numeric_limits<double>::quiet_NaN();
    std::int64_t Sweeps = 0;   // sweeps (episodes) as the file counts them; 1 for gap-free
    bool FloatSamples = false; // the file stores reals; blocks hold them scaled to 16 bits
    std::vector<TChannelSummary> Channels; // empty where the format names no channel (Oskan)
    // The file's own comment, "" where it has none; its tags in the order of the file.
    std::string Comment;
    std::vector<TRecordingTag> Tags;
    // One line for the open dialog: "ABF 2.6, 2 channels, 50 sweeps".
    std::string Description;
};

// Receives the 0-based index of a block and the block; the block is reused for the next one.
using TBlockVisit = std::function<void(std::int64_t index, TBlock& block)>;

// A reader reads one format. Blocks of a multi-channel recording come channel by channel: all
// blocks of channel 0 in time order, then those of channel 1, and so on, so that the blocks of
// one channel (one box) are one run of consecutive indices; each block carries its Channel.
class TFileReader {
public:
    virtual ~TFileReader() = default;
    // What the file holds, without reading its samples (a float file's scaling may read them).
    // Throws EInOutError when the file cannot be opened, EDataFileError when it is not usable.
    virtual TRecordingSummary Summary(const std::filesystem::path& fileName) = 0;
    // The number of blocks in the file, or -1 when the file is not in the reader's format or not
    // whole in a way that reading its whole blocks repairs (an Oskan file's partial last record).
    // Throws EInOutError when the file cannot be opened, EDataFileError when it is in the format
    // but damaged beyond such a repair.
    virtual std::int64_t CountBlocks(const std::filesystem::path& fileName) = 0;
    // The whole blocks of the file and what is wrong with it. Throws as CountBlocks does.
    virtual TFileSurvey Survey(const std::filesystem::path& fileName) = 0;
    // Replaces the contents of list by the file's blocks. Throws EInOutError or EDataFileError;
    // list then holds the blocks made so far and the caller discards it.
    virtual void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) = 0;
    // Reads the blocks first .. last - 1 (0-based; last is cut to the whole blocks of the file)
    // as ReadBlocks does, one after another, without keeping them, so that parts of one file can
    // be read side by side. Same errors as ReadBlocks; an exception from visit is reported the
    // same way, naming the file and the block's record, but for std::bad_alloc, which leaves as
    // it is (ReaderFor's reader names the file and what it holds). One reader may run this on
    // several threads at once. The memory it takes does not grow with the blocks of the range.
    virtual void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                              std::int64_t last, const TBlockVisit& visit) = 0;
    // The same for every block of the file, for commands that need one pass only.
    void ForEachBlock(const std::filesystem::path& fileName, const TBlockVisit& visit) {
        ForEachBlock(fileName, 0, INT64_MAX, visit);
    }
};
