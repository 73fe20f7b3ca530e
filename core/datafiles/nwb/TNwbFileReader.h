// TNwbFileReader, the reader of NWB 2 files (HDF5): every patch-clamp series of /acquisition and
// /stimulus/presentation as a block, one channel (box) per electrode and kind, responses first.
#pragma once

#include "core/datafiles/TFileReader.h"

#include <span>

// The signature of an HDF5 file, which an NWB file is, at its first byte. (The library also
// finds it after a user block of 512, 1024, ... bytes; such files are not taken as NWB files,
// since the formats are told apart by their first bytes.)
inline constexpr char kHdf5Signature[] = "\x89HDF\r\n\x1a\n";
bool HasHdf5Signature(std::span<const unsigned char> head);

class TNwbFileReader : public TFileReader {
public:
    // The series are the blocks: options.SegmentMs does not cut them.
    explicit TNwbFileReader(const TReadOptions& options = {}) : m_Options(options) {}

    // Format "NWB", the file's nwb_version, the session's start, one channel per box with its
    // own number of blocks. Reads the samples of the boxes stored as reals to find their step.
    TRecordingSummary Summary(const std::filesystem::path& fileName) override;
    // The series. A file that is no NWB file, holds no patch-clamp series or whose series are not
    // sound throws EDataFileError, from this and every other operation.
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override;
    TFileSurvey Survey(const std::filesystem::path& fileName) override;
    // The blocks of channel 0 in time order, then those of channel 1, ...
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override;
    using TFileReader::ForEachBlock;
    // Safe on several threads at once: the calls into the HDF5 library take turns under one lock,
    // while the samples are scaled and visited side by side.
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const TBlockVisit& visit) override;

private:
    TReadOptions m_Options;
};
