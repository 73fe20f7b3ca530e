// tervako-batch blocks: the samples of each file's blocks as the program's Blocks -> File writes
// them.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"

#include "batch/BatchLocale.h"
#include "batch/CsvCommand.h"
#include "batch/ExportCommandLine.h"
#include "batch/ParallelBlocksExport.h"
#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/datafiles/ReaderFor.h"
#include "core/export/BlocksExport.h"
#include "core/export/CsvTables.h"
#include "core/export/ExportPreparation.h"

#include <cerrno>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

struct TBlocksCommandLine : TBatchCommandLine {
    TExportCommandLine Common;
    std::optional<int> View, BlockTitle, RowTitle;
    std::string Base, Norm;
    CLI::Option* BaseOption = nullptr;
    CLI::Option* NormOption = nullptr;
    CLI::Option* LongOption = nullptr;
    bool Long = false;
    std::string Csv;
    CLI::Option* CsvOption = nullptr;
};

// The least memory of a band of a file exported beside others: smaller bands would cost more in
// reading the file again than they save.
constexpr std::size_t kLeastBandBytes = 2u << 20;

// One box of a file checked for its export: where it goes, its exported positions and size.
struct TCheckedBox {
    const TBoxExport* Export = nullptr;
    std::vector<std::int64_t> Positions; // box order, each once; empty: all
    TBlocksTableShape Shape;
};

TCheckedBox CheckBox(TFileReader& reader, const std::string& file, const TBoxExport& box,
                     const TExportCommandLine& common, const TViewSettings& settings,
                     const TExportOptions& options, unsigned threads) {
    TCheckedBox checked;
    checked.Export = &box;
    // A selection outside the box is reported after the faults of reading it, as the program
    // loads the box before it marks the selection.
    std::exception_ptr selectionError;
    try {
        checked.Positions = BoxOrder(SelectedPositions(common, box.Box.Count));
    } catch (const ESelectionError&) {
        selectionError = std::current_exception();
    }
    // "Long Entry" measures nothing.
    checked.Shape = CheckBlocksBox(reader, file, box.Box.First, box.Box.Count, checked.Positions,
                                   selectionError, settings, options.ExportAsTable, threads);
    return checked;
}

// Writes the table of a checked box to out and returns the result text naming name.
std::string WriteBox(std::ostream& out, std::string_view name, TFileReader& reader,
                     const std::string& file, const TCheckedBox& box, const TViewSettings& settings,
                     const TExportOptions& options, const TTextFormat& format,
                     const TBlocksTableRun& run) {
    const TFileBlocksSource source(reader, file, box.Export->Box.First, box.Export->Box.Count,
                                   box.Positions);
    WriteBlocksTable(out, source, box.Shape, settings, options, format, run);
    return std::to_string(source.Columns()) + " blocks exported in " + std::string(name) + " file";
}

// The boxes of one file, each read as often as its table needs and never held. To standard
// output every box is checked before the first byte goes out; to files each box is checked and
// written in turn, as the program exports one box after another.
TJobOutcome ExportOneFile(const std::string& file, const TExportTarget& target,
                          const TExportCommandLine& common, const TViewSettings& settings,
                          const TExportOptions& options, const TTextFormat& format,
                          unsigned threads) {
    const auto reader = ReaderFor(file, CommandReadOptions(common));
    const std::int64_t count = CheckedBlockCount(*reader, file, common.Repair);
    const std::vector<TBoxExport> exports = BoxExports(*reader, file, count, target);
    TJobOutcome outcome;
    const auto addText = [&outcome](const std::string& text) {
        if (!outcome.Text.empty()) outcome.Text += '\n';
        outcome.Text += text;
    };
    const auto check = [&](const TBoxExport& box) {
        return CheckBox(*reader, file, box, common, settings, options, threads);
    };
    // Files exported side by side share the memory of one, each its part as of its threads.
    TBlocksTableRun run;
    run.Threads = threads;
    run.BandBytes = std::max<std::size_t>(kLeastBandBytes,
                                          run.BandBytes * threads / TJobRunner(common.Jobs).Jobs());
    if (target.Path.empty()) {
        std::vector<TCheckedBox> boxes;
        for (const TBoxExport& box : exports) boxes.push_back(check(box));
        for (const TCheckedBox& box : boxes) {
            if (!options.ExportAsTable) {
                addText(ExportBlocksLong(box.Export->Path, settings, {}));
                continue;
            }
            try {
                errno = 0;
                addText(WriteBox(BatchOut(), kStandardOutputName, *reader, file, box, settings,
                                 options, format, run));
                BatchOut().flush();
            } catch (const EInOutError&) {
                if (!BatchOut()) throw EInOutError(StandardOutputErrorText(errno));
                throw;
            }
            // The export is done only when its bytes are out (a full disk, a closed pipe).
            if (!BatchOut()) throw EInOutError(StandardOutputErrorText(errno));
        }
        return outcome;
    }
    for (const TBoxExport& box : exports) {
        const TCheckedBox checked = check(box);
        if (!options.ExportAsTable) {
            addText(ExportBlocksLong(box.Path, settings, {}));
            continue;
        }
        TAtomicFile out(box.Path);
        try {
            addText(WriteBox(out.Stream(), ResultFileName(box.Path), *reader, file, checked,
                             settings, options, format, run));
        } catch (const EInOutError&) {
            // The table knows only its stream; the user needs the file's name (a full disk).
            if (!out.Stream()) throw EInOutError(out.WriteErrorText());
            throw;
        }
        out.Commit();
    }
    return outcome;
}

// The rows of the samples table held before they go out.
constexpr std::size_t kCsvFlushBytes = std::size_t{1} << 20;

// The rows of one file's exported blocks in the samples table, one per sample, in one pass over
// the file.
std::int64_t CsvSamplesOfFile(const std::string& file, const TExportCommandLine& common,
                              const std::string& valueTitle,
                              const std::function<void(std::string&)>& flush) {
    const auto reader = ReaderFor(file, CommandReadOptions(common));
    const std::int64_t count = CheckedBlockCount(*reader, file, common.Repair);
    std::string rows;
    std::int64_t blocks = 0;
    ForEachExportedBlock(
        *reader, file, common, count, [&](const TBoxRange&, std::int64_t position, TBlock& block) {
            AppendBlocksCsvRows(rows, CsvSourceOf(file, block, position, valueTitle), block);
            ++blocks;
            if (rows.size() >= kCsvFlushBytes) flush(rows);
        });
    flush(rows);
    if (blocks == 0) throw EExportError("There are no blocks to export");
    return blocks;
}

void WriteBlocksCsv(const TBlocksCommandLine& line, int& exitCode) {
    const TExportCommandLine& common = line.Common;
    const std::string valueTitle = CommandSettings(common).YTitle;
    const std::int64_t blocks = WriteCsvTableInOnePass(
        common, line.Csv, kBlocksCsvHeader,
        [&](const std::string& file, const std::function<void(std::string&)>& flush) {
            return CsvSamplesOfFile(file, common, valueTitle, flush);
        },
        exitCode);
    if (blocks < 0) return;
    BatchOut() << blocks << " blocks of " << common.Files.size() << " files exported in "
               << ResultFileName(line.Csv) << " file\n";
}

} // namespace

std::unique_ptr<TBatchCommandLine> AddBlocksCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "blocks", "Write the samples of the blocks of each file as a table, one column per block, "
                  "as the program's Blocks -> File writes them");
    auto owned = std::make_unique<TBlocksCommandLine>();
    TBlocksCommandLine& line = *owned;
    AddExportOptions(*cmd, line.Common);
    AddChoiceOption(*cmd, "--view",
                    {{"real", dvReal}, {"line", dvLine}, {"norp", dvNorP}, {"norn", dvNorN}},
                    line.View, "The view of the values (default real)");
    line.BaseOption = cmd->add_option(
        "--base", line.Base,
        "The baseline window START,FINISH in ms (default: the span of frame 0 of the frame set)");
    line.NormOption = cmd->add_option(
        "--norm", line.Norm,
        "The normalisation window START,FINISH in ms (default: the span of frame 1)");
    AddChoiceOption(*cmd, "--title", {{"time", 0}, {"number", 1}, {"comment", 2}}, line.BlockTitle,
                    "The title of each column (default: time, or as --settings says)");
    AddChoiceOption(*cmd, "--row-title", {{"number", 0}, {"time", 1}}, line.RowTitle,
                    "The title of each row (default: time, or as --settings says)");
    line.LongOption = cmd->add_flag("--long,!--table", line.Long,
                                    "\"Long Entry\": as in the program, nothing is written and "
                                    "the result is \"Not Work\" (--table: the table)");
    line.CsvOption =
        cmd->add_option("--csv", line.Csv,
                        "Write one CSV table of the samples of every exported block of every file "
                        "instead, a row per sample: file, channel, unit, block, time_ms, value "
                        "(physical units, full precision, \".\" decimals)")
            ->check(NonEmptyPath);

    cmd->callback([&line, &exitCode] {
        TExportCommandLine& common = line.Common;
        if (line.CsvOption->count() > 0) {
            if (common.OutOption->count() > 0)
                throw CLI::ValidationError("--csv", "--csv and -o cannot be given together");
            if (common.SelectOption->count() > 0) CheckSelectionForm(common.Select);
            WriteBlocksCsv(line, exitCode);
            return;
        }
        TExportOptions options = BaseExportOptions(common);
        if (line.BlockTitle) options.ExportBlockTitle = *line.BlockTitle;
        if (line.RowTitle) options.ExportRowTitle = *line.RowTitle;
        if (line.LongOption->count() > 0) options.ExportAsTable = !line.Long;
        if (common.SelectOption->count() > 0) CheckSelectionForm(common.Select);

        const TFrameSet frames = CommandFrameSet(common);
        TViewSettings settings;
        settings.View = static_cast<TViewType>(line.View.value_or(dvReal));
        settings.BaseFrame = line.BaseOption->count() > 0 ? ParseSpanOption("--base", line.Base)
                                                          : frames.Frame(0).Span;
        settings.NormFrame = line.NormOption->count() > 0 ? ParseSpanOption("--norm", line.Norm)
                                                          : frames.Frame(1).Span;
        const TTextFormat format = LocaleTextFormat();
        const auto targets = ExportTargets(common, BlocksExportSuffix(settings.View));
        RunExports(
            common, targets,
            [&](std::size_t i, const TExportTarget& target) {
                return ExportOneFile(common.Files[i], target, common, settings, options, format,
                                     ThreadsPerFile(common, i));
            },
            exitCode);
    });
    return owned;
}
