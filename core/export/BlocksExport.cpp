// Blocks to text file.
#include "core/export/BlocksExport.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/export/ExportPreparation.h"
#include "core/export/TBlocksTable.h"

#include <algorithm>
#include <thread>
#include <vector>

std::string ResultFileName(const std::filesystem::path& file) {
    return file.filename().string();
}

std::string ExportBlocks(std::ostream& out, std::string_view fileName,
                         const TViewSettings& settings, const TExpoList& list,
                         const TExportOptions& options, const TTextFormat& format,
                         const TExportMeter& meter, unsigned threads) {
    // Must precede list.front(), which an empty list does not allow.
    if (list.empty()) throw EExportError("There are no blocks to export");
    const TExpoBlock& first = list.front();
    const int n = first.Count();
    // One step for the title line and one for each sample line: blocks of 501 samples make 502
    // steps.
    TMeterRun run(meter, "EXPORTING", static_cast<std::int64_t>(n) + 1);

    // All columns share the rows and the row heading of the first block, from which alone the
    // table's shape is taken below. A different count would leave cells without a partner, and a
    // different duration would make the time column wrong for that block.
    for (const TExpoBlock& block : list)
        if (block.Count() != n || block.Duration != first.Duration)
            throw EExportError(OrdinalText(block.NumberInBox) +
                               " block have a different Size from others");
    // Every block is measured before the first byte goes out; the table measures each again as
    // it reads it, so nothing is kept.
    for (const TExpoBlock& block : list) TViewValues(block, settings);

    TBlocksTableRun how;
    // hardware_concurrency may return 0 when the number of cores is unknown; the maximum keeps at
    // least one thread.
    how.Threads = threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads;
    // Holds run by reference, so run has to outlive the writing of the table.
    how.LineDone = [&run] { run.Step(); };
    WriteBlocksTable(out, TExpoListSource(list), BlocksTableShapeOf(first), settings, options,
                     format, how);
    return std::to_string(list.size()) + " blocks exported in " + std::string(fileName) + " file";
}

std::string ExportBlocks(const std::filesystem::path& file, const TViewSettings& settings,
                         const TExpoList& list, const TExportOptions& options,
                         const TTextFormat& format, const TExportMeter& meter, unsigned threads) {
    TAtomicFile target(file);
    std::string result;
    // Only write errors are reworded. An EExportError, or an exception from the meter, passes
    // through unchanged and likewise skips the Commit.
    try {
        result = ExportBlocks(target.Stream(), ResultFileName(file), settings, list, options,
                              format, meter, threads);
    } catch (const EInOutError&) {
        // The cells know only their stream; the user needs the file's name and the system's
        // reason (a full disk).
        throw EInOutError(target.WriteErrorText());
    }
    // Reached only when the whole table has been written; committing any earlier could replace the
    // target with an incomplete file.
    target.Commit();
    return result;
}

std::string ExportBlocksLong(const std::filesystem::path&, const TViewSettings&, const TExpoList&) {
    return "Not Work";
}
