// The CSV tables of the blocks and frames commands: one table of every exported block of every
// input, written only when every input succeeds.
#pragma once

#include "batch/ExportCommandLine.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The rows of one input: Data the rows, Text the number of blocks they hold (in decimal).
using TCsvRowsOfFile = std::function<TJobOutcome(const std::string& file)>;

// Throws EExportError when csvPath is one of the inputs: a table never replaces a recording.
void RefuseInputAsTable(const TExportCommandLine& common, const std::string& csvPath);

// Writes header and then the rows of every input in input order to csvPath, through a temporary
// file. An input that fails is reported ("tervako-batch: <file>: <message>") and then the table is
// not written at all ("tervako-batch: <csv>: not written, n of m files failed"), exitCode 1.
// Returns the number of blocks written, or -1 when the table was not written. The table may not
// be one of the inputs.
std::int64_t WriteCsvTable(const TExportCommandLine& common, const std::string& csvPath,
                           std::string_view header, const TCsvRowsOfFile& rowsOfFile,
                           int& exitCode);

// The rows of one input made in one pass over it: rowsOf(file, flush) appends rows to a text of
// its own, hands it to flush whenever it has grown (flush empties it) and at the end, and returns
// the number of blocks; it throws when the input fails.
using TCsvRowsInOnePass = std::function<std::int64_t(
    const std::string& file, const std::function<void(std::string& rows)>& flush)>;

// As WriteCsvTable, but each input is read once, one after another, its rows going out as they
// come: the memory does not grow with the rows, whatever the size of an input.
std::int64_t WriteCsvTableInOnePass(const TExportCommandLine& common, const std::string& csvPath,
                                    std::string_view header, const TCsvRowsInOnePass& rowsOf,
                                    int& exitCode);

// One part of an input's rows, made apart from the others: the rows, the blocks they hold and the
// first faults met in it.
struct TCsvPart {
    std::string Rows;
    std::int64_t Blocks = 0;
    std::exception_ptr ReadError;    // a block that could not be read ends the part
    std::exception_ptr MeasureError; // the first block that could not be measured
    // Room for the values of one block's row, kept from block to block and part to part.
    std::vector<double> Values;
};

// An input whose rows come in parts that can be made on several threads at once.
struct TCsvInput {
    std::int64_t Parts = 0;
    std::function<void(std::int64_t part, TCsvPart& into)> MakePart;
    // Throws the fault of an input whose parts hold no block at all (an empty box).
    std::function<void()> NoBlocks;
};
// Makes the input of a file; throws when the file cannot be used at all.
using TCsvInputOf = std::function<TCsvInput(const std::string& file)>;

// As WriteCsvTable, but the rows of each input are made in parts on the jobs' threads, and the
// table is written as they come, in order, holding a few parts at a time. An input fails with its
// first read fault in file order, else its first block that could not be measured, else its
// NoBlocks fault when it holds no block.
std::int64_t WriteCsvTableInParts(const TExportCommandLine& common, const std::string& csvPath,
                                  std::string_view header, const TCsvInputOf& inputOf,
                                  int& exitCode);

// The input of file for a table with a row or rows per exported block: its records in parts of
// partRecords, each exported block of which addRows turns into rows (box by box in file order,
// position 1-based within the box, --select of common picking the positions in each box). A
// selection outside a box fails at once, before anything is read.
using TCsvRowsOfBlock = std::function<void(TCsvPart& part, const TBoxRange& box,
                                           std::int64_t position, const TBlock& block)>;
TCsvInput CsvInputOfFile(const std::string& file, const TExportCommandLine& common,
                         std::int64_t partRecords, const TCsvRowsOfBlock& addRows,
                         const std::function<void()>& noBlocks);

// Calls visit(box, position, block) for every exported block of file, box by box in file order:
// position is 1-based within the box; --select of common picks the positions in each box.
void ForEachExportedBlock(
    TFileReader& reader, const std::string& file, const TExportCommandLine& common,
    std::int64_t count,
    const std::function<void(const TBoxRange& box, std::int64_t position, TBlock& block)>& visit);
