// tervako-batch fit: the decay fit of every enabled measurement frame of each exported block of
// every file, in one CSV table.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"

#include "batch/CsvCommand.h"
#include "batch/DecimalOption.h"
#include "batch/ExportCommandLine.h"
#include "core/base/Errors.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FitsCsv.h"
#include "core/export/FramesExport.h"

#include <iostream>
#include <memory>

namespace {

// Builds the fit command and runs it once its options are parsed. AddFitCommand binds the options
// to a heap object, and its callback lays the given ones over the settings file's, then prepares
// the frame set, the enabled frames and the value title. WriteCsvTableInParts then asks
// FitRowsOfFile for the input of a file; that function fits nothing itself but returns callbacks
// that append rows to a part as blocks arrive. These refer to locals of the command's callback,
// which must stay alive and unchanged until the table is written.
struct TFitCommandLine : TBatchCommandLine {
    TExportCommandLine Common;
    std::optional<int> Model, Offset, From, Polarity;
    // 0 is no valid number of points, only the value before parsing; PeakPointsOption->count()
    // tells whether the option was given, and only then is the number checked and used.
    int PeakPoints = 0;
    CLI::Option* PeakPointsOption = nullptr;
    std::string Csv;
};

// Records per part of the table: a fit costs far more than a measurement, so the parts are
// smaller than those of the frames table and a file of some hundred blocks still keeps every
// job busy.
constexpr std::int64_t kFitPartRecords = 64;

TCsvInput FitRowsOfFile(const std::string& file, const TExportCommandLine& common,
                        const std::string& valueTitle, const TFrameSet& frames,
                        const std::vector<int>& enabled, const TMeasureOptions& options,
                        TDecayModel model) {
    return CsvInputOfFile(
        file, common, kFitPartRecords,
        // Called after this function has returned: the values are copied, the frames and the
        // title live for the whole command.
        [file, &valueTitle, &frames, &enabled, options,
         model](TCsvPart& part, const TBoxRange&, std::int64_t position, const TBlock& block) {
            // After a block that cannot be fitted the input fails: its rows are not needed.
            if (part.MeasureError) return;
            // The exception is kept in the part instead of leaving the block callback, and the
            // test above then skips the part's remaining blocks. Rows appended for earlier blocks
            // stay in part.Rows, so whoever takes the part has to look at MeasureError before
            // using them.
            try {
                AppendFitsCsvRows(part.Rows, CsvSourceOf(file, block, position, valueTitle), block,
                                  frames, enabled, options, model);
            } catch (...) {
                part.MeasureError = std::current_exception();
                return;
            }
            ++part.Blocks;
        },
        [] {
            // The exports' own error for an empty box.
            TExpoList unused;
            PrepareExport(TBlockList{}, unused);
        });
}

// The shared options of the CSV tables, less the output files of the text exports.
void AddFitInputOptions(CLI::App& cmd, TExportCommandLine& line) {
    cmd.add_option("--settings", line.Settings,
                   "Take the measure options (polarity, peak points, fit offset and fit from) "
                   "from this settings file; the options given here override it")
        ->check(NonEmptyPath);
    CLI::Option* framesFile =
        cmd.add_option("--frames", line.FramesFile,
                       "The frame set from this frames file (default: the program's five frames, "
                       "1-10 .. 41-50 ms, all enabled)")
            ->check(NonEmptyPath);
    AddFrameOption(cmd, line, framesFile);
    // The callback calls count() on this pointer, so it has to be set here. OutOption gets no
    // option in this command and stays null: it must not be dereferenced.
    line.SelectOption =
        cmd.add_option("--select", line.Select,
                       "The 1-based box positions to fit, as \"1-3,5,7-9\" (default: all blocks)");
    cmd.add_flag("--repair", line.Repair,
                 "Read the whole records of a file whose size is not a multiple of 1082 bytes");
    AddSegmentOption(cmd, line.SegmentMs);
    AddDecimalOption(cmd, "--jobs", line.Jobs,
                     "Parts of the files fitted in parallel (default: the number of cores)", 1u);
    cmd.add_option("FILE", line.Files, RecordingsHelp())->required();
}

} // namespace

std::unique_ptr<TBatchCommandLine> AddFitCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "fit", "Fit one or two exponential decays to every enabled measurement frame (2 onward) "
               "of each block of each file, from the frame's peak (or its start) to its end, and "
               "write one CSV table of the fits");
    // The options and the callback hold references into this object. Returning the unique_ptr
    // moves only the pointer, so they stay valid, but the caller must keep the result until
    // parsing and the callback are over.
    auto owned = std::make_unique<TFitCommandLine>();
    TFitCommandLine& line = *owned;
    AddChoiceOption(*cmd, "--model", {{"mono", 0}, {"bi", 1}}, line.Model,
                    "mono: A1 exp(-(t - t0)/tau1) + C; bi: two decays, tau1 < tau2, and their "
                    "amplitude-weighted tau_w (default: mono)");
    AddChoiceOption(*cmd, "--offset", {{"free", 0}, {"baseline", 1}}, line.Offset,
                    "C fitted, or fixed to the block's baseline mean (the mean of frame 0's "
                    "window) (default: free, or as --settings says)");
    AddChoiceOption(*cmd, "--from", {{"peak", 0}, {"start", 1}}, line.From,
                    "The fit window starts at the frame's peak, as the Peak kind finds it, or at "
                    "the frame's start; it ends at the frame's end (default: peak, or as "
                    "--settings says)");
    AddChoiceOption(*cmd, "--polarity", {{"auto", 0}, {"up", 1}, {"down", 2}}, line.Polarity,
                    "The direction of the responses whose peak starts the fit: auto (the larger "
                    "excursion from the baseline), up or down (default: auto, or as --settings "
                    "says)");
    line.PeakPointsOption = AddDecimalOption(
        *cmd, "--peak-points", line.PeakPoints,
        "The peak is the largest mean of N neighbouring samples, N odd from 1 to 99 (default: 1, "
        "or as --settings says)");
    line.PeakPointsOption->type_name("N");
    AddFitInputOptions(*cmd, line.Common);
    // The header's last two characters are cut off so that the help sentence can go on after the
    // column names; if the header's ending changes length, the 2 has to change with it.
    cmd->add_option("--csv", line.Csv,
                    "The table: a row per block and enabled frame, " +
                        FitsCsvHeader().substr(0, FitsCsvHeader().size() - 2) +
                        "; full precision, \".\" decimals, an empty cell for a value the fit "
                        "does not give; status ok, no-convergence, out-of-range or too-few-points")
        ->required()
        ->check(NonEmptyPath);

    cmd->callback([&line, &exitCode] {
        TExportCommandLine& common = line.Common;
        // The settings file's values come first and the given options replace them one by one. The
        // casts are unchecked, so the numbers in the choice lists above must equal the enum
        // values: "--from start" stores 1, which becomes TFitFrom's value 1.
        TMeasureOptions options = BaseExportOptions(common).Measure;
        if (line.Offset) options.FitOffset = static_cast<TFitOffset>(*line.Offset);
        if (line.From) options.FitFrom = static_cast<TFitFrom>(*line.From);
        if (line.Polarity) options.Polarity = static_cast<TPolarity>(*line.Polarity);
        if (line.PeakPointsOption->count() > 0) {
            options.PeakPoints = CheckedPeakPoints(line.PeakPoints);
        }
        // The model is not taken from the settings: without --model, value_or gives 0 and so Mono;
        // "bi" stores 1 and gives Bi.
        const TDecayModel model = line.Model.value_or(0) == 1 ? TDecayModel::Bi : TDecayModel::Mono;
        if (common.SelectOption->count() > 0) CheckSelectionForm(common.Select);

        const TFrameSet frames = CommandFrameSet(common);
        // Frame 0 gives the baseline, so an empty set is refused before any recording is read; a
        // set of frame 0 alone passes.
        if (frames.Count() < 1) throw EExportError("The frame set has no baseline frame");
        const std::vector<int> enabled = EnabledFrames(frames);
        const std::string valueTitle = CommandSettings(common).YTitle;
        const std::int64_t blocks = WriteCsvTableInParts(
            common, line.Csv, FitsCsvHeader(),
            [&](const std::string& file) {
                return FitRowsOfFile(file, common, valueTitle, frames, enabled, options, model);
            },
            exitCode);
        if (blocks < 0) return;
        // The count is blocks times enabled frames, so 10 blocks and 4 frames give 40 fits,
        // including those whose status is not ok. The cast keeps the product in 64 bits.
        BatchOut() << blocks * static_cast<std::int64_t>(enabled.size()) << " fits from " << blocks
                   << " blocks of " << common.Files.size() << " files exported in "
                   << ResultFileName(line.Csv) << " file\n";
    });
    return owned;
}
