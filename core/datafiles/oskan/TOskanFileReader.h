// TOskanFileReader, the reader of Oskan files: fixed records of one block each, no header.
#pragma once

#include "core/datafiles/TFileReader.h"
#include "core/datafiles/oskan/OskanRecord.h"

class TOskanFileReader : public TFileReader {
public:
    // timeSeparator: the separator of the locale's time format, used to parse the time texts.
    explicit TOskanFileReader(char timeSeparator = ':') : m_TimeSeparator(timeSeparator) {}

    // Format "Oskan", one sweep per whole record, no channels, no date; the description is the
    // open dialog's "File contains N blocks".
    TRecordingSummary Summary(const std::filesystem::path& fileName) override;
    // Size / 1082 when the size is a multiple of 1082, else -1. An empty file holds 0 blocks.
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override;
    // Size / 1082 whole records; the rest of the size is a fault.
    TFileSurvey Survey(const std::filesystem::path& fileName) override;
    // One block per whole record; trailing bytes of a partial record are never read.
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override;
    using TFileReader::ForEachBlock;
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const TBlockVisit& visit) override;

private:
    // Calls onRecord(words, index) for every whole record of first .. last - 1, in order; total
    // receives the number of whole records of the file. Wraps a failure of onRecord into
    // EDataFileError naming the file and the record.
    template <typename OnRecord>
    void ReadRecords(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                     std::int64_t& total, OnRecord&& onRecord);

    char m_TimeSeparator;
};
