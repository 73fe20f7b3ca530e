// tervako-batch frames: the frame measurements of each file's blocks as the program's Frames ->
// File writes them, or one CSV table of every block of every file.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"

#include "batch/BatchLocale.h"
#include "batch/CsvCommand.h"
#include "batch/DecimalOption.h"
#include "batch/ExportCommandLine.h"
#include "batch/ParallelFramesExport.h"
#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/datafiles/ReaderFor.h"
#include "core/export/BlocksExport.h"
#include "core/export/CsvTables.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/model/TimeOfDay.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// Measures the enabled frames of each block and writes them either as text exports or as one CSV
// table. The callback of AddFramesCommand settles the options, the X factor and the frame set
// first, so that a usage error stops the run before a recording is read. With --csv,
// WriteFramesCsv has CsvRowsOfFile supply callbacks that fill the table part by part; otherwise
// RunExports calls FramesOfFile for each input, with a target worked out beforehand. Both ways
// share the options and frames by reference, so these must outlive the run.
struct TFramesCommandLine : TBatchCommandLine {
    TExportCommandLine Common;
    std::optional<int> FrameTitle, BlockTime;
    // Negate alone cannot tell "--no-negate" from no option at all, since both leave false;
    // NegateOption->count() does.
    bool Negate = false;
    CLI::Option* NegateOption = nullptr;
    std::optional<int> Polarity;
    int PeakPoints = 0, SlopePoints = 0;
    CLI::Option* PeakPointsOption = nullptr;
    CLI::Option* SlopePointsOption = nullptr;
    // Kept as text because it is parsed later with "." as the decimal separator, whatever the
    // locale, and a bad value is quoted in the error as it was typed.
    std::string X = "3000";
    std::string Csv;
    CLI::Option* CsvOption = nullptr;
};

// Measures every exported block while the file is read, without keeping the blocks, box by box;
// threads: how many parts of a box are read at once.
TJobOutcome FramesOfFile(const std::string& file, const TExportTarget& target,
                         const TExportCommandLine& common, const TFrameSet& frames,
                         const TExportOptions& options, double x, const TTextFormat& format,
                         unsigned threads) {
    const auto reader = ReaderFor(file, CommandReadOptions(common));
    const std::int64_t count = CheckedBlockCount(*reader, file, common.Repair);
    TJobOutcome outcome;
    for (const TBoxExport& box : BoxExports(*reader, file, count, target)) {
        // Positions count within the box, not within the file: "--select 1-3" on a file of two
        // boxes takes the first three blocks of each. The box's First is passed on separately to
        // place them in the file.
        const std::vector<std::int64_t> positions = SelectedPositions(common, box.Box.Count);
        const auto pass = [&](std::ostream& out, std::string_view name) {
            return ParallelFramesExport(out, *reader, file, box.Box.First, box.Box.Count, positions,
                                        frames, options, x, format, threads, name);
        };
        std::string text;
        // Output meant for standard output is collected in memory and handed back in Data, box
        // after box, so that jobs running side by side do not mix their text.
        if (box.Path.empty()) {
            std::ostringstream out;
            text = pass(out, kStandardOutputName);
            outcome.Data += std::move(out).str();
        } else {
            // Commit is reached only when the pass has returned normally; an exception destroys
            // the file object without it. Each box has its own file, so the files of earlier boxes
            // are already committed when a later box fails.
            TAtomicFile out(box.Path);
            try {
                text = pass(out.Stream(), ResultFileName(box.Path));
            } catch (const EInOutError&) {
                // The pass knows only its stream: the error names the output and the system's
                // reason.
                if (!out.Stream()) throw EInOutError(out.WriteErrorText());
                // With the output stream still good the fault lies elsewhere, for example in
                // reading the recording, and the error goes on unchanged.
                throw;
            }
            out.Commit();
        }
        // The newline goes between the result texts of the boxes, not after the last one.
        if (!outcome.Text.empty()) outcome.Text += '\n';
        outcome.Text += text;
    }
    return outcome;
}

// Records per part of the CSV table: a row of some hundred bytes each.
constexpr std::int64_t kCsvPartRecords = 1024;

// The rows of one file's exported blocks in the CSV table, a part of its records at a time.
TCsvInput CsvRowsOfFile(const std::string& file, const TExportCommandLine& common,
                        const std::string& valueTitle, const TFrameSet& frames,
                        const std::vector<int>& enabled, const TExportOptions& options,
                        double factor) {
    return CsvInputOfFile(
        file, common, kCsvPartRecords,
        // Called after this function has returned: the values are copied, the frames and the
        // title live for the whole command.
        [file, &valueTitle, &frames, &enabled, options,
         factor](TCsvPart& part, const TBoxRange&, std::int64_t position, const TBlock& block) {
            // After a block that cannot be measured the input fails: its rows are not needed.
            if (part.MeasureError) return;
            std::vector<double>& values = part.Values;
            // The part's buffer is reused from block to block, so only its first block has to
            // allocate. It needs one element per enabled frame before MeasureFramesInto writes
            // through the bare pointer.
            values.resize(enabled.size());
            try {
                // Measuring comes before the row is begun, so a block that fails leaves no partial
                // row in part.Rows and is not counted.
                MeasureFramesInto(block, position, frames, enabled, options, factor, values.data());
            } catch (...) {
                part.MeasureError = std::current_exception();
                return;
            }
            AppendFramesCsvRow(part.Rows, CsvSourceOf(file, block, position, valueTitle), block,
                               values.data(), values.size());
            ++part.Blocks;
        },
        [] {
            // The export's own error for an empty box.
            TExpoList unused;
            PrepareExport(TBlockList{}, unused);
        });
}

void WriteFramesCsv(const TFramesCommandLine& line, const TFrameSet& frames,
                    const TExportOptions& options, double factor, int& exitCode) {
    const TExportCommandLine& common = line.Common;
    // This one list gives both the header's columns and the values of the rows; taking it twice
    // from differing frame sets would put values under the wrong headings.
    const std::vector<int> enabled = EnabledFrames(frames);
    const std::string valueTitle = CommandSettings(common).YTitle;
    const std::int64_t blocks = WriteCsvTableInParts(
        common, line.Csv, FramesCsvHeader(frames, enabled),
        [&](const std::string& file) {
            return CsvRowsOfFile(file, common, valueTitle, frames, enabled, options, factor);
        },
        exitCode);
    // A negative result means that there is no table to report, so the summary line is left out.
    if (blocks < 0) return;
    BatchOut() << enabled.size() << " frames from " << blocks << " blocks of "
               << common.Files.size() << " files exported in " << ResultFileName(line.Csv)
               << " file\n";
}

} // namespace

std::unique_ptr<TBatchCommandLine> AddFramesCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "frames", "Write the measurements of the enabled frames for each block of each file, as "
                  "the program's Frames -> File writes them, or with --csv one table of all files");
    auto owned = std::make_unique<TFramesCommandLine>();
    // The options and the callback refer to this object on the heap, whose address does not change
    // when the pointer is returned; the caller has to keep it until the command has run.
    TFramesCommandLine& line = *owned;
    AddExportOptions(*cmd, line.Common);
    AddChoiceOption(*cmd, "--frame-title", {{"number", 0}, {"type", 1}}, line.FrameTitle,
                    "The heading of each frame's column (default: type, or as --settings says)");
    AddChoiceOption(*cmd, "--block-time",
                    {{"ms", 0}, {"s", 1}, {"number", 2}, {"min", 3}, {"hours", 4}, {"none", 5}},
                    line.BlockTime,
                    "The first column of each block line (default: min, or as --settings says)");
    // The "!" makes --no-negate store false. Either spelling counts as given, so --no-negate also
    // switches off a negation that the settings file asks for.
    line.NegateOption =
        cmd->add_flag("--negate,!--no-negate", line.Negate,
                      "\"Multiply  -1\": negate the amplitudes, slopes and areas (not the "
                      "times, nor SD)");
    AddChoiceOption(*cmd, "--polarity", {{"auto", 0}, {"up", 1}, {"down", 2}}, line.Polarity,
                    "The direction of the responses that the peak and kinetics kinds measure: auto "
                    "(the larger excursion from the baseline), up or down (default: auto, or as "
                    "--settings says)");
    line.PeakPointsOption = AddDecimalOption(
        *cmd, "--peak-points", line.PeakPoints,
        "The peak is the largest mean of N neighbouring samples, N odd from 1 to 99 (default: 1, "
        "or as --settings says)");
    line.PeakPointsOption->type_name("N");
    line.SlopePointsOption = AddDecimalOption(
        *cmd, "--slope-points", line.SlopePoints,
        "The slopes are least-squares fits over P consecutive samples, 2 to 99 (default: 2, or as "
        "--settings says)");
    line.SlopePointsOption->type_name("P");
    cmd->add_option("--x", line.X,
                    "X of the program's question \"use only for current, else X=3000\": every "
                    "value is multiplied by 3000 / X")
        ->capture_default_str();
    line.CsvOption = cmd->add_option("--csv", line.Csv,
                                     "Write one CSV table of every exported block of every file "
                                     "instead: file, channel, unit, block, time, start_s (the "
                                     "sweep's start in s from the recording's start), comment, "
                                     "then one column per enabled measurement frame headed with "
                                     "its kind and unit; full precision, \".\" decimals, an "
                                     "empty cell for a value that cannot be found")
                         ->check(NonEmptyPath);

    cmd->callback([&line, &exitCode] {
        TExportCommandLine& common = line.Common;
        const bool csv = line.CsvOption->count() > 0;
        if (csv && common.OutOption->count() > 0)
            throw CLI::ValidationError("--csv", "--csv and -o cannot be given together");
        // The settings file's values are the base and must be read first; each option given below
        // then replaces just its own field.
        TExportOptions options = BaseExportOptions(common);
        if (line.FrameTitle) options.ExportFrameTitle = *line.FrameTitle;
        if (line.BlockTime) options.ExportBlockTime = *line.BlockTime;
        if (line.NegateOption->count() > 0) options.ExportNegate = line.Negate;
        if (line.Polarity) options.Measure.Polarity = static_cast<TPolarity>(*line.Polarity);
        if (line.PeakPointsOption->count() > 0) {
            options.Measure.PeakPoints = CheckedPeakPoints(line.PeakPoints);
        }
        if (line.SlopePointsOption->count() > 0) {
            options.Measure.SlopePoints = CheckedSlopePoints(line.SlopePoints);
        }
        if (common.SelectOption->count() > 0) CheckSelectionForm(common.Select);

        const TTextFormat format = LocaleTextFormat();
        // X is checked before any file is read or written. Like every number of the command line
        // it is written with ".", whatever the locale; a bad one is a usage error.
        const std::optional<double> x = ParseX(line.X, ".");
        if (!x)
            throw CLI::ValidationError("--x",
                                       "'" + line.X + "' is not a number (written with \".\")");
        double factor = 0;
        try {
            // The factor is 3000 / X, so X = 1500 doubles the values and the default 3000 leaves
            // them as they are. Only the CSV table uses it; the text export gets X itself, and for
            // it this call serves as the check of X.
            factor = FrameFactor(*x);
        } catch (const EXTooSmall& e) {
            // Handlers are tried in order, so this one has to stand before the general one to keep
            // its own wording.
            throw CLI::ValidationError("--x", line.X + ": " + e.what());
        } catch (const std::exception& e) {
            throw CLI::ValidationError("--x", "'" + line.X + "': " + e.what());
        }
        const TFrameSet frames = CommandFrameSet(common);
        // The table must branch off before ExportTargets, which refuses several inputs without -o,
        // while --csv takes any number of them.
        if (csv) {
            WriteFramesCsv(line, frames, options, factor, exitCode);
            return;
        }
        // All targets are settled before the first job starts, because clashes between inputs can
        // only be seen with the whole list at hand.
        const auto targets = ExportTargets(common, kFramesExportSuffix);
        // The cores left over when there are fewer files than jobs read parts of each file.
        RunExports(
            common, targets,
            [&](std::size_t i, const TExportTarget& target) {
                // Runs on several jobs at once, so it may only read what it captures. The index i
                // ties the input to its target and to its share of the threads.
                return FramesOfFile(common.Files[i], target, common, frames, options, *x, format,
                                    ThreadsPerFile(common, i));
            },
            exitCode);
    });
    return owned;
}
