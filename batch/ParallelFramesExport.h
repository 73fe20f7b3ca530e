// The frames export of one file, read in parts on several threads when the file is large; the
// bytes and errors are those of the program's export of the whole box.
#pragma once

#include "core/datafiles/TFileReader.h"
#include "core/export/TExportOptions.h"
#include "core/export/TTextFormat.h"
#include "core/frames/TFrameSet.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Exports the blocks at the 1-based positions selected (empty: all) of the box of count blocks that
// starts at block first (0-based) of file, which reader reads, to out and returns the result text
// naming fileName. threads: how
// many parts are read at once (1: one sequential pass). After an error, what was written to out
// is incomplete and the caller discards it.
std::string ParallelFramesExport(std::ostream& out, TFileReader& reader,
                                 const std::filesystem::path& file, std::int64_t first,
                                 std::int64_t count, const std::vector<std::int64_t>& selected,
                                 const TFrameSet& frames, const TExportOptions& options, double x,
                                 const TTextFormat& format, unsigned threads,
                                 std::string_view fileName);
