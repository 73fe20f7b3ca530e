// TAtfFileReader, the reader of ATF 1.0 text files: a time column and one column of decimal
// numbers per sweep of each signal.
#pragma once

#include "core/datafiles/TFileReader.h"

class TAtfFileReader : public TFileReader {
public:
    // options.SegmentMs cuts a gap-free recording into blocks.
    explicit TAtfFileReader(const TReadOptions& options = {}) : m_Options(options) {}

    // Format "ATF", the version, the mode, the channels with their steps (the numbers are
    // reals, held as counts). Reads the whole file.
    TRecordingSummary Summary(const std::filesystem::path& fileName) override;
    // One block per data column (or per segment of a gap-free recording). A text that is not
    // sound throws EDataFileError, from this and every other operation.
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override;
    // The same count; never a fault to repair.
    TFileSurvey Survey(const std::filesystem::path& fileName) override;
    // All sweeps of the first signal, then those of the next, ...
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override;
    using TFileReader::ForEachBlock;
    // The text holds the sweeps side by side, so the blocks of the range are read in one pass.
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const TBlockVisit& visit) override;

private:
    TReadOptions m_Options;
};
