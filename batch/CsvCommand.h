// The CSV tables of the blocks and frames commands: one table of every exported block of every
// input, written only when every input succeeds.
#pragma once

#include "batch/ExportCommandLine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The rows of one input: Data the rows, Text the number of blocks they hold (in decimal).
using TCsvRowsOfFile = std::function<TJobOutcome(const std::string& file)>;

// Writes header and then the rows of every input in input order to csvPath, through a temporary
// file. An input that fails is reported ("tervako-batch: <file>: <message>") and then the table is
// not written at all ("tervako-batch: <csv>: not written, n of m files failed"), exitCode 1.
// Returns the number of blocks written, or -1 when the table was not written. The table may not
// be one of the inputs.
std::int64_t WriteCsvTable(const TExportCommandLine& common, const std::string& csvPath,
                           std::string_view header, const TCsvRowsOfFile& rowsOfFile,
                           int& exitCode);

// Calls visit(box, position, block) for every exported block of file, box by box in file order:
// position is 1-based within the box; --select of common picks the positions in each box.
void ForEachExportedBlock(
    TFileReader& reader, const std::string& file, const TExportCommandLine& common,
    std::int64_t count,
    const std::function<void(const TBoxRange& box, std::int64_t position, TBlock& block)>& visit);
