// tervako-batch events: the events of each file's blocks by threshold, template or
// deconvolution, as one CSV table of every event and, with --per-block, one of every block.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"

#include "batch/CsvCommand.h"
#include "batch/DecimalOption.h"
#include "batch/ExportCommandLine.h"
#include "batch/TJobRunner.h"
#include "core/base/TAtomicFile.h"
#include "core/datafiles/ReaderFor.h"
#include "core/export/BlocksExport.h"
#include "core/export/CsvTables.h"
#include "core/export/EventsCsv.h"
#include "core/export/ExportPreparation.h"
#include "core/measure/events/DetectEvents.h"

#include <cmath>
#include <iostream>
#include <memory>

namespace {

// The methods an option applies to, as bits of 1 << TEventMethod.
constexpr unsigned kThreshold = 1u << static_cast<int>(TEventMethod::Threshold);
constexpr unsigned kTemplate = 1u << static_cast<int>(TEventMethod::Template);
constexpr unsigned kDeconvolution = 1u << static_cast<int>(TEventMethod::Deconvolution);
// The options that both methods built on the event template take.
constexpr unsigned kSpontaneous = kTemplate | kDeconvolution;

// A real option of a method: where its value goes among the options.
struct TRealOption {
    const char* Name;
    const char* Unit; // the type name shown in the help
    // A pointer to member lets one table entry reach the same field in the defaults, in the values
    // given and in the final options.
    double TEventOptions::*Field;
    bool (*Usable)(double);
    // Ends the usage error "'x' is not ...", so its wording has to follow what Usable accepts.
    const char* Takes;
    unsigned Methods;
    const char* Help; // without the default, which is added
};

// These wrappers have exactly the function type that TRealOption::Usable holds; the limits
// themselves stay in the IsEvent functions.
bool IsTime(double ms) {
    return IsEventTime(ms);
}
bool IsWindow(double ms) {
    return IsEventWindow(ms);
}
bool IsPositive(double value) {
    return IsEventPositive(value);
}
bool IsLevel(double value) {
    return IsEventLevel(value);
}
bool IsLowpass(double hz) {
    return IsEventLowpass(hz);
}

// The order matters: --level must stay entry 0 and --level-sds entry 1, because AddEventsCommand
// and CommandEventOptions address them by these indices.
const TRealOption kRealOptions[] = {
    {"--level", "MV", &TEventOptions::Level, IsLevel, "a level (a number)", kThreshold,
     "Threshold: a spike starts where the trace rises through this level, in the trace's unit"},
    {"--level-sds", "K", &TEventOptions::LevelSDs, IsPositive, "a number of SDs above 0",
     kThreshold,
     "Threshold: the level is the trace's median + K x its SD (from the median absolute "
     "deviation) instead of --level"},
    {"--refractory-ms", "MS", &TEventOptions::RefractoryMs, IsWindow, "a time in ms of 0 to 10000",
     kThreshold,
     "Threshold: a crossing sooner than this after a spike's belongs to that spike, ms"},
    {"--rate", "MV_PER_MS", &TEventOptions::Rate, IsPositive, "a rate above 0", kThreshold,
     "Threshold: the spike's threshold is where dV/dt first reaches this rate on its rise, the "
     "trace's unit per ms"},
    {"--ahp-ms", "MS", &TEventOptions::AhpMs, IsWindow, "a time in ms of 0 to 10000", kThreshold,
     "Threshold: the afterhyperpolarisation is the lowest value this long after the peak (or "
     "to the next spike), ms"},
    {"--tau-rise-ms", "MS", &TEventOptions::TauRiseMs, IsTime,
     "a time in ms above 0 and at most 10000", kSpontaneous,
     "Template and deconvolution: the rise time constant of the event template "
     "(1 - exp(-t/rise)) x exp(-t/decay), ms"},
    {"--tau-decay-ms", "MS", &TEventOptions::TauDecayMs, IsTime,
     "a time in ms above 0 and at most 10000", kSpontaneous,
     "Template and deconvolution: the decay time constant of the event template, ms; the "
     "template is 5 of them long"},
    {"--criterion", "K", &TEventOptions::Criterion, IsPositive, "a number above 0", kTemplate,
     "Template: an event where the detection criterion (the fitted scale over its standard "
     "error) has a maximum beyond K"},
    {"--lowpass-hz", "HZ", &TEventOptions::LowpassHz, IsLowpass, "a frequency of at least 1 Hz",
     kDeconvolution,
     "Deconvolution: the -3 dB frequency of the Gaussian low-pass of the divided trace, Hz"},
    {"--sigmas", "K", &TEventOptions::Sigmas, IsPositive, "a number of SDs above 0", kDeconvolution,
     "Deconvolution: an event where the divided trace lies beyond K SDs of the Gaussian fitted to "
     "its all-points histogram"},
    {"--baseline-ms", "MS", &TEventOptions::BaselineMs, IsWindow, "a time in ms of 0 to 10000",
     kSpontaneous,
     "Template and deconvolution: an event's amplitude is measured from the mean of this long "
     "before its onset (at least one sample), ms"},
};

// Uses the number form of the tables, so the help shows a default with "." in any locale, as the
// option itself is read.
std::string DefaultText(double value) {
    std::string text;
    AppendCsvNumber(text, value);
    return text;
}

// Names the methods whose bits are set, in a fixed order: kSpontaneous gives two names with " or "
// between them, kThreshold a single name.
std::string MethodsText(unsigned methods) {
    std::string text;
    for (const TEventMethod m :
         {TEventMethod::Threshold, TEventMethod::Template, TEventMethod::Deconvolution})
        if ((methods & (1u << static_cast<int>(m))) != 0) {
            if (!text.empty()) text += " or ";
            text += EventMethodName(m);
        }
    return text;
}

// Filled by the parser before the callback runs. The option pointers are kept because a value
// alone cannot tell an absent option from one given with its default; count() can.
struct TEventsCommandLine : TBatchCommandLine {
    TExportCommandLine Common;
    // Empty when not given, which leaves the choice of the settings in force.
    std::optional<int> Method, Polarity;
    TEventOptions Given;                   // the values of the options given
    std::vector<CLI::Option*> RealOptions; // in the order of kRealOptions
    int PeakPoints = 0, SlopePoints = 0;
    CLI::Option* PolarityOption = nullptr;
    CLI::Option* PeakPointsOption = nullptr;
    CLI::Option* SlopePointsOption = nullptr;
    std::string Csv, PerBlock;
    CLI::Option* PerBlockOption = nullptr;
};

// What one file gives both tables.
struct TFileEvents {
    std::string Events, Blocks; // the rows
    // Counted apart from the rows, since BlockCount is needed for the closing message even when
    // Blocks stays empty without --per-block.
    std::int64_t EventCount = 0, BlockCount = 0;
};

// The events of every selected block of file, box by box; a box is read whole (its blocks held
// as the program holds them) so that the segments of a gap-free recording are searched as one.
TFileEvents EventsOfFile(const std::string& file, const TExportCommandLine& common,
                         const TEventOptions& options, const std::string& valueTitle,
                         bool perBlock) {
    const auto reader = ReaderFor(file, CommandReadOptions(common));
    const std::int64_t count = CheckedBlockCount(*reader, file, common.Repair);
    // A recording without blocks counts as a failed file, and so keeps the tables of the whole run
    // from being written.
    if (count == 0) throw EExportError("the recording holds no blocks to search");
    const std::vector<TBoxRange> boxes = BoxRangesOf(file, reader->Summary(file), count);
    const std::vector<std::vector<bool>> selected = SelectedInBoxes(common, boxes);
    TFileEvents result;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const TBoxRange& box = boxes[b];
        // blocks and positions grow together. With positions 2 and 5 selected, blocks holds two
        // entries and positions is {2, 5}; the search numbers blocks by their place in this list,
        // not by their position in the box.
        TBlockList blocks;
        std::vector<std::int64_t> positions;
        std::int64_t next = box.First;
        reader->ForEachBlock(file, box.First, box.First + box.Count,
                             [&](std::int64_t index, TBlock& block) {
                                 // Set before the selection test, so that blocks left out still
                                 // count as read in the check after the pass.
                                 next = index + 1;
                                 const std::int64_t position = index - box.First + 1;
                                 if (!IsSelected(selected[b], position)) return;
                                 // The search runs after the pass and needs all blocks of the box
                                 // together, so each selected block is copied rather than referred
                                 // to in the reader.
                                 auto copy = std::make_unique<TBlock>();
                                 copy->Assign(block);
                                 blocks.push_back(std::move(copy));
                                 positions.push_back(position);
                             });
        // Without this check a file that became shorter would be searched as if its box simply
        // ended earlier.
        if (next != box.First + box.Count) throw EExportError("the file changed while it was read");
        // One search per box, so events in different boxes are never taken as parts of one trace.
        const TEventSearch search = DetectEvents(blocks, options);
        // The leading cells are made once per block, as they are used again for each of its events
        // and for its row in the per-block table.
        std::vector<std::string> sources(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            sources[i] =
                EventsCsvSourceCells(CsvSourceOf(file, *blocks[i], positions[i], valueTitle));
        for (const TEvent& e : search.Events)
            AppendEventsCsvRow(result.Events, sources[e.Block], e);
        if (perBlock)
            for (std::size_t i = 0; i < blocks.size(); ++i)
                AppendEventBlocksCsvRow(result.Blocks, sources[i], search.Blocks[i]);
        result.EventCount += static_cast<std::int64_t>(search.Events.size());
        result.BlockCount += static_cast<std::int64_t>(blocks.size());
    }
    return result;
}

// The options the command line gives, over those of --settings (or the defaults). Throws
// CLI::ValidationError for an option of another method.
TEventOptions CommandEventOptions(const TEventsCommandLine& line, const TSettings& settings) {
    TEventOptions options = settings.Events;
    // The method must be settled before any check below, which all compare with it. If the
    // settings say template and no --method is given, --rate is refused while --tau-rise-ms is
    // accepted. The cast needs the numbers in the --method choices to equal the enumerators.
    if (line.Method) options.Method = static_cast<TEventMethod>(*line.Method);
    const unsigned method = 1u << static_cast<int>(options.Method);
    // Looks only at options present on the command line. Values for other methods in the settings
    // file raise no error here.
    const auto check = [&](const CLI::Option* option, unsigned methods) {
        if (option->count() > 0 && (methods & method) == 0)
            throw CLI::ValidationError(option->get_name(),
                                       "applies to --method " + MethodsText(methods) + ", not " +
                                           std::string(EventMethodName(options.Method)));
    };
    for (std::size_t k = 0; k < std::size(kRealOptions); ++k) {
        const TRealOption& o = kRealOptions[k];
        check(line.RealOptions[k], o.Methods);
        // Copied only when given: Given otherwise holds the built-in default, which would
        // overwrite the value from the settings.
        if (line.RealOptions[k]->count() > 0) options.*o.Field = line.Given.*o.Field;
    }
    // The two level options fill different fields, and RelativeLevel says which of them counts.
    // Giving one therefore also switches to it, even when the settings chose the other. They
    // exclude each other, so at most one of these two lines acts.
    if (line.RealOptions[0]->count() > 0) options.RelativeLevel = false;
    if (line.RealOptions[1]->count() > 0) options.RelativeLevel = true;
    check(line.PolarityOption, kSpontaneous);
    if (line.Polarity) options.Polarity = static_cast<TPolarity>(*line.Polarity);
    check(line.PeakPointsOption, kSpontaneous);
    if (line.PeakPointsOption->count() > 0) {
        // The parser has only made sure of a whole number; its limits are left to
        // CheckedPeakPoints.
        options.PeakPoints = CheckedPeakPoints(line.PeakPoints);
    }
    // There is no method check here, since the slope fits apply to all three methods.
    if (line.SlopePointsOption->count() > 0) {
        options.SlopePoints = CheckedSlopePoints(line.SlopePoints);
    }
    return options;
}

// Fills both tables from one search of each file. Both paths are refused before either output is
// opened, and both commits wait until every file has been reported, so a single failed file leaves
// neither table written.
void WriteEventTables(const TEventsCommandLine& line, const TEventOptions& options,
                      const std::string& valueTitle, int& exitCode) {
    const TExportCommandLine& common = line.Common;
    const bool perBlock = line.PerBlockOption->count() > 0;
    RefuseInputAsTable(common, line.Csv);
    if (perBlock) RefuseInputAsTable(common, line.PerBlock);
    TAtomicFile events(line.Csv);
    events.Stream() << kEventsCsvHeader;
    // Stays empty without --per-block, so that no second file is opened; the tests on blocks below
    // rely on this.
    std::optional<TAtomicFile> blocks;
    if (perBlock) {
        blocks.emplace(line.PerBlock);
        blocks->Stream() << kEventBlocksCsvHeader;
    }
    const std::size_t files = common.Files.size();
    // Carries the rows past the runner, since one outcome has no place for two tables. Job i
    // writes entry i alone, and the reporting callback reads it once that job is done.
    std::vector<TFileEvents> results(files);
    std::size_t failed = 0;
    std::int64_t eventCount = 0, blockCount = 0;
    const TJobRunner runner(common.Jobs);
    runner.Run(
        files,
        [&](std::size_t i) {
            results[i] = EventsOfFile(common.Files[i], common, options, valueTitle, perBlock);
            return TJobOutcome{};
        },
        [&](std::size_t i, TJobOutcome& outcome) {
            if (!outcome.Ok) {
                BatchErr() << FileErrorText(common.Files[i], outcome.Text) << '\n';
                ++failed;
                return;
            }
            // The rows go out as soon as the files before them are done; after a failure the
            // tables are dropped, so their rows need not be written.
            TFileEvents& r = results[i];
            if (failed == 0) {
                events.Stream() << r.Events;
                if (blocks) blocks->Stream() << r.Blocks;
            }
            eventCount += r.EventCount;
            blockCount += r.BlockCount;
            // Gives back the memory of this file's rows at once; otherwise the rows of all inputs
            // would be held until the end of the run.
            r = TFileEvents{};
        });
    if (failed > 0) {
        // Reports each table that was asked for. Comparing addresses rather than texts tells which
        // of the two paths is at hand.
        for (const std::string* path : {&line.Csv, &line.PerBlock})
            if (path == &line.Csv || perBlock)
                BatchErr() << "tervako-batch: " << *path << ": not written, " << failed << " of "
                           << files << " files failed\n";
        exitCode = 1;
        return;
    }
    events.Commit();
    if (blocks) blocks->Commit();
    // Printed after the commits, so the counts are never announced for a table that failed to be
    // written.
    BatchOut() << eventCount << " events from " << blockCount << " blocks of " << files
               << " files exported in " << ResultFileName(line.Csv) << " file\n";
    if (perBlock)
        BatchOut() << blockCount << " blocks exported in " << ResultFileName(line.PerBlock)
                   << " file\n";
}

} // namespace

// Adds the subcommand and returns the object its options write into. The options and the callback
// refer to that object and to exitCode, so the caller must keep both alive until parsing has
// finished.
std::unique_ptr<TBatchCommandLine> AddEventsCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "events",
        "Find the events of every block of each file (spikes by a threshold, spontaneous events by "
        "a template fit or by deconvolution), the segments of a gap-free recording searched as "
        "one trace, and write one CSV table of every event with its measures, and with "
        "--per-block one of every block");
    auto owned = std::make_unique<TEventsCommandLine>();
    TEventsCommandLine& line = *owned;
    TExportCommandLine& common = line.Common;
    // Serves only the help texts; the run itself starts from the options in the settings.
    const TEventOptions defaults;
    AddChoiceOption(*cmd, "--method", {{"threshold", 0}, {"template", 1}, {"deconvolution", 2}},
                    line.Method,
                    "threshold (spikes: upward crossings of a level), template (the sliding fit of "
                    "the event template, scale and offset free) or deconvolution (the trace "
                    "divided by the template in the frequency domain) (default: template, or as "
                    "--settings says)")
        ->type_name("METHOD");
    // Goes through the table in order, so RealOptions[k] belongs to kRealOptions[k]. --level-sds
    // shows no number as its default, because without it the level is the one of --level. The unit
    // set at the end replaces the general type name that AddRealOption gives.
    for (const TRealOption& o : kRealOptions) {
        line.RealOptions.push_back(
            AddRealOption(*cmd, o.Name, line.Given.*o.Field,
                          std::string(o.Help) +
                              (o.Field == &TEventOptions::LevelSDs
                                   ? " (default: --level, or as --settings says)"
                                   : " (default " + DefaultText(defaults.*o.Field) +
                                         ", or as --settings says)"),
                          o.Usable, o.Takes)
                ->type_name(o.Unit));
    }
    // Giving both is a usage error, as each would name a different level for the same search.
    line.RealOptions[0]->excludes(line.RealOptions[1]);
    line.PolarityOption = AddChoiceOption(
        *cmd, "--polarity", {{"auto", 0}, {"up", 1}, {"down", 2}}, line.Polarity,
        "Template and deconvolution: the direction of the events, up, down or auto (either) "
        "(default: auto, or as --settings says)");
    // No minimum is passed, so any whole number that fits an int gets through the parser; the
    // range is checked in CommandEventOptions, after the method is known.
    line.PeakPointsOption = AddDecimalOption(
        *cmd, "--peak-points", line.PeakPoints,
        "Template and deconvolution: an event's peak is the largest mean of N neighbouring "
        "samples, N odd from 1 to 99 (default 1, or as --settings says)");
    line.PeakPointsOption->type_name("N");
    line.SlopePointsOption = AddDecimalOption(
        *cmd, "--slope-points", line.SlopePoints,
        "The steepest slopes of the rise and decay are least-squares fits over P samples, 2 to "
        "99 (default 2, or as --settings says)");
    line.SlopePointsOption->type_name("P");
    cmd->add_option("--settings", common.Settings,
                    "Take the events' options from this settings file (section \"Events\"), and "
                    "the unit of files that name no channel (\"YTitle\"); the options given here "
                    "override them")
        ->check(NonEmptyPath);
    // The option is kept so that the callback can check the form of the text only when one was
    // given.
    common.SelectOption = cmd->add_option(
        "--select", common.Select,
        "The 1-based positions in each box to search, as \"1-3,5,7-9\" (default: all blocks)");
    cmd->add_flag("--repair", common.Repair,
                  "Read the whole records of a file whose size is not a multiple of 1082 bytes");
    AddSegmentOption(*cmd, common.SegmentMs);
    // The minimum of 1 makes --jobs 0 a usage error.
    AddDecimalOption(*cmd, "--jobs", common.Jobs,
                     "Files searched in parallel (default: the number of cores)", 1u);
    cmd->add_option("--csv", line.Csv,
                    "The table of events: file, channel, unit, block, event (1-based in its "
                    "block), onset_ms and peak_ms (from the block's first sample), amplitude (the "
                    "unit), rise_10_90_ms, half_width_ms, decay_50_ms, area (unit x ms), "
                    "interval_ms (from the previous event of the same gap-free trace), criterion "
                    "(the template's criterion, the deconvolution's SDs, a spike's threshold); "
                    "full precision, \".\" decimals, an empty cell for a value that cannot be "
                    "found")
        ->required()
        ->check(NonEmptyPath);
    line.PerBlockOption =
        cmd->add_option("--per-block", line.PerBlock,
                        "Also a table of every block searched: file, channel, unit, block, count, "
                        "first_latency_ms (the first event's onset), mean_frequency_hz (events per "
                        "second of the block)")
            ->check(NonEmptyPath);
    cmd->add_option("FILE", common.Files, RecordingsHelp())->required();

    // Runs once the command line has been parsed. All checks of options and settings come before
    // WriteEventTables, so a usage error leaves no output opened. line refers to the object on the
    // heap, not to owned, and so stays valid when owned is returned.
    cmd->callback([&line, &exitCode] {
        TExportCommandLine& common = line.Common;
        // With a single path for both tables, the one committed last would replace the other.
        if (line.PerBlockOption->count() > 0 &&
            CanonicalPath(line.Csv) == CanonicalPath(line.PerBlock))
            throw CLI::ValidationError("--per-block", "the two tables cannot be one file");
        if (common.SelectOption->count() > 0) CheckSelectionForm(common.Select);
        const TSettings settings = CommandSettings(common);
        const TEventOptions options = CommandEventOptions(line, settings);
        // Looks at the options as they stand after merging. Those given on the command line were
        // checked one by one before this, so a fault that remains is reported under --settings.
        const std::string fault = EventOptionsFault(options);
        if (!fault.empty()) throw CLI::ValidationError("--settings", fault);
        WriteEventTables(line, options, settings.YTitle, exitCode);
    });
    return owned;
}
