// TFileReader, the contract of a data-file reader, and TOskanFileReader, the reader of Oskan files.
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

class TFileReader {
public:
    virtual ~TFileReader() = default;
    // The number of blocks in the file, or -1 when the file is not in the reader's format. Throws
    // EInOutError when the file cannot be opened.
    virtual std::int64_t CountBlocks(const std::filesystem::path& fileName) = 0;
    // Replaces the contents of list by the file's blocks. Throws EInOutError or EDataFileError;
    // list then holds the blocks made so far and the caller discards it.
    virtual void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) = 0;
};

class TOskanFileReader : public TFileReader {
public:
    // timeSeparator: the separator of the locale's time format, used to parse the time texts.
    explicit TOskanFileReader(char timeSeparator = ':') : m_TimeSeparator(timeSeparator) {}

    // Size / 1082 when the size is a multiple of 1082, else -1. An empty file holds 0 blocks.
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override;
    // One block per whole record; trailing bytes of a partial record are never read.
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override;

    // Reads the file as ReadBlocks does, record by record, without keeping the blocks: visit
    // receives the 0-based record index and the block of that record, which is reused for the
    // next record. Same mapping and errors as ReadBlocks (an exception from visit is reported the
    // same way, naming the file and the record); for commands that need one pass only.
    void ForEachBlock(const std::filesystem::path& fileName,
                      const std::function<void(std::int64_t index, TBlock& block)>& visit);
    // The same for the records first .. last - 1 alone (0-based; last is cut to the whole records
    // of the file), so that parts of one file can be read side by side.
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const std::function<void(std::int64_t index, TBlock& block)>& visit);

private:
    // Calls onRecord(bytes, index) for every whole record of first .. last - 1, in order; total
    // receives the number of whole records of the file. Wraps a failure of onRecord into
    // EDataFileError naming the file and the record.
    template <typename OnRecord>
    void ReadRecords(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                     std::int64_t& total, OnRecord&& onRecord);

    char m_TimeSeparator;
};
