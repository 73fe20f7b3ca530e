// The options and the run shared by the blocks and frames commands.
#include "batch/ExportCommandLine.h"
#include "batch/BatchStreams.h"

#include "batch/BatchCommands.h"

#include "batch/DecimalOption.h"

#include "batch/BatchLocale.h"
#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/boxes/BoxNames.h"
#include "core/export/ExportPreparation.h"
#include "core/measure/TMeasureKind.h"
#include "core/measure/TMeasureOptions.h"
#include "core/settings/TSettings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The whole trimmed text must be one number: a rest such as the "x" of "3x", an empty text or a
// value beyond 64 bits gives nullopt. A minus sign is read, so callers test the range themselves;
// a leading plus is refused, since from_chars does not take one.
std::optional<std::int64_t> ReadInteger(std::string_view text) {
    text = TrimBlanks(text);
    std::int64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads with from_chars, which ignores the locale, so the decimal separator is "." whatever the
// output format uses. The plus sign is stripped because from_chars refuses it, and isfinite is
// needed because from_chars accepts "inf" and "nan".
std::optional<double> ReadReal(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "Mean, Maximum, ..., Onset": the names --frame takes.
std::string KindNamesText() {
    std::string text;
    for (const TMeasureKind& kind : MeasureKinds()) {
        if (!text.empty()) text += ", ";
        text += kind.Name;
    }
    return text;
}

} // namespace

// Follows the CLI11 convention for checks: the returned text is the error, and an empty text
// accepts the value.
std::string NonEmptyPath(const std::string& path) {
    return path.empty() ? std::string("the path is empty") : std::string();
}

// The options write into the fields of the line by reference, so the line must stay in place until
// the command is parsed. SelectOption and OutOption are kept because SelectedPositions,
// ExportTargets and RunExports later ask by count() whether the option was given, which the bound
// text alone would not tell.
void AddExportOptions(CLI::App& cmd, TExportCommandLine& line) {
    cmd.add_option("--settings", line.Settings,
                   "Take the export options from this settings file (section \"Options\", key "
                   "\"Export\"); the options given here override it")
        ->check(NonEmptyPath);
    CLI::Option* framesFile =
        cmd.add_option("--frames", line.FramesFile,
                       "The frame set from this frames file (default: the program's five frames, "
                       "1-10 .. 41-50 ms, all enabled, all \"Mean\")")
            ->check(NonEmptyPath);
    // Needs the --frames option already made, because --frame is declared to exclude it.
    AddFrameOption(cmd, line, framesFile);
    line.SelectOption = cmd.add_option(
        "--select", line.Select,
        "The 1-based box positions to export, as \"1-3,5,7-9\" (default: all blocks)");
    cmd.add_flag("--repair", line.Repair,
                 "Read the whole records of a file whose size is not a multiple of 1082 bytes");
    line.OutOption = cmd.add_option("-o,--output", line.Out,
                                    "The output file of the one input, or an existing folder where "
                                    "each output gets the name "
                                    "the program proposes (default: standard output for one input)")
                         ->check(NonEmptyPath);
    // The default shown in the help is captured here, so Ext must have its value before this call.
    // The check gives the character set an explicit length of 2, without which it would end before
    // the NUL and let that character through.
    cmd.add_option("--ext", line.Ext, "The extension of proposed output names")
        ->capture_default_str()
        ->check([](const std::string& ext) {
            // A name inside the output folder, never a path out of it.
            return ext.find_first_of(std::string("/\0", 2)) == std::string::npos
                       ? std::string()
                       : std::string("the extension cannot hold \"/\"");
        });
    AddSegmentOption(cmd, line.SegmentMs);
    AddDecimalOption(cmd, "--jobs", line.Jobs,
                     "Files processed in parallel (default: the number of cores)", 1u);
    cmd.add_option("FILE", line.Files, RecordingsHelp())->required();
}

// With excludes, giving both --frame and --frames is a parse error, so CommandFrameSet never has
// to merge the two.
void AddFrameOption(CLI::App& cmd, TExportCommandLine& line, CLI::Option* framesFile) {
    cmd.add_option("--frame", line.Frames,
                   "A frame of the frame set instead of a frames file, once per frame from frame "
                   "0 (the baseline) on: its window in ms and its kind, a name or an index of "
                   "the frame types (" +
                       KindNamesText() + "), as \"0-5:Mean\" or \"10-40:Rise 10-90\"")
        ->type_name("START-FINISH:KIND")
        ->allow_extra_args(false) // one frame per --frame, so that the files are not taken
        ->excludes(framesFile);
}

// The callback runs during parsing and holds a reference to segmentMs, which must live until then.
// Without the option the callback does not run and the caller's value remains. "250" stores 250,
// "0" is accepted, and "-1" or "1s" raises the parser's own error.
void AddSegmentOption(CLI::App& cmd, double& segmentMs) {
    cmd.add_option_function<std::string>(
           "--segment",
           [&segmentMs](const std::string& text) {
               const auto value = ReadReal(text);
               if (!value || *value < 0)
                   throw CLI::ValidationError(
                       "--segment", "\"" + text + "\" is not a length in ms of 0 or more");
               segmentMs = *value;
           },
           "Cut continuous (gap-free) recordings into blocks of MS ms, the last one shorter; 0 "
           "keeps a whole recording as one block (default 1000, as in Options)")
        ->type_name("MS");
}

// Returns the number unchanged, so that it can wrap a value where it is used. A bad number throws
// the same error type as a failed parse, and the limits in the message come from the constants of
// the measure options.
int CheckedPeakPoints(int points) {
    if (!IsPeakPoints(points))
        throw CLI::ValidationError(
            "--peak-points", std::to_string(points) + ": the peak points are an odd number from " +
                                 std::to_string(kMinPeakPoints) + " to " +
                                 std::to_string(kMaxPeakPoints));
    return points;
}

int CheckedSlopePoints(int points) {
    if (!IsSlopePoints(points))
        throw CLI::ValidationError("--slope-points", std::to_string(points) +
                                                         ": the slope points are a number from " +
                                                         std::to_string(kMinSlopePoints) + " to " +
                                                         std::to_string(kMaxSlopePoints));
    return points;
}

TReadOptions CommandReadOptions(const TExportCommandLine& line) {
    return TReadOptions{LocaleTimeSeparator(), line.SegmentMs};
}

// Makes one export per box range that BoxRangesOf finds. With up to one box the target path is
// kept as it is. With several, an empty path stays empty for each, a single named file is refused
// because it cannot stand for several outputs, and a path inside a folder gets a channel number.
std::vector<TBoxExport> BoxExports(TFileReader& reader, const fs::path& file, std::int64_t count,
                                   const TExportTarget& target) {
    const std::vector<TBoxRange> boxes = BoxRangesOf(file, reader.Summary(file), count);
    std::vector<TBoxExport> exports;
    for (const TBoxRange& box : boxes) exports.push_back({box, target.Path});
    if (boxes.size() <= 1) return exports;
    if (!target.Path.empty() && !target.InFolder)
        throw EExportError("the recording has " + std::to_string(boxes.size()) +
                           " channels; -o must name an existing folder for their outputs");
    if (target.InFolder)
        for (std::size_t i = 0; i < exports.size(); ++i) {
            // The number goes between stem and extension and counts from 1: "cell.txt" becomes
            // "cell_ch1.txt", "cell_ch2.txt" and so on. Only the last extension is split off, so
            // "a.b.txt" gives "a.b_ch1.txt".
            fs::path path = target.Path;
            const std::string ext = path.extension().string();
            path.replace_filename(path.stem().string() + "_ch" + std::to_string(i + 1) + ext);
            exports[i].Path = path;
        }
    return exports;
}

// The same selection text is applied to each box separately, against that box's own block count.
std::vector<std::vector<bool>> SelectedInBoxes(const TExportCommandLine& line,
                                               const std::vector<TBoxRange>& boxes) {
    std::vector<std::vector<bool>> selected(boxes.size());
    for (std::size_t b = 0; b < boxes.size(); ++b)
        for (const std::int64_t k : SelectedPositions(line, boxes[b].Count)) {
            // The flags grow only as far as the highest selected position: positions 0 and 4 give
            // five flags, with 1 to 3 false. Readers must therefore compare an index with the size
            // first. Without --select the flags of each box stay empty, which stands for no
            // restriction, not for nothing selected.
            if (selected[b].size() <= static_cast<std::size_t>(k)) selected[b].resize(k + 1, false);
            selected[b][static_cast<std::size_t>(k)] = true;
        }
    return selected;
}

// The callback runs at parse time, when the caller's list may be gone, so it copies the choices
// but refers to value, which must outlive the parse. The list for IsMember is built at once, so a
// reference is enough there. IsMember refuses other texts; without the option, value keeps its
// earlier state.
CLI::Option* AddChoiceOption(CLI::App& cmd, const std::string& name,
                             const std::vector<std::pair<std::string, int>>& choices,
                             std::optional<int>& value, const std::string& help) {
    return cmd
        .add_option_function<std::string>(
            name,
            [&value, choices](const std::string& text) {
                for (const auto& [choice, number] : choices)
                    if (text == choice) value = number;
            },
            help)
        ->check(CLI::IsMember([&choices] {
            std::vector<std::string> texts;
            for (const auto& choice : choices) texts.push_back(choice.first);
            return texts;
        }()));
}

TSettings CommandSettings(const TExportCommandLine& line) {
    if (line.Settings.empty()) return TSettings::Defaults(std::string());
    return LoadCommandSettings(line.Settings);
}

// Gives only the base: options on the command line that override the settings are not applied
// here.
TExportOptions BaseExportOptions(const TExportCommandLine& line) {
    return CommandSettings(line).Export;
}

// Splits at the first colon, so the dash in a kind name is never taken for the one of the window:
// "10-40:Rise 10-90" gives the window "10-40" and the kind "Rise 10-90".
TFrame ParseFrameOption(const std::string& text) {
    // Always throws, so the code after a call may rely on the tested condition, such as reading an
    // optional that was just checked.
    const auto fault = [&text](const std::string& why) {
        throw CLI::ValidationError("--frame", "\"" + text + "\": " + why);
    };
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) fault("not START-FINISH:KIND");
    const std::string_view span = std::string_view(text).substr(0, colon);
    // The dash between the two times: not a sign at the start, nor one of an exponent.
    std::size_t dash = std::string_view::npos;
    // Stops at the first dash that can separate the times. "-5-10" splits into -5 and 10 because
    // the search starts at index 1; "1e-3-2" skips the dash after the "e" and splits into 0.001
    // and 2; "-10--5" splits at index 3 and leaves "-5" as the finish.
    for (std::size_t i = 1; i < span.size() && dash == std::string_view::npos; ++i)
        if (span[i] == '-' && span[i - 1] != 'e' && span[i - 1] != 'E' && span[i - 1] != '-')
            dash = i;
    const auto start =
        dash == std::string_view::npos ? std::nullopt : ReadReal(span.substr(0, dash));
    // The test for npos is essential: npos + 1 wraps to 0, and the whole window text would be read
    // as the finish.
    const auto finish =
        dash == std::string_view::npos ? std::nullopt : ReadReal(span.substr(dash + 1));
    if (!start || !finish) fault("the window is not START-FINISH in ms (written with \".\")");
    // Equal times pass, so a window of zero length is accepted here.
    if (*finish < *start) fault("the window ends before it starts");
    const std::string_view kindText = TrimBlanks(std::string_view(text).substr(colon + 1));
    const std::optional<int> kind = MeasureKindOfText(kindText);
    if (!kind)
        fault("\"" + std::string(kindText) + "\" is no frame type (" + KindNamesText() + ")");
    TFrame frame;
    frame.Span = MakeFrameSpan(*start, *finish);
    frame.Kind = static_cast<std::uint8_t>(*kind);
    frame.Enabled = true;
    return frame;
}

// The frames of --frame come first, then the frames file, then the default set. The order on the
// command line is the order of the list, so the first --frame becomes frame 0.
TFrameSet CommandFrameSet(const TExportCommandLine& line) {
    TFrameSet frames = DefaultFrameSet();
    if (!line.Frames.empty()) {
        std::vector<TFrame> list;
        for (const std::string& text : line.Frames) list.push_back(ParseFrameOption(text));
        frames.SetFrames(std::move(list));
        return frames;
    }
    if (line.FramesFile.empty()) return frames;
    std::error_code ec;
    // A file that is merely missing leaves ec clear, so the message falls back to the system text
    // for ENOENT; ec has its own text when the lookup itself failed, for example for lack of
    // permission.
    if (!fs::exists(line.FramesFile, ec))
        throw EInOutError("Unable to read " + line.FramesFile + ": " +
                          (ec ? ec.message() : std::string(std::strerror(ENOENT))));
    frames.LoadFrames(line.FramesFile);
    return frames;
}

// The comma separates the times, so signs need no special care: "-5,10" reads as -5 and 10.
// Without a comma the start takes the whole text, but the finish stays empty and the text is
// refused.
TFrameSpan ParseSpanOption(const std::string& option, const std::string& text) {
    const std::size_t comma = text.find(',');
    const auto start = ReadReal(std::string_view(text).substr(0, comma));
    const auto finish = comma == std::string::npos
                            ? std::nullopt
                            : ReadReal(std::string_view(text).substr(comma + 1));
    if (!start || !finish)
        throw CLI::ValidationError(option, "\"" + text + "\" is not START,FINISH in ms");
    return MakeFrameSpan(*start, *finish);
}

// Needs no recording, so a malformed list can be refused before the block count is known. For the
// same reason there is no upper limit here; SelectedPositions passes the count when it parses the
// text.
void CheckSelectionForm(const std::string& text) {
    // The form alone: a list of positions and ranges of positions from 1 upward.
    std::string_view rest = text;
    const auto fault = [&text](const std::string& why) {
        throw CLI::ValidationError("--select", "\"" + text + "\": " + why);
    };
    if (TrimBlanks(rest).empty()) fault("no block positions");
    // Takes one item per pass. "1-3,5" passes, while "1,,3" and "1," fail because an empty item is
    // no number. "-5" fails too, as its dash at index 0 leaves the first position empty.
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = ReadInteger(item.substr(0, dash));
        // A single position counts as a range that ends where it starts, so the tests below serve
        // both forms.
        const auto last =
            dash == std::string_view::npos ? first : ReadInteger(item.substr(dash + 1));
        if (!first || !last)
            fault("\"" + std::string(TrimBlanks(item)) + "\" is not a block position or range");
        if (*first < 1 || *last < 1) fault("positions start at 1");
        if (*last < *first) fault("the range " + std::string(TrimBlanks(item)) + " runs backwards");
        // The loop must end before the prefix is removed: with npos the length would wrap to 0,
        // and the same item would be read forever.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
}

// Takes the separator from the current C locale, with "." when that locale names none.
TTextFormat LocaleTextFormat() {
    TTextFormat format;
    const std::lconv* conv = std::localeconv();
    format.DecimalSeparator =
        conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0'
            ? conv->decimal_point
            : ".";
    format.TimePattern = LocaleTimePattern();
    return format;
}

std::string UnrepairedFaultText(const TFileSurvey& survey) {
    return survey.Fault + " (wrong format or file corrupted; --repair reads its " +
           std::to_string(survey.Blocks) + " whole records)";
}

// A fault is fatal only without --repair; with it, the count covers the whole records that can
// still be read.
std::int64_t CheckedBlockCount(TFileReader& reader, const fs::path& file, bool repair) {
    const TFileSurvey survey = reader.Survey(file);
    if (!survey.Fault.empty() && !repair)
        throw EInOutError(file.string() + ": " + UnrepairedFaultText(survey));
    return survey.Blocks;
}

// An empty result means that --select was not given, and callers must not take it for an empty
// selection. The null test covers a line whose options were never added to a command.
std::vector<std::int64_t> SelectedPositions(const TExportCommandLine& line, std::int64_t count) {
    if (line.SelectOption == nullptr || line.SelectOption->count() == 0) return {};
    return ParseSelectionText(line.Select, count);
}

// Returns one target per input, in the order of the files. A wrong use of -o throws and stops the
// run, whereas a clash of one output is stored in its Error, so that RunExports can report that
// file and still export the others.
std::vector<TExportTarget> ExportTargets(const TExportCommandLine& line,
                                         const std::string& suffix) {
    std::vector<TExportTarget> targets(line.Files.size());
    const bool hasOut = line.OutOption != nullptr && line.OutOption->count() > 0;
    if (!hasOut) {
        if (line.Files.size() > 1)
            throw CLI::ValidationError("-o", "several inputs need -o with an existing folder");
        return targets;
    }
    // With the error code, a path that does not exist or cannot be examined counts as no folder;
    // for one input it is then the name of the output file.
    std::error_code ec;
    const bool folder = fs::is_directory(line.Out, ec);
    if (!folder && line.Files.size() > 1)
        throw CLI::ValidationError("-o", "with several inputs, " + line.Out +
                                             " must be an existing folder");
    // Each path is made canonical once: a run over many files stays linear.
    std::set<fs::path> inputs;
    for (const std::string& input : line.Files) inputs.insert(CanonicalPath(input));
    std::map<fs::path, std::size_t> written; // canonical target -> the input that writes it
    for (std::size_t i = 0; i < line.Files.size(); ++i) {
        TExportTarget& target = targets[i];
        target.InFolder = folder;
        target.Path = folder ? fs::path(line.Out) / ProposedExportName(BoxNameOfFile(line.Files[i]),
                                                                       suffix, line.Ext)
                             : fs::path(line.Out);
        // Canonical forms are compared because one file can be spelled in several ways:
        // "out/../a.dat" and "a.dat" must match for the input to be protected.
        const fs::path canonical = CanonicalPath(target.Path);
        if (inputs.count(canonical) > 0) {
            target.Error = "the output " + target.Path.string() +
                           " is an input recording; it is not overwritten";
            continue;
        }
        // emplace keeps an existing entry, so the first input owns the target and later ones get
        // the error. If two inputs from different folders lead to the same proposed name, the
        // second is refused, and at->second names the first.
        const auto [at, added] = written.emplace(canonical, i);
        if (!added)
            target.Error = "the output " + target.Path.string() + " is already written for " +
                           line.Files[at->second] + "; it is not overwritten";
    }
    return targets;
}

// Returns 0 on success and an errno value otherwise, which StandardOutputErrorText turns into a
// message. A stream other than std::cout has no error number to offer, so its failure is reported
// as EIO.
int WriteStandardOutput(std::string_view data) {
    std::ostream& out = BatchOut();
    if (&out != &std::cout) {
        // A run in-process: its own stream.
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        return out ? 0 : EIO;
    }
    // The bytes below bypass the buffer of std::cout, so text still waiting there must go out
    // first or it would appear after the data.
    out.flush();
    while (!data.empty()) {
        // write may take fewer bytes than offered, so the loop drops what was written and offers
        // the rest. A call interrupted by a signal before writing anything is repeated.
        const ssize_t n = ::write(STDOUT_FILENO, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string StandardOutputErrorText(int error) {
    return std::string("Unable to write to standard output") +
           (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

// The runner is built only to turn the --jobs value into the actual number of jobs.
unsigned ThreadsPerFile(const TExportCommandLine& line, std::size_t i) {
    return ThreadsPerFile(TJobRunner(line.Jobs).Jobs(), line.Files.size(), i);
}

// Divides the jobs among the files from i onward, rounding down, so that the last files get more
// threads. With 8 jobs and 3 files the shares are 2, 4 and 8; with 20 files the first gets 1,
// because the divisor is capped at the number of jobs.
unsigned ThreadsPerFile(unsigned jobs, std::size_t files, std::size_t i) {
    jobs = std::max(jobs, 1u);
    // An index at or past the end counts as one file left, which avoids an unsigned wrap and a
    // division by zero.
    const std::size_t left = files > i ? files - i : 1;
    return std::max(1u, jobs / static_cast<unsigned>(std::min<std::size_t>(jobs, left)));
}

// Works for outputs that do not exist yet, since weakly_canonical resolves the existing part and
// only normalizes the rest. If that fails, the fallback is absolute and normalized but does not
// follow symbolic links.
fs::path CanonicalPath(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? fs::absolute(path, ec).lexically_normal() : canonical;
}

// The name is added only when the message does not begin with it. Errors from CheckedBlockCount
// already do, and would otherwise show the file twice.
std::string FileErrorText(const std::string& file, const std::string& message) {
    return "tervako-batch: " + (message.rfind(file, 0) == 0 ? "" : file + ": ") + message;
}

// Carries its own line end, unlike FileErrorText, and is empty without a warning, so it can be
// written unconditionally.
std::string WarningText(const std::string& file, const std::string& warning) {
    return warning.empty() ? std::string()
                           : "tervako-batch: " + file + ": warning: " + warning + "\n";
}

// Needs one target per file, as both are read with the same index. A failed file sets exitCode to
// 1 and the others still run; success never resets it, so the caller must initialize it.
void RunExports(const TExportCommandLine& line, const std::vector<TExportTarget>& targets,
                const std::function<TJobOutcome(std::size_t, const TExportTarget&)>& job,
                int& exitCode) {
    // Decides where the result lines go: without -o, standard output carries the export itself, so
    // they go to the error stream to keep them out of the data.
    const bool hasOut = line.OutOption != nullptr && line.OutOption->count() > 0;
    const TJobRunner runner(line.Jobs);
    runner.Run(
        line.Files.size(),
        [&](std::size_t i) -> TJobOutcome {
            // A target that ExportTargets refused becomes a failed outcome without starting the
            // job, so nothing is written to the clashing path.
            if (!targets[i].Error.empty()) return {false, targets[i].Error, {}};
            return job(i, targets[i]);
        },
        [&](std::size_t i, TJobOutcome& outcome) {
            if (!outcome.Ok) {
                BatchErr() << FileErrorText(line.Files[i], outcome.Text) << '\n';
                exitCode = 1;
                return;
            }
            // The result text says the export is complete: it comes only once its bytes are out.
            if (!outcome.Data.empty()) {
                const int error = WriteStandardOutput(outcome.Data);
                if (error != 0) {
                    // The export is not done when it could not be written.
                    BatchErr() << FileErrorText(line.Files[i], StandardOutputErrorText(error))
                               << '\n';
                    exitCode = 1;
                    return;
                }
            }
            (hasOut ? BatchOut() : BatchErr()) << outcome.Text << '\n';
        });
}
