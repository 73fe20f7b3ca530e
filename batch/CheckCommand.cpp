// tervako-batch check: reads every record as the program opens a file and sums the file up.
#include "batch/BatchCommands.h"

#include "batch/BatchLocale.h"
#include "batch/ExportCommandLine.h"
#include "core/base/Utils.h"
#include "core/datafiles/ReaderFor.h"
#include "core/model/TimeOfDay.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

} // namespace

void AddCheckCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "check", "Read every record of each file as the program opens it and print the number of "
                 "blocks, the sample count, the durations and the first and last time of day");
    static std::vector<std::string> files;
    static bool repair = false;
    files.clear(); // afresh for every command line that RunBatch parses
    repair = false;
    cmd->add_flag("--repair", repair,
                  "Read the whole records of a file whose size is not a multiple of 1082 bytes and "
                  "report the trailing bytes that are ignored");
    static double segmentMs = 1000;
    segmentMs = 1000;
    AddSegmentOption(*cmd, segmentMs);
    cmd->add_option("FILE", files, "Recordings: Oskan, ABF or ATF files")->required();
    cmd->callback([&exitCode] {
        const std::string pattern = LocaleTimePattern();
        for (const auto& file : files) {
            try {
                const auto reader = ReaderFor(file, TReadOptions{LocaleTimeSeparator(), segmentMs});
                const TFileSurvey survey = reader->Survey(file);
                if (!survey.Fault.empty() && !repair) {
                    std::cerr << "tervako-batch: " << file << ": " << UnrepairedFaultText(survey)
                              << '\n';
                    exitCode = 1;
                    continue;
                }
                TSummary summary;
                reader->ForEachBlock(file,
                                     [&](std::int64_t, TBlock& block) { summary.Add(block); });
                std::cout << file << ": " << summary.Text(pattern);
                if (survey.TrailingBytes != 0)
                    std::cout << ", " << survey.TrailingBytes << " trailing bytes ignored";
                std::cout << '\n';
            } catch (const std::exception& e) {
                const std::string what = e.what();
                // Reader errors already start with the file name.
                std::cerr << "tervako-batch: " << (what.rfind(file, 0) == 0 ? "" : file + ": ")
                          << what << '\n';
                exitCode = 1;
            }
        }
    });
}
