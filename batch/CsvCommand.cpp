// The CSV tables of the blocks and frames commands.
#include "batch/CsvCommand.h"

#include "batch/TJobRunner.h"
#include "core/base/TAtomicFile.h"
#include "core/export/ExportPreparation.h"

#include <iostream>

std::int64_t WriteCsvTable(const TExportCommandLine& common, const std::string& csvPath,
                           std::string_view header, const TCsvRowsOfFile& rowsOfFile,
                           int& exitCode) {
    for (const std::string& input : common.Files)
        if (CanonicalPath(input) == CanonicalPath(csvPath))
            throw EExportError(csvPath + ": the table would replace the input recording " + input +
                               "; it is not written");
    TAtomicFile table(csvPath);
    std::ostream& out = table.Stream();
    out << header;

    std::size_t failed = 0;
    std::int64_t blocks = 0;
    const TJobRunner runner(common.Jobs);
    runner.Run(
        common.Files.size(), [&](std::size_t i) { return rowsOfFile(common.Files[i]); },
        [&](std::size_t i, TJobOutcome& outcome) {
            if (!outcome.Ok) {
                std::cerr << FileErrorText(common.Files[i], outcome.Text) << '\n';
                ++failed;
                return;
            }
            // Rows go out as soon as the files before them are done; after a failure the table
            // is dropped, so its rows need not be written.
            if (failed == 0)
                out.write(outcome.Data.data(), static_cast<std::streamsize>(outcome.Data.size()));
            blocks += std::stoll(outcome.Text);
        });
    if (failed > 0) {
        std::cerr << "tervako-batch: " << csvPath << ": not written, " << failed << " of "
                  << common.Files.size() << " files failed\n";
        exitCode = 1;
        return -1;
    }
    table.Commit();
    return blocks;
}

void ForEachExportedBlock(
    TFileReader& reader, const std::string& file, const TExportCommandLine& common,
    std::int64_t count,
    const std::function<void(const TBoxRange& box, std::int64_t position, TBlock& block)>& visit) {
    const std::vector<TBoxRange> boxes = BoxRangesOf(file, reader.Summary(file), count);
    const std::vector<std::vector<bool>> selected = SelectedInBoxes(common, boxes);
    std::size_t b = 0;
    reader.ForEachBlock(file, [&](std::int64_t index, TBlock& block) {
        while (b < boxes.size() && index >= boxes[b].First + boxes[b].Count) ++b;
        if (b == boxes.size()) return;
        const std::int64_t position = index - boxes[b].First + 1;
        if (IsSelected(selected[b], position)) visit(boxes[b], position, block);
    });
}
