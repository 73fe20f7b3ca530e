// tervako-batch check: reads every record as the program opens a file and sums the file up.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"

#include "batch/BatchLocale.h"
#include "batch/DecimalOption.h"
#include "batch/ExportCommandLine.h"
#include "batch/TJobRunner.h"
#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/datafiles/ReaderFor.h"
#include "core/model/TimeOfDay.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records per part of a file read on several threads.
constexpr std::int64_t kPartRecords = 8192;

struct TCheckCommandLine : TBatchCommandLine {
    std::vector<std::string> Files;
    bool Repair = false;
    unsigned Jobs = 0;
    double SegmentMs = 1000;
};

// What a pass over the blocks of a file gathers for its summary line.
struct TSummary {
    std::int64_t Blocks = 0;
    int MinCount = 0, MaxCount = 0;
    double MinDuration = 0, MaxDuration = 0;
    double FirstTime = 0, LastTime = 0;

    void Add(const TBlock& b) {
        if (Blocks++ == 0) {
            MinCount = MaxCount = b.Count();
            MinDuration = MaxDuration = b.Duration;
            FirstTime = b.Time;
        }
        MinCount = std::min(MinCount, b.Count());
        MaxCount = std::max(MaxCount, b.Count());
        MinDuration = std::min(MinDuration, b.Duration);
        MaxDuration = std::max(MaxDuration, b.Duration);
        LastTime = b.Time;
    }

    // Adds the summary of the blocks that follow these.
    void Join(const TSummary& later) {
        if (later.Blocks == 0) return;
        if (Blocks == 0) {
            *this = later;
            return;
        }
        Blocks += later.Blocks;
        MinCount = std::min(MinCount, later.MinCount);
        MaxCount = std::max(MaxCount, later.MaxCount);
        MinDuration = std::min(MinDuration, later.MinDuration);
        MaxDuration = std::max(MaxDuration, later.MaxDuration);
        LastTime = later.LastTime;
    }

    std::string Text(const std::string& pattern) const {
        std::ostringstream out;
        out << Blocks << (Blocks == 1 ? " block" : " blocks");
        if (Blocks == 0) return out.str();
        out << ", " << MinCount;
        if (MaxCount != MinCount) out << " - " << MaxCount;
        out << " samples, duration " << ShortestText(MinDuration);
        if (MaxDuration != MinDuration) out << " - " << ShortestText(MaxDuration);
        out << " ms";
        // A recording without a date and time has no times of day to show.
        if (!std::isnan(FirstTime) && !std::isnan(LastTime))
            out << ", times " << FormatTimeOfDay(FirstTime, pattern.c_str()) << " - "
                << FormatTimeOfDay(LastTime, pattern.c_str());
        return out.str();
    }
};

// The summary of the blocks of file that reader reads, in parts on threads threads when there
// are several parts and the reader reads a part alone (else in one pass); the fault that a pass
// from the start meets first. The blocks are never held: memory does not grow with them.
TSummary SummaryOf(TFileReader& reader, const std::string& file, const TFileSurvey& survey,
                   unsigned threads) {
    TSummary summary;
    const std::int64_t blocks = survey.Blocks;
    const std::int64_t parts = (blocks + kPartRecords - 1) / kPartRecords;
    if (threads <= 1 || parts <= 1 || !survey.PartsReadAlone) {
        reader.ForEachBlock(file, [&](std::int64_t, TBlock& block) { summary.Add(block); });
        return summary;
    }
    struct TPart {
        TSummary Summary;
        std::exception_ptr Error;
    };
    std::vector<TPart> states(static_cast<std::size_t>(parts));
    TJobRunner(threads).Run(
        states.size(),
        [&](std::size_t i) {
            const std::int64_t first = static_cast<std::int64_t>(i) * kPartRecords;
            try {
                reader.ForEachBlock(
                    file, first, std::min(blocks, first + kPartRecords),
                    [&](std::int64_t, TBlock& block) { states[i].Summary.Add(block); });
            } catch (...) {
                states[i].Error = std::current_exception();
            }
            return TJobOutcome{};
        },
        [](std::size_t, TJobOutcome&) {});
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].Error) std::rethrow_exception(states[i].Error);
        // A part cut short by a file that shrank while it was read, with blocks after it.
        const std::int64_t wanted =
            std::min(kPartRecords, blocks - static_cast<std::int64_t>(i) * kPartRecords);
        if (states[i].Summary.Blocks < wanted && i + 1 < states.size() &&
            states[i + 1].Summary.Blocks > 0)
            throw EInOutError(file + ": the file changed while it was read");
        summary.Join(states[i].Summary);
    }
    return summary;
}

} // namespace

std::unique_ptr<TBatchCommandLine> AddCheckCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "check", "Read every record of each file as the program opens it and print the number of "
                 "blocks, the sample count, the durations and the first and last time of day");
    auto owned = std::make_unique<TCheckCommandLine>();
    TCheckCommandLine& line = *owned;
    cmd->add_flag("--repair", line.Repair,
                  "Read the whole records of a file whose size is not a multiple of 1082 bytes and "
                  "report the trailing bytes that are ignored");
    AddSegmentOption(*cmd, line.SegmentMs);
    AddDecimalOption(*cmd, "--jobs", line.Jobs,
                     "Files (and parts of a large file) read in parallel (default: the number of "
                     "cores)",
                     1u);
    cmd->add_option("FILE", line.Files, RecordingsHelp())->required();
    cmd->callback([&line, &exitCode] {
        const std::vector<std::string>& files = line.Files;
        const std::string pattern = LocaleTimePattern();
        const TJobRunner runner(line.Jobs);
        runner.Run(
            files.size(),
            [&](std::size_t i) -> TJobOutcome {
                const std::string& file = files[i];
                const auto reader =
                    ReaderFor(file, TReadOptions{LocaleTimeSeparator(), line.SegmentMs});
                const TFileSurvey survey = reader->Survey(file);
                if (!survey.Fault.empty() && !line.Repair)
                    return {false, UnrepairedFaultText(survey), {}};
                const TSummary summary = SummaryOf(*reader, file, survey,
                                                   ThreadsPerFile(runner.Jobs(), files.size(), i));
                std::string text = file + ": " + summary.Text(pattern);
                if (survey.TrailingBytes != 0)
                    text += ", " + std::to_string(survey.TrailingBytes) + " trailing bytes ignored";
                // What is odd but read as it stands goes beside the summary, on standard error.
                return {true, std::move(text), WarningText(file, survey.Warning)};
            },
            [&](std::size_t i, TJobOutcome& outcome) {
                if (outcome.Ok) {
                    BatchOut() << outcome.Text << '\n';
                    if (!outcome.Data.empty()) {
                        BatchOut().flush();
                        BatchErr() << outcome.Data;
                    }
                    return;
                }
                BatchErr() << FileErrorText(files[i], outcome.Text) << '\n';
                exitCode = 1;
            });
    });
    return owned;
}
