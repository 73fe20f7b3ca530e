// tervako-batch blocks: the samples of each file's blocks as the program's Blocks -> File writes
// them.
#include "batch/BatchCommands.h"

#include "batch/BatchLocale.h"
#include "batch/ExportCommandLine.h"
#include "core/datafiles/ReaderFor.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"

#include <sstream>

namespace {

struct TBlocksCommandLine {
    TExportCommandLine Common;
    std::optional<int> View, BlockTitle, RowTitle;
    std::string Base, Norm;
    CLI::Option* BaseOption = nullptr;
    CLI::Option* NormOption = nullptr;
    CLI::Option* LongOption = nullptr;
    bool Long = false;
};

TJobOutcome ExportOneFile(const std::string& file, const TExportTarget& target,
                          const TExportCommandLine& common, const TViewSettings& settings,
                          const TExportOptions& options, const TTextFormat& format) {
    const auto reader = ReaderFor(file, LocaleTimeSeparator());
    const std::int64_t count = CheckedBlockCount(*reader, file, common.Repair);
    TBlockList box;
    reader->ReadBlocks(file, box);
    if (static_cast<std::int64_t>(box.size()) != count)
        throw EExportError("the file changed while it was read");
    if (common.SelectOption->count() > 0) SelectPositions(box, SelectedPositions(common, count));
    TExpoList list;
    PrepareExport(box, list);
    box.clear();

    TJobOutcome outcome;
    if (!options.ExportAsTable) {
        outcome.Text = ExportBlocksLong(target.Path, settings, list);
    } else if (target.Path.empty()) {
        std::ostringstream out;
        outcome.Text = ExportBlocks(out, kStandardOutputName, settings, list, options, format);
        outcome.Data = std::move(out).str();
    } else {
        outcome.Text = ExportBlocks(target.Path, settings, list, options, format);
    }
    return outcome;
}

} // namespace

void AddBlocksCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "blocks", "Write the samples of the blocks of each file as a table, one column per block, "
                  "as the program's Blocks -> File writes them");
    static TBlocksCommandLine line;
    line = {}; // afresh for every command line that RunBatch parses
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

    cmd->callback([&exitCode] {
        TExportCommandLine& common = line.Common;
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
                return ExportOneFile(common.Files[i], target, common, settings, options, format);
            },
            exitCode);
    });
}
