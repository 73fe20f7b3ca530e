// The blocks export of one box of a file without holding the box: a check of every block read in
// parts on several threads, then the table written band by band from the exported blocks alone.
#pragma once

#include "core/datafiles/TFileReader.h"
#include "core/export/TBlocksTable.h"
#include "core/export/TViewSettings.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <vector>

// The exported blocks of the box of count blocks that starts at block first (0-based) of file: the
// blocks at the 1-based positions (in increasing order, each once; empty: all of them). Runs of
// positions close together are read in one pass of the reader.
class TFileBlocksSource : public TBlocksTableSource {
public:
    TFileBlocksSource(TFileReader& reader, std::filesystem::path file, std::int64_t first,
                      std::int64_t count, std::vector<std::int64_t> positions);
    std::int64_t Columns() const override;
    void Read(std::int64_t first, std::int64_t last, const TColumnVisit& visit) const override;

private:
    TFileReader& m_Reader;
    std::filesystem::path m_File;
    std::int64_t m_First;
    std::int64_t m_Count;
    std::vector<std::int64_t> m_Positions;
};

// Reads every block of the box as the program loads it and checks the exported ones as its
// Blocks -> File does, in parts on threads threads, keeping nothing. Throws what the program would
// meet first: a block that cannot be read (the reader's error), then selectionError (a selection
// outside the box, when given), then an empty box, then the first exported block of another size
// than the first one, then, when measure is set, the first one that cannot be measured in the
// view. Returns the size of the exported blocks.
TBlocksTableShape CheckBlocksBox(TFileReader& reader, const std::filesystem::path& file,
                                 std::int64_t first, std::int64_t count,
                                 const std::vector<std::int64_t>& positions,
                                 const std::exception_ptr& selectionError,
                                 const TViewSettings& settings, bool measure, unsigned threads);

// The positions of a selection in box order, each once, as the program marks them.
std::vector<std::int64_t> BoxOrder(std::vector<std::int64_t> positions);
