// TAbfFileReader, the reader of ABF files (versions 1 and 2): sweeps of one or more multiplexed
// channels, as 16-bit counts or 32-bit reals, in every acquisition mode.
#pragma once

#include "core/datafiles/TFileReader.h"
#include "core/datafiles/TReadOnlyFile.h"

#include <memory>
#include <mutex>

struct TAbfOpenedFile;

class TAbfFileReader : public TFileReader {
public:
    // options.SegmentMs cuts a gap-free recording into blocks.
    explicit TAbfFileReader(const TReadOptions& options = {}) : m_Options(options) {}

    // Format "ABF", the version ("2.6", "1.83"), the mode, the start, the channels and their
    // scaling, the comment and the tags. Reads the samples of a file of reals to find each
    // channel's step.
    TRecordingSummary Summary(const std::filesystem::path& fileName) override;
    // Channels x sweeps (or segments of a gap-free recording). A header that is not sound throws
    // EDataFileError, from this and every other operation: reading less would not mend it.
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override;
    // The same count, the samples, and the warning of sweeps that start before the one before
    // them; never a fault to repair.
    TFileSurvey Survey(const std::filesystem::path& fileName) override;
    // All sweeps of channel 0 in time order, then those of channel 1, ...; the samples of all of
    // them in a few large pieces of memory.
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override;
    using TFileReader::ForEachBlock;
    // Reads only the sweeps of the range.
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const TBlockVisit& visit) override;

private:
    // What the last file opened holds (its layout, and the steps of a file of reals once found),
    // kept while the file stays as it was, so that reading a file in many parts reads its header,
    // its synch array and its reals' range once. Shared by the threads that read parts of it.
    std::shared_ptr<const TAbfOpenedFile>
    Opened(const TReadOnlyFile& file, const std::filesystem::path& fileName, bool withSteps);

    TReadOptions m_Options;
    std::mutex m_Mutex;
    std::shared_ptr<const TAbfOpenedFile> m_Opened;
};
