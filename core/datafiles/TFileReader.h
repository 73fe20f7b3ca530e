// TFileReader, the contract of a data-file reader: counting, reading and walking a file's blocks.
#pragma once

#include "core/model/TBlock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

// A record that could not be turned into a block. The message names the file and the 1-based
// record: "sweep.dat: record 7: Floating point division by zero".
class EDataFileError : public std::runtime_error {
public:
    EDataFileError(std::filesystem::path fileName, std::int64_t record, const std::string& reason)
        : std::runtime_error(fileName.string() + ": record " + std::to_string(record) + ": " +
                             reason),
          FileName(std::move(fileName)), Record(record), Reason(reason) {}
    std::filesystem::path FileName;
    std::int64_t Record; // 1-based
    std::string Reason;
};

// What a reader finds of a file before it reads a block: how many whole blocks it can read, and
// why the file is not whole when it is not (a repair then reads the whole blocks alone).
struct TFileSurvey {
    std::int64_t Blocks = 0;        // the whole blocks
    std::int64_t TrailingBytes = 0; // bytes after the last whole block, which a repair ignores
    std::string Fault;              // "" for a whole file, else what is wrong with it
};

// Receives the 0-based index of a block and the block; the block is reused for the next one.
using TBlockVisit = std::function<void(std::int64_t index, TBlock& block)>;

class TFileReader {
public:
    virtual ~TFileReader() = default;
    // The number of blocks in the file, or -1 when the file is not in the reader's format or not
    // whole. Throws EInOutError when the file cannot be opened.
    virtual std::int64_t CountBlocks(const std::filesystem::path& fileName) = 0;
    // The whole blocks of the file and what is wrong with it. Throws EInOutError when the file
    // cannot be opened.
    virtual TFileSurvey Survey(const std::filesystem::path& fileName) = 0;
    // Replaces the contents of list by the file's blocks. Throws EInOutError or EDataFileError;
    // list then holds the blocks made so far and the caller discards it.
    virtual void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) = 0;
    // Reads the blocks first .. last - 1 (0-based; last is cut to the whole blocks of the file)
    // as ReadBlocks does, one after another, without keeping them, so that parts of one file can
    // be read side by side. Same errors as ReadBlocks; an exception from visit is reported the
    // same way, naming the file and the block's record. One reader may run this on several threads
    // at once.
    virtual void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                              std::int64_t last, const TBlockVisit& visit) = 0;
    // The same for every block of the file, for commands that need one pass only.
    void ForEachBlock(const std::filesystem::path& fileName, const TBlockVisit& visit) {
        ForEachBlock(fileName, 0, INT64_MAX, visit);
    }
};
