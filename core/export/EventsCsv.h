// The events in CSV form, as tervako-batch events and the program's Events -> CSV write them: a
// table of every event with its measures, and one of every block with its count of events.
#pragma once

#include "core/export/CsvTables.h"
#include "core/measure/events/TEvent.h"
#include "core/model/TBlock.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

inline constexpr std::string_view kEventsCsvHeader =
    "file,channel,unit,block,event,onset_ms,peak_ms,amplitude,rise_10_90_ms,half_width_ms,"
    "decay_50_ms,area,interval_ms,criterion\r\n";
inline constexpr std::string_view kEventBlocksCsvHeader =
    "file,channel,unit,block,count,first_latency_ms,mean_frequency_hz\r\n";

// The file, channel, unit and block cells of a block's rows, without a comma after them.
std::string EventsCsvSourceCells(const TCsvSource& source);
// One event's row after its block's cells: its number in its block and its measures, full
// precision, an empty cell for a measure that cannot be found.
void AppendEventsCsvRow(std::string& text, std::string_view sourceCells, const TEvent& event);
// One block's row: its count of events, the first one's onset and the events per second.
void AppendEventBlocksCsvRow(std::string& text, std::string_view sourceCells,
                             const TEventBlockSummary& summary);

// The events table of a box (events in order, TEvent::Block the 0-based position in box) written
// to file through a temporary file, so that an error leaves the file as it was: the rows the batch
// tool writes for the box's recording. sourceName fills the file column; valueTitle is the unit
// of blocks without a channel. Throws EInOutError when the file cannot be written, EExportError
// for an event of no block of box. "<events> events from <blocks> blocks exported in <file name>
// file".
std::string ExportEventsCsv(const std::filesystem::path& file, std::string_view sourceName,
                            const TBlockList& box, std::span<const TEvent> events,
                            std::string_view valueTitle);
