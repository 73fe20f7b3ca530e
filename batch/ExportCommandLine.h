// The options and the run that the blocks and frames commands share: the inputs, the settings and
// frames files, the selection, the output files and the parallel jobs.
#pragma once

#include "batch/TJobRunner.h"
#include "core/boxes/TBox.h"
#include "core/datafiles/TFileReader.h"
#include "core/export/TExportOptions.h"
#include "core/export/TTextFormat.h"
#include "core/frames/TFrameSet.h"
#include "core/model/TFrameSpan.h"
#include "core/settings/TSettings.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The display name of an export that goes to standard output, in its result text.
inline constexpr const char* kStandardOutputName = "stdout";

struct TExportCommandLine {
    std::vector<std::string> Files;
    std::string Settings;    // --settings: a settings file, its "Export" key
    std::string FramesFile;  // --frames: a frames file
    std::string Select;      // --select: 1-based positions, "1-3,5"
    bool Repair = false;     // --repair
    std::string Out;         // -o: a file (one input) or an existing folder
    std::string Ext = "dat"; // --ext: the extension of proposed names
    unsigned Jobs = 0;       // --jobs, 0: the number of cores
    double SegmentMs = 1000; // --segment: the block length of continuous recordings, 0: whole
    // --frame START-FINISH:KIND, once per frame from frame 0 on, instead of a frames file.
    std::vector<std::string> Frames;

    CLI::Option* SelectOption = nullptr;
    CLI::Option* OutOption = nullptr;
};

// Refuses an empty path: an option given with an empty value (an unset shell variable) would
// otherwise quietly mean its default.
std::string NonEmptyPath(const std::string& path);

// Adds the shared options to a command.
void AddExportOptions(CLI::App& cmd, TExportCommandLine& line);

// Adds an option with named choices ("real", "line", ...) that sets an option value when given;
// left unset when the option is absent, so that the settings file's value stays.
CLI::Option* AddChoiceOption(CLI::App& cmd, const std::string& name,
                             const std::vector<std::pair<std::string, int>>& choices,
                             std::optional<int>& value, const std::string& help);

// The settings of --settings (the defaults without it). Throws EInOutError when the file cannot
// be read.
TSettings CommandSettings(const TExportCommandLine& line);
// Their export options ("011130" without --settings).
TExportOptions BaseExportOptions(const TExportCommandLine& line);
// The program's default frame set, that of --frames read as the program reads its frames file, or
// the frames of --frame in order (frame 0 first; frame 1 keeps its default when only one is
// given). A frames file that does not exist is an error here (the program would quietly keep its
// defaults), thrown as EInOutError naming it; a --frame that cannot be read is a usage error
// (CLI::ValidationError) naming its text.
TFrameSet CommandFrameSet(const TExportCommandLine& line);
// "START-FINISH:KIND": the window in ms ("." decimals, START <= FINISH) and the kind, a name of the
// kinds table (letter case ignored) or its index; the frame is enabled. Throws
// CLI::ValidationError naming the text.
TFrame ParseFrameOption(const std::string& text);
// "START,FINISH" in ms, "." decimals. Throws CLI::ValidationError naming the option.
TFrameSpan ParseSpanOption(const std::string& option, const std::string& text);
// Checks the form of --select before any file is read (positions past the end of a file are
// found per file). Throws CLI::ValidationError.
void CheckSelectionForm(const std::string& text);

// The decimal separator and the long time format of the process locale.
TTextFormat LocaleTextFormat();

// The number of whole blocks of file as its reader counts them. A file that is not whole (an
// Oskan file whose size is not a multiple of its record) is an error without --repair. Throws
// with a message that names the file.
std::int64_t CheckedBlockCount(TFileReader& reader, const std::filesystem::path& file, bool repair);
// "<the reader's fault> (wrong format or file corrupted; --repair reads its N whole records)".
std::string UnrepairedFaultText(const TFileSurvey& survey);
// The 1-based positions of --select in a file of count blocks; empty without --select.
std::vector<std::int64_t> SelectedPositions(const TExportCommandLine& line, std::int64_t count);

// One output of the run: where input i goes (empty: standard output), or why it cannot go anywhere.
struct TExportTarget {
    std::filesystem::path Path;
    std::string Error;
    bool InFolder = false; // Path is a proposed name inside the -o folder
};

// One box of an input and where its export goes (an empty path: standard output).
struct TBoxExport {
    TBoxRange Box;
    std::filesystem::path Path;
};
// The boxes of file, a recording of count whole blocks that reader reads, and their outputs. A file
// of one box goes to target's path. The boxes of a file of several (one per channel) go to standard
// output one after another, or inside the -o folder each to the proposed name with "_ch" and the
// channel's number (1-based) before the extension (SWEEP0-f_ch2.dat); -o naming one file for them
// is an error (EExportError).
std::vector<TBoxExport> BoxExports(TFileReader& reader, const std::filesystem::path& file,
                                   std::int64_t count, const TExportTarget& target);

// The 1-based positions of --select in each box (empty: every block), checked against the box's
// size as SelectPositions does; positions[i] for boxes[i].
std::vector<std::vector<bool>> SelectedInBoxes(const TExportCommandLine& line,
                                               const std::vector<TBoxRange>& boxes);
// Whether the block at 1-based position of a box is exported, given that box's SelectedInBoxes.
inline bool IsSelected(const std::vector<bool>& selected, std::int64_t position) {
    return selected.empty() || (static_cast<std::size_t>(position) < selected.size() &&
                                selected[static_cast<std::size_t>(position)]);
}

// Adds --frame (START-FINISH:KIND, repeatable, into line.Frames), which cannot go with the
// option framesFile (--frames).
void AddFrameOption(CLI::App& cmd, TExportCommandLine& line, CLI::Option* framesFile);

// How the inputs are read: the locale's time separator and --segment.
TReadOptions CommandReadOptions(const TExportCommandLine& line);
// Adds --segment to a command that reads recordings.
void AddSegmentOption(CLI::App& cmd, double& segmentMs);

// The numbers of --peak-points and --slope-points, checked against what the measurements take:
// an odd number from kMinPeakPoints to kMaxPeakPoints, a number from kMinSlopePoints to
// kMaxSlopePoints. Throw CLI::ValidationError naming the option and the range.
int CheckedPeakPoints(int points);
int CheckedSlopePoints(int points);

// The targets of the inputs. Without -o: one input goes to standard output, several are a usage
// error. With -o naming an existing folder: each input gets the name the program proposes (its
// box name, suffix, ".", the extension) in it; otherwise -o is the output file of the one input
// (several inputs are then a usage error). A target that is one of the inputs, or that an
// earlier input already writes, is refused for that input, so that no recording and no other
// export is overwritten. Throws CLI::ValidationError for the usage errors.
std::vector<TExportTarget> ExportTargets(const TExportCommandLine& line, const std::string& suffix);

// Runs export(i, target) for every input on the parallel jobs. Each successful outcome's Text (the
// result text) goes to standard output with -o, else to standard error, and its Data (an export
// to standard output) to standard output; each failure goes to standard error as
// "tervako-batch: <file>: <message>" and sets exitCode to 1.
void RunExports(const TExportCommandLine& line, const std::vector<TExportTarget>& targets,
                const std::function<TJobOutcome(std::size_t, const TExportTarget&)>& job,
                int& exitCode);

// Writes data to standard output (after what std::cout holds). Returns 0, or the system's error
// number of the write that failed (ENOSPC, EPIPE).
int WriteStandardOutput(std::string_view data);
// "Unable to write to standard output", and ": " and the system's reason when error is not 0.
std::string StandardOutputErrorText(int error);

// The threads that the parts of input i may use besides the other inputs: --jobs shared among the
// inputs not yet started when it starts (the inputs start in order), at least 1. So the last
// inputs of a run use the cores that the finished ones leave.
unsigned ThreadsPerFile(const TExportCommandLine& line, std::size_t i);
// The same for jobs threads and files inputs.
unsigned ThreadsPerFile(unsigned jobs, std::size_t files, std::size_t i);

// The spelling that two spellings of one path share: links followed, "." and ".." gone.
std::filesystem::path CanonicalPath(const std::filesystem::path& path);

// "tervako-batch: <file>: <message>", without repeating a file name the message starts with.
std::string FileErrorText(const std::string& file, const std::string& message);
// "tervako-batch: <file>: warning: <warning>" and a line end; "" for no warning.
std::string WarningText(const std::string& file, const std::string& warning);
