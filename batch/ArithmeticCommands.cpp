// tervako-batch average, subtract-baseline and subtract: the program's sweep arithmetic on the
// boxes of each file, written as the samples table of `blocks --csv`.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"

#include "batch/CsvCommand.h"
#include "batch/DecimalOption.h"
#include "batch/ExportCommandLine.h"
#include "core/boxes/BlockArithmetic.h"
#include "core/boxes/TBlockAverage.h"
#include "core/datafiles/ReaderFor.h"
#include "core/export/BlocksExport.h"
#include "core/export/CsvTables.h"

#include <iostream>
#include <map>
#include <memory>

namespace {

// Runs the three arithmetic commands along one path: AddArithmeticCommands binds each command's
// options to its own values, and the command's callback hands these to RunArithmetic. That opens a
// reader for each input and passes it to the function for the chosen operation. Each of these
// functions walks the selected blocks box by box and feeds its results to a TResultRows, which
// numbers them and gathers the CSV text. Take must come last, because it moves that text out as
// the file's outcome.
enum class TOperation { Average, Baseline, Reference };

struct TArithmeticCommandLine {
    TExportCommandLine Common;
    std::string Csv;
    bool Deviation = false;     // average --deviation
    std::int64_t Reference = 0; // subtract --reference, 1-based
};

// The command lines of the three commands, each its own.
struct TArithmeticCommandLines : TBatchCommandLine {
    // Kept apart because registering a command also stores option pointers such as
    // Common.SelectOption. With shared values the last command added would overwrite those of the
    // others.
    TArithmeticCommandLine Average, Baseline, Reference;
};

// The result blocks of the boxes of one file, appended as table rows: numbered from 1 in each
// result box, with the input's path and the source's channel and unit.
class TResultRows {
public:
    // Keeps references to both strings, so they must outlive this object.
    TResultRows(const std::string& file, const std::string& valueTitle)
        : m_File(file), m_ValueTitle(valueTitle) {}

    // A result of the box whose first block is boxFirst (results of one box come together).
    void Add(std::int64_t boxFirst, const TBlock& result) {
        // A change of box restarts the numbering. With --deviation, boxes starting at blocks 0 and
        // 5 give the numbers 1, 2 and again 1, 2, while m_Blocks reaches 4. If results of two
        // boxes came interleaved, numbers would repeat within a box.
        if (boxFirst != m_Box) {
            m_Box = boxFirst;
            m_Number = 0;
        }
        ++m_Number;
        ++m_Blocks;
        AppendBlocksCsvRows(m_Outcome.Data, CsvSourceOf(m_File, result, m_Number, m_ValueTitle),
                            result);
    }

    // Ends the collecting: the outcome is moved out, so call it once, after the last Add. A file
    // that gave no result is an error, not an empty table part.
    TJobOutcome Take() {
        if (m_Blocks == 0) throw EArithmeticError(kNoBlocksText);
        m_Outcome.Text = std::to_string(m_Blocks);
        return std::move(m_Outcome);
    }

private:
    const std::string& m_File;
    const std::string& m_ValueTitle;
    // Block indices start at 0, so -1 matches no box and the first Add always starts a new one.
    std::int64_t m_Box = -1;
    std::int64_t m_Number = 0;
    std::int64_t m_Blocks = 0;
    TJobOutcome m_Outcome;
};

TJobOutcome AverageOfFile(TFileReader& reader, const std::string& file, std::int64_t count,
                          const TArithmeticCommandLine& line, TResultRows& rows) {
    // One running average per box, by the box's first block; a map keeps them in file order.
    std::map<std::int64_t, TBlockAverage> averages;
    ForEachExportedBlock(
        reader, file, line.Common, count,
        [&](const TBoxRange& box, std::int64_t position, TBlock& block) {
            // try_emplace builds the average only for the first block of a box and finds the
            // existing one for later blocks. A box with no selected block gets no entry, so no
            // average of nothing is written.
            averages.try_emplace(box.First, line.Deviation).first->second.Add(block, position);
        });
    for (const auto& [first, average] : averages) {
        rows.Add(first, average.Average());
        // Added right after the average of the same box, so the average is block 1 and the
        // deviation block 2.
        if (line.Deviation) rows.Add(first, average.Deviation());
    }
    return rows.Take();
}

TJobOutcome BaselinesOfFile(TFileReader& reader, const std::string& file, std::int64_t count,
                            const TArithmeticCommandLine& line, TResultRows& rows) {
    // The window is the same for all boxes and blocks of the file; each block's own mean over it
    // is what gets subtracted.
    const TFrameSpan base = CommandFrameSet(line.Common).Frame(0).Span;
    ForEachExportedBlock(reader, file, line.Common, count,
                         [&](const TBoxRange& box, std::int64_t position, TBlock& block) {
                             rows.Add(box.First, SubtractBaseline(block, base, position));
                         });
    return rows.Take();
}

TJobOutcome ReferenceOfFile(TFileReader& reader, const std::string& file, std::int64_t count,
                            const TArithmeticCommandLine& line, TResultRows& rows) {
    // The reference of each box first: it may stand after the blocks it is taken from.
    std::map<std::int64_t, TBlock> references;
    for (const TBoxRange& box : BoxRangesOf(file, reader.Summary(file), count)) {
        // Checked for every box, including one from which --select takes no block: --reference 4
        // fails the whole file if one of its boxes has 3 blocks.
        if (line.Reference > box.Count)
            throw EArithmeticError("--reference " + std::to_string(line.Reference) +
                                   " is past the end of " + box.Name + " (" +
                                   std::to_string(box.Count) + " blocks)");
        // From the 1-based position in the box to the 0-based index in the file: position 3 of a
        // box starting at index 10 is 10 + 3 - 1 = 12, read as the half-open range 12 to 13.
        const std::int64_t index = box.First + line.Reference - 1;
        reader.ForEachBlock(file, index, index + 1, [&](std::int64_t, TBlock& block) {
            // Read directly by index, so the reference need not be among the blocks chosen by
            // --select.
            references[box.First].Assign(block);
        });
        // Without an entry here, references.at in the second pass would throw an error that tells
        // the user nothing.
        if (references.count(box.First) == 0)
            throw EArithmeticError("the file changed while it was read");
    }
    // The first block taking part in each box, whose size the others and the reference share.
    std::map<std::int64_t, TBlock> firsts;
    ForEachExportedBlock(reader, file, line.Common, count,
                         [&](const TBoxRange& box, std::int64_t position, TBlock& block) {
                             const TBlock& reference = references.at(box.First);
                             const auto [first, isFirst] = firsts.try_emplace(box.First);
                             // The reference is checked once per box, against the first block
                             // taking part. Later blocks are compared with that first block
                             // instead, which ties them to the reference too.
                             if (isFirst) {
                                 first->second.Assign(block);
                                 CheckReference(block, reference);
                             }
                             CheckLikeFirst(first->second, block, position);
                             // The reference block is not skipped when it is selected. Numbers
                             // count results, not positions: --select 2-3 gives blocks 1 and 2 in
                             // the table.
                             rows.Add(box.First,
                                      SubtractReference(block, reference, line.Reference));
                         });
    return rows.Take();
}

void RunArithmetic(TOperation operation, const TArithmeticCommandLine& line, int& exitCode) {
    const TExportCommandLine& common = line.Common;
    if (common.SelectOption->count() > 0) CheckSelectionForm(common.Select);
    const std::string valueTitle = CommandSettings(common).YTitle;
    // A frames file that cannot be read, or a --frame, fails the command before any input is
    // read.
    (void)CommandFrameSet(common);
    const std::int64_t blocks = WriteCsvTable(
        common, line.Csv, kBlocksCsvHeader,
        [&](const std::string& file) {
            // Reader and rows belong to this one call, since files may be processed in parallel;
            // the calls share only values they do not change.
            const auto reader = ReaderFor(file, CommandReadOptions(common));
            const std::int64_t count = CheckedBlockCount(*reader, file, common.Repair);
            TResultRows rows(file, valueTitle);
            switch (operation) {
            case TOperation::Average:
                return AverageOfFile(*reader, file, count, line, rows);
            case TOperation::Baseline:
                return BaselinesOfFile(*reader, file, count, line, rows);
            // Leaves the switch for the return below it, so every path returns a value without a
            // default case.
            case TOperation::Reference:
                break;
            }
            return ReferenceOfFile(*reader, file, count, line, rows);
        },
        exitCode);
    // A negative count means there is no table to report, so the summary is left out.
    if (blocks < 0) return;
    BatchOut() << blocks << " blocks of " << common.Files.size() << " files written in "
               << ResultFileName(line.Csv) << " file\n";
}

// The options every arithmetic command takes: those of the exports that choose and read the
// blocks, and the table.
void AddArithmeticOptions(CLI::App& cmd, TArithmeticCommandLine& line) {
    // The options write straight into line, which must therefore stay at the same address until
    // parsing is over.
    TExportCommandLine& common = line.Common;
    cmd.add_option("--csv", line.Csv,
                   "Write the result blocks to this CSV table, a row per sample: file, channel, "
                   "unit, block (1-based in the result box), time_ms, value (physical units, full "
                   "precision, \".\" decimals), as `blocks --csv` writes it")
        ->required()
        ->check(NonEmptyPath);
    cmd.add_option("--settings", common.Settings,
                   "Take the unit of files that name none from this settings file (section "
                   "\"Options\", key \"YTitle\")")
        ->check(NonEmptyPath);
    CLI::Option* framesFile =
        cmd.add_option("--frames", common.FramesFile,
                       "The frame set from this frames file; its frame 0 is the baseline window "
                       "(default: the program's frames, frame 0 1-10 ms)")
            ->check(NonEmptyPath);
    AddFrameOption(cmd, common, framesFile);
    common.SelectOption = cmd.add_option(
        "--select", common.Select,
        "The 1-based box positions that take part, as \"1-3,5,7-9\" (default: all blocks)");
    cmd.add_flag("--repair", common.Repair,
                 "Read the whole records of a file whose size is not a multiple of 1082 bytes");
    AddSegmentOption(cmd, common.SegmentMs);
    AddDecimalOption(cmd, "--jobs", common.Jobs,
                     "Files processed in parallel (default: the number of cores)", 1u);
    cmd.add_option("FILE", common.Files, RecordingsHelp())->required();
}

} // namespace

// The callbacks hold references into the returned object and to exitCode, so both must live until
// parsing has run them. Returning the unique_ptr moves only the pointer; the values stay where
// they are on the heap.
std::unique_ptr<TBatchCommandLine> AddArithmeticCommands(CLI::App& app, int& exitCode) {
    auto owned = std::make_unique<TArithmeticCommandLines>();
    TArithmeticCommandLine& average = owned->Average;
    auto* avg = app.add_subcommand(
        "average", "Average the blocks of each box of each file sample by sample, as the "
                   "program's Blocks > Average does; one result block per box");
    AddArithmeticOptions(*avg, average);
    avg->add_flag("--deviation", average.Deviation,
                  "Also write the standard deviation of each box as a second block");
    avg->callback([&average, &exitCode] { RunArithmetic(TOperation::Average, average, exitCode); });

    TArithmeticCommandLine& baseline = owned->Baseline;
    auto* base = app.add_subcommand(
        "subtract-baseline", "Subtract from each block the mean of its baseline window (frame 0), "
                             "as the program's Blocks > Subtract Baseline does");
    AddArithmeticOptions(*base, baseline);
    base->callback(
        [&baseline, &exitCode] { RunArithmetic(TOperation::Baseline, baseline, exitCode); });

    TArithmeticCommandLine& reference = owned->Reference;
    auto* sub = app.add_subcommand(
        "subtract", "Subtract a reference block of the same box from each block sample by "
                    "sample, as the program's Blocks > Subtract Reference does");
    AddArithmeticOptions(*sub, reference);
    // Required because the field's initial 0 is no position: ReferenceOfFile would turn it into
    // the index before the box.
    AddDecimalOption(*sub, "--reference", reference.Reference,
                     "The 1-based position of the reference block in each box", std::int64_t{1})
        ->required()
        ->type_name("N");
    sub->callback(
        [&reference, &exitCode] { RunArithmetic(TOperation::Reference, reference, exitCode); });
    return owned;
}
