// The CSV tables of the blocks and frames commands.
#include "batch/CsvCommand.h"
#include "batch/BatchStreams.h"

#include "batch/TJobRunner.h"
#include "core/base/TAtomicFile.h"
#include "core/datafiles/ReaderFor.h"
#include "core/export/ExportPreparation.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

// Builds one CSV table from several recordings and lets it appear only if every input succeeded.
// The three writers share one frame: refuse an output path that is also an input, open a
// TAtomicFile, put out the header, add rows in input order and end in FinishTable, which commits
// or reports. They differ in how rows arrive: a whole input per job, numbered parts passing
// through a ring of slots, or one pass that hands over text through a flush callback.
// CsvInputOfFile makes the input for the part-wise writer, while ForEachExportedBlock visits the
// selected blocks in a single pass for callers that need no parts.
void RefuseInputAsTable(const TExportCommandLine& common, const std::string& csvPath) {
    for (const std::string& input : common.Files)
        if (CanonicalPath(input) == CanonicalPath(csvPath))
            throw EExportError(csvPath + ": the table would replace the input recording " + input +
                               "; it is not written");
}

namespace {

// Ends a run whose inputs have all been reported: the table is written only when none failed.
std::int64_t FinishTable(TAtomicFile& table, const TExportCommandLine& common,
                         const std::string& csvPath, std::size_t failed, std::int64_t blocks,
                         int& exitCode) {
    // Returning before Commit is what keeps the table from being written. The callers have already
    // reported each failed input, so only the total is added here. The result is -1 because 0 is a
    // possible number of blocks.
    if (failed > 0) {
        BatchErr() << "tervako-batch: " << csvPath << ": not written, " << failed << " of "
                   << common.Files.size() << " files failed\n";
        exitCode = 1;
        return -1;
    }
    table.Commit();
    return blocks;
}

} // namespace

std::int64_t WriteCsvTable(const TExportCommandLine& common, const std::string& csvPath,
                           std::string_view header, const TCsvRowsOfFile& rowsOfFile,
                           int& exitCode) {
    // The refusal has to come before the TAtomicFile is made, so that no output is opened for a
    // path that is also an input.
    RefuseInputAsTable(common, csvPath);
    TAtomicFile table(csvPath);
    std::ostream& out = table.Stream();
    out << header;

    std::size_t failed = 0;
    std::int64_t blocks = 0;
    const TJobRunner runner(common.Jobs);
    // The first callback makes an input's rows on a job thread, the second takes the outcomes in
    // input order. failed, blocks and out are used without a lock, so the second callback must run
    // one call at a time.
    runner.Run(
        common.Files.size(), [&](std::size_t i) { return rowsOfFile(common.Files[i]); },
        [&](std::size_t i, TJobOutcome& outcome) {
            if (!outcome.Ok) {
                BatchErr() << FileErrorText(common.Files[i], outcome.Text) << '\n';
                ++failed;
                return;
            }
            // Rows go out as soon as the files before them are done; after a failure the table
            // is dropped, so its rows need not be written.
            if (failed == 0)
                out.write(outcome.Data.data(), static_cast<std::streamsize>(outcome.Data.size()));
            // In a successful outcome Text is the block count in digits, in a failed one the
            // message. stoll throws on an empty Text, so rowsOfFile must set it even for no blocks
            // ("0").
            blocks += std::stoll(outcome.Text);
        });
    return FinishTable(table, common, csvPath, failed, blocks, exitCode);
}

std::int64_t WriteCsvTableInParts(const TExportCommandLine& common, const std::string& csvPath,
                                  std::string_view header, const TCsvInputOf& inputOf,
                                  int& exitCode) {
    RefuseInputAsTable(common, csvPath);
    TAtomicFile table(csvPath);
    std::ostream& out = table.Stream();
    out << header;
    const TJobRunner runner(common.Jobs);

    // Each input's parts, or why it cannot be used, found on the threads.
    const std::size_t files = common.Files.size();
    // An entry stays empty when inputOf throws, and errors then holds the reason. Both vectors
    // have their full size before the threads start, so each job writes its own element and none
    // moves.
    std::vector<std::optional<TCsvInput>> inputs(files);
    std::vector<std::string> errors(files);
    runner.Run(
        files,
        [&](std::size_t i) {
            inputs[i] = inputOf(common.Files[i]);
            return TJobOutcome{};
        },
        [&](std::size_t i, TJobOutcome& outcome) {
            if (!outcome.Ok) errors[i] = outcome.Text;
        });

    // Then every part of every input in table order; an input that cannot be used, or whose box
    // is empty, is one part that holds nothing.
    struct TUnit {
        std::size_t Input;
        std::int64_t Part;
        bool Last;
    };
    std::vector<TUnit> units;
    // Inputs of 3, 0 and 2 parts give 3 + 1 + 2 = 6 units. The one unit of the empty input is
    // needed because an input's result is settled at its Last unit; without it the input would
    // pass unreported.
    for (std::size_t i = 0; i < files; ++i) {
        const std::int64_t parts = inputs[i] ? std::max<std::int64_t>(inputs[i]->Parts, 1) : 1;
        for (std::int64_t k = 0; k < parts; ++k) units.push_back({i, k, k == parts - 1});
    }
    // Unit u uses slot u % window. With 4 jobs the window is 10, so unit 13 takes over slot 3 from
    // unit 3, which must have been reported by then.
    const std::size_t window = 2 * static_cast<std::size_t>(runner.Jobs()) + 2;
    std::vector<TCsvPart> slots(window);
    std::size_t failed = 0;
    std::int64_t blocks = 0;
    // The input being reported: its blocks and first faults so far.
    std::int64_t inputBlocks = 0;
    std::exception_ptr readError, measureError;
    runner.RunWindowed(
        units.size(), window,
        [&](std::size_t u) {
            // The slot may still hold the part made window units earlier, so all that the report
            // reads is reset. Values is only working room and keeps its memory.
            TCsvPart& part = slots[u % window];
            part.Rows.clear();
            part.Blocks = 0;
            part.ReadError = part.MeasureError = nullptr;
            const auto& input = inputs[units[u].Input];
            // An input that cannot be used has no value here, and one without parts has Part 0 of
            // 0. Both leave the slot empty.
            if (input && units[u].Part < input->Parts) input->MakePart(units[u].Part, part);
        },
        [&](std::size_t u) {
            const TUnit& unit = units[u];
            const TCsvPart& part = slots[u % window];
            // Units are reported in table order, so part 0 means that the previous input is
            // finished and its state can go.
            if (unit.Part == 0) {
                inputBlocks = 0;
                readError = measureError = nullptr;
            }
            // As parts come in order, the first fault kept is the first in the file. The two kinds
            // stay apart until the last part, because a read fault in part 4 still outranks a
            // measuring fault in part 1.
            if (!readError) readError = part.ReadError;
            if (!measureError) measureError = part.MeasureError;
            inputBlocks += part.Blocks;
            // Rows go out as they come; after a failure the table is dropped, so its rows need
            // not be written.
            if (failed == 0 && !readError && !measureError)
                out.write(part.Rows.data(), static_cast<std::streamsize>(part.Rows.size()));
            if (!unit.Last) return;
            // A message from the first pass must skip the block below: the inputs entry of such a
            // file is empty, and NoBlocks could not be called on it.
            std::string error = errors[unit.Input];
            if (error.empty()) {
                // Both stored faults and NoBlocks speak by throwing, so one catch gets the message
                // of whichever comes first in this order.
                try {
                    if (readError) std::rethrow_exception(readError);
                    if (measureError) std::rethrow_exception(measureError);
                    if (inputBlocks == 0) inputs[unit.Input]->NoBlocks();
                } catch (const std::exception& e) {
                    error = e.what();
                }
            }
            if (!error.empty()) {
                BatchErr() << FileErrorText(common.Files[unit.Input], error) << '\n';
                ++failed;
            } else {
                blocks += inputBlocks;
            }
        });
    return FinishTable(table, common, csvPath, failed, blocks, exitCode);
}

TCsvInput CsvInputOfFile(const std::string& file, const TExportCommandLine& common,
                         std::int64_t partRecords, const TCsvRowsOfBlock& addRows,
                         const std::function<void()>& noBlocks) {
    // The reader, boxes and selection are shared because MakePart is called after this function
    // has returned. Parts may run at once on this one reader, so its reading of a range must allow
    // that.
    const std::shared_ptr<TFileReader> reader = ReaderFor(file, CommandReadOptions(common));
    const std::int64_t count = CheckedBlockCount(*reader, file, common.Repair);
    const auto boxes = std::make_shared<const std::vector<TBoxRange>>(
        BoxRangesOf(file, reader->Summary(file), count));
    const auto selected =
        std::make_shared<const std::vector<std::vector<bool>>>(SelectedInBoxes(common, *boxes));
    TCsvInput input;
    // Rounds up: 250 records in parts of 100 give 3 parts, the last holding records 200 to 249. No
    // records give 0 parts, and the writer then calls NoBlocks.
    input.Parts = (count + partRecords - 1) / partRecords;
    input.NoBlocks = noBlocks;
    input.MakePart = [=](std::int64_t k, TCsvPart& part) {
        const std::int64_t first = k * partRecords;
        const std::int64_t last = std::min(count, first + partRecords);
        // The box of the part's first record; boxes are runs of consecutive records.
        std::size_t b = 0;
        while (b < boxes->size() && first >= (*boxes)[b].First + (*boxes)[b].Count) ++b;
        std::int64_t next = first;
        try {
            reader->ForEachBlock(file, first, last, [&](std::int64_t index, TBlock& block) {
                // Set before the selection is looked at, so skipped blocks count as read too and
                // next ends at last unless the pass stopped early.
                next = index + 1;
                while (b < boxes->size() && index >= (*boxes)[b].First + (*boxes)[b].Count) ++b;
                if (b == boxes->size()) return;
                // In a box whose First is 40, record 42 has position 3.
                const std::int64_t position = index - (*boxes)[b].First + 1;
                if (IsSelected((*selected)[b], position))
                    addRows(part, (*boxes)[b], position, block);
            });
            if (next != last) throw EExportError("the file changed while it was read");
        } catch (...) {
            // Everything thrown in the pass lands here, including what addRows throws. A block
            // that cannot be measured must therefore be stored in MeasureError by addRows itself
            // to rank below read faults.
            part.ReadError = std::current_exception();
        }
    };
    return input;
}

void ForEachExportedBlock(
    TFileReader& reader, const std::string& file, const TExportCommandLine& common,
    std::int64_t count,
    const std::function<void(const TBoxRange& box, std::int64_t position, TBlock& block)>& visit) {
    const std::vector<TBoxRange> boxes = BoxRangesOf(file, reader.Summary(file), count);
    const std::vector<std::vector<bool>> selected = SelectedInBoxes(common, boxes);
    // b only moves forward, which relies on the blocks coming in ascending order; the inner loop
    // also steps over boxes with no records.
    std::size_t b = 0;
    reader.ForEachBlock(file, [&](std::int64_t index, TBlock& block) {
        while (b < boxes.size() && index >= boxes[b].First + boxes[b].Count) ++b;
        if (b == boxes.size()) return;
        const std::int64_t position = index - boxes[b].First + 1;
        if (IsSelected(selected[b], position)) visit(boxes[b], position, block);
    });
}

std::int64_t WriteCsvTableInOnePass(const TExportCommandLine& common, const std::string& csvPath,
                                    std::string_view header, const TCsvRowsInOnePass& rowsOf,
                                    int& exitCode) {
    RefuseInputAsTable(common, csvPath);
    TAtomicFile table(csvPath);
    std::ostream& out = table.Stream();
    out << header;
    std::size_t failed = 0;
    std::int64_t blocks = 0;
    // After a failure the table is dropped, so the rows of the inputs after it need not be
    // written; they are still read for their own faults.
    const auto flush = [&](std::string& rows) {
        // The text is emptied even when nothing is written, or it would keep growing through the
        // inputs after a failure.
        if (failed == 0) out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
        rows.clear();
    };
    for (const std::string& file : common.Files) {
        try {
            // When rowsOf throws, the rows it has already flushed stay in the stream, but they go
            // with the table, which is then never committed.
            blocks += rowsOf(file, flush);
        } catch (const std::exception& e) {
            BatchErr() << FileErrorText(file, e.what()) << '\n';
            ++failed;
        }
    }
    return FinishTable(table, common, csvPath, failed, blocks, exitCode);
}
