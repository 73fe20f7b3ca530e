// TAtfFileReader, the reader of ATF 1.0 text files: a time column and one column of decimal
// numbers per sweep of each signal.
#pragma once

#include "core/datafiles/TFileReader.h"
#include "core/datafiles/TReadOnlyFile.h"

#include <memory>
#include <mutex>

struct TAtfOpenedFile;

class TAtfFileReader : public TFileReader {
public:
    // options.SegmentMs cuts a gap-free recording into blocks.
    explicit TAtfFileReader(const TReadOptions& options = {}) : m_Options(options) {}

    // Format "ATF", the version, the mode, the comment, the channels with their steps (the
    // numbers are reals, held as counts). Reads the whole file.
    TRecordingSummary Summary(const std::filesystem::path& fileName) override;
    // One block per data column (or per segment of a gap-free recording). A text that is not
    // sound throws EDataFileError, from this and every other operation.
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override;
    // The same count, the samples, the warning of sweep starts that go backwards; never a fault
    // to repair. A part of the blocks costs a pass over the whole text (PartsReadAlone false).
    TFileSurvey Survey(const std::filesystem::path& fileName) override;
    // All sweeps of the first signal, then those of the next, ...
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override;
    using TFileReader::ForEachBlock;
    // The text holds the sweeps side by side, so the blocks of the range are read in passes over
    // the whole text, as many blocks at a time as a few megabytes of samples hold.
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const TBlockVisit& visit) override;

private:
    // The table of the last file read, kept while the file stays as it was, so that reading a
    // file in parts makes its first pass once.
    std::shared_ptr<const TAtfOpenedFile> Opened(TReadOnlyFile& file,
                                                 const std::filesystem::path& fileName);

    TReadOptions m_Options;
    std::mutex m_Mutex;
    std::shared_ptr<const TAtfOpenedFile> m_Opened;
};
