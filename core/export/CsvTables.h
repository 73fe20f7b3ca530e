// The tables in CSV form, for scripts: the frames table (a row per block, a column per enabled
// measurement frame) and the samples table (a row per sample). Quoted fields, Latin-1 comments as
// UTF-8, numbers in full precision with "." whatever the locale, CR LF line ends.
#pragma once

#include "core/export/TExportOptions.h"
#include "core/frames/TFrameSet.h"
#include "core/model/TBlock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Appends text as one field: quoted, with its quotes doubled, when it holds a comma, a quote, a
// CR or an LF; as it stands otherwise.
void AppendCsvField(std::string& line, std::string_view text);

// The bytes of a recording's comment (Latin-1) as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// Appends the shortest text that reads back as the same double, "." as decimal separator
// whatever the locale.
void AppendCsvNumber(std::string& line, double value);

// The line end of every row.
inline constexpr std::string_view kCsvLineEnd = "\r\n";

// Where a block comes from, for the first columns of both tables.
struct TCsvSource {
    std::string_view File;    // the recording's path as given
    std::string_view Channel; // the channel's name; "" for a file that names none
    std::string_view Unit;    // the unit of the values
    std::int64_t Block = 0;   // 1-based position in its box
};

// Appends the file, channel, unit and block fields (without a comma after them).
void AppendCsvSource(std::string& text, const TCsvSource& source);

// The channel and unit columns of a block: its channel's, or "" and valueTitle (the settings'
// ordinate title) for a block of a file that names no channel.
TCsvSource CsvSourceOf(std::string_view file, const TBlock& block, std::int64_t position,
                       std::string_view valueTitle);

// The heading of a frame's column: "<frame> <kind's name> (<unit>)", the unit of an amplitude
// written as "unit" (the row's unit column holds it) and of a time as "ms": "7 Rise 10-90 (ms)",
// "2 Mean (unit)", "10 Max rise slope (unit/ms)". A Kind beyond the table: "<frame> <type name>".
std::string FramesCsvHeading(const TFrameSet& frames, int k);
// "file,channel,unit,block,time,start_s,comment" and a column FramesCsvHeading per enabled frame.
std::string FramesCsvHeader(const TFrameSet& frames, const std::vector<int>& enabled);
// One block's row: its source, its time of day (HH:MM:SS, blank for a block without one), its
// start in s from the recording's start (full precision; blank where the file gives none), its
// comment and its values (count of them; an empty cell for one that is not a number).
void AppendFramesCsvRow(std::string& text, const TCsvSource& source, const TBlock& block,
                        const double* values, std::size_t count);

// The header of the samples table.
inline constexpr std::string_view kBlocksCsvHeader = "file,channel,unit,block,time_ms,value\r\n";
// One row per sample of block: time_ms from the block's first sample (index x Duration /
// (Count - 1); 0 for a block of one sample), value the physical value.
void AppendBlocksCsvRows(std::string& text, const TCsvSource& source, const TBlock& block);

// The tables of one box as the program's Export > Blocks -> CSV and Frames -> CSV write them, with
// the rows the batch tool writes for a file: the selected blocks of box, or all of them when none
// is selected, at their 1-based positions, written to file through a temporary file (on an error
// the file is as it was). sourceName fills the file column (the box's recording, or its name);
// valueTitle is the unit of blocks without a channel. Blocks of different sizes are fine. Throws
// EExportError for an empty box ("The box holds no blocks to export") and for a failing
// measurement (naming the block), EInOutError when the file cannot be written.
// "<blocks> blocks exported in <file name> file".
std::string ExportBlocksCsv(const std::filesystem::path& file, std::string_view sourceName,
                            const TBlockList& box, std::string_view valueTitle);
// "<frames> frames from <blocks> blocks exported in <file name> file"; options (Negate and the
// measure options) and factor as the frames export takes them (factor = FrameFactor(X)).
std::string ExportFramesCsv(const std::filesystem::path& file, std::string_view sourceName,
                            const TBlockList& box, const TFrameSet& frames,
                            const TExportOptions& options, double factor,
                            std::string_view valueTitle);

// Writes a table of one box to file through a temporary file: header, then for the selected blocks
// of box (all of them when none is selected) the text that write appends, given the block's
// 1-based position. Returns the number of blocks. Throws EExportError for an empty box, what
// write throws, and EInOutError when the file cannot be written; the file is then as it was.
using TBoxRowsWriter =
    std::function<void(std::int64_t position, const TBlock& block, std::string& text)>;
std::int64_t WriteBoxCsvTable(const std::filesystem::path& file, std::string_view header,
                              const TBlockList& box, const TBoxRowsWriter& write);
