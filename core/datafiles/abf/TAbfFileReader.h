// TAbfFileReader, the reader of ABF files (versions 1 and 2): sweeps of one or more multiplexed
// channels, as 16-bit counts or 32-bit reals, in every acquisition mode.
#pragma once

#include "core/datafiles/TFileReader.h"

class TAbfFileReader : public TFileReader {
public:
    // options.SegmentMs cuts a gap-free recording into blocks.
    explicit TAbfFileReader(const TReadOptions& options = {}) : m_Options(options) {}

    // Format "ABF", the version ("2.6", "1.83"), the mode, the start, the channels and their
    // scaling. Reads the samples of a file of reals to find each channel's step.
    TRecordingSummary Summary(const std::filesystem::path& fileName) override;
    // Channels x sweeps (or segments of a gap-free recording). A header that is not sound throws
    // EDataFileError, from this and every other operation: reading less would not mend it.
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override;
    // The same count; never a fault to repair.
    TFileSurvey Survey(const std::filesystem::path& fileName) override;
    // All sweeps of channel 0 in time order, then those of channel 1, ...
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override;
    using TFileReader::ForEachBlock;
    // Reads only the sweeps of the range.
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const TBlockVisit& visit) override;

private:
    TReadOptions m_Options;
};
