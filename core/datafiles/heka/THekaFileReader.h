// THekaFileReader, the reader of bundles of the acquisition program that writes "DAT2" files:
// one box per series and trace, one block per sweep, 16-bit counts kept as they are and reals
// and 32-bit counts scaled to 16 bits.
#pragma once

#include "core/datafiles/TFileReader.h"

class THekaFileReader : public TFileReader {
public:
    explicit THekaFileReader(const TReadOptions& = {}) {}

    // Format "HEKA", the writer's version ("2x90.3"), the start, one channel per box with its
    // own number of blocks and its scaling. Reads the samples of boxes of reals to find their
    // steps.
    TRecordingSummary Summary(const std::filesystem::path& fileName) override;
    // The blocks of every box. A bundle that is not sound throws EDataFileError from this and
    // every other operation: reading less of it would not mend it.
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override;
    // The same count; never a fault to repair.
    TFileSurvey Survey(const std::filesystem::path& fileName) override;
    // All sweeps of the first box, then those of the second, ...
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override;
    using TFileReader::ForEachBlock;
    // Reads the samples of the range's blocks alone (and of their boxes of reals, for the step).
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const TBlockVisit& visit) override;
};
