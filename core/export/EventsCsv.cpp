// The events tables in CSV form.
#include "core/export/EventsCsv.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"

#include <cmath>

namespace {

void AppendNumberCell(std::string& text, double value) {
    text += ',';
    // The comma is already written, so a NaN leaves an empty cell and the later cells keep their
    // columns.
    if (!std::isnan(value)) AppendCsvNumber(text, value);
}

} // namespace

std::string EventsCsvSourceCells(const TCsvSource& source) {
    std::string text;
    AppendCsvField(text, source.File);
    text += ',';
    AppendCsvField(text, source.Channel);
    text += ',';
    AppendCsvField(text, source.Unit);
    text += ',';
    text += std::to_string(source.Block);
    return text;
}

void AppendEventsCsvRow(std::string& text, std::string_view sourceCells, const TEvent& e) {
    text += sourceCells;
    text += ',';
    text += std::to_string(e.Number);
    // The order is that of the columns onset_ms to criterion in kEventsCsvHeader; change the two
    // together.
    for (const double v : {e.OnsetMs, e.PeakMs, e.Amplitude, e.Rise1090Ms, e.HalfWidthMs,
                           e.Decay50Ms, e.Area, e.IntervalMs, e.Criterion})
        AppendNumberCell(text, v);
    text += kCsvLineEnd;
}

void AppendEventBlocksCsvRow(std::string& text, std::string_view sourceCells,
                             const TEventBlockSummary& summary) {
    text += sourceCells;
    text += ',';
    text += std::to_string(summary.Count);
    AppendNumberCell(text, summary.FirstLatencyMs);
    AppendNumberCell(text, summary.MeanFrequencyHz);
    text += kCsvLineEnd;
}

std::string ExportEventsCsv(const std::filesystem::path& file, std::string_view sourceName,
                            const TBlockList& box, std::span<const TEvent> events,
                            std::string_view valueTitle) {
    // The whole table is built in memory before the TAtomicFile is made, so an event of no block
    // throws before any file is started.
    std::string text(kEventsCsvHeader);
    // No valid event can have this block index, so the first event always builds its cells.
    std::size_t cellsOf = box.size();
    std::string cells;
    for (const TEvent& e : events) {
        // Must come before box[e.Block] is read below.
        if (e.Block >= box.size())
            throw EExportError("Event " + std::to_string(e.Number) + " is of no block of the box");
        // Neighbouring events of one block share its cells. Events out of block order would still
        // get the right cells, only built more often.
        if (e.Block != cellsOf) {
            cellsOf = e.Block;
            cells = EventsCsvSourceCells(CsvSourceOf(
                sourceName, *box[e.Block], static_cast<std::int64_t>(e.Block) + 1, valueTitle));
        }
        AppendEventsCsvRow(text, cells, e);
    }
    TAtomicFile table(file);
    std::ostream& out = table.Stream();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw EInOutError(table.WriteErrorText());
    table.Commit();
    // The second number is the size of the box, so blocks without events count as well.
    return std::to_string(events.size()) + " events from " + std::to_string(box.size()) +
           " blocks exported in " + ResultFileName(file) + " file";
}
