// tervako-batch info: the description that the multi-file open dialog shows for each file, or with
// --json what each file holds: its format, channels and boxes of blocks.
#include "batch/BatchCommands.h"

#include "batch/BatchLocale.h"
#include "batch/ExportCommandLine.h"
#include "batch/JsonText.h"
#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/boxes/TBox.h"
#include "core/datafiles/FileInfo.h"
#include "core/datafiles/ReaderFor.h"
#include "core/model/TimeOfDay.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TInfoCommandLine : TBatchCommandLine {
    std::vector<std::string> Files;
    bool Json = false;
    double SegmentMs = 1000;
};

// The JSON object of one file; throws what the reader throws.
std::string FileObject(const std::string& file, const TReadOptions& options) {
    const auto reader = ReaderFor(file, options);
    const TFileSurvey survey = reader->Survey(file);
    if (!survey.Fault.empty()) throw EInOutError(file + ": " + UnrepairedFaultText(survey));
    const TRecordingSummary summary = reader->Summary(file);
    std::string json = "{\"file\":" + JsonString(file);
    json += ",\"format\":" + JsonString(summary.Format);
    json += ",\"version\":" + JsonString(summary.Version);
    json += ",\"mode\":" + JsonString(summary.Mode);
    const std::string start = IsoDateTime(summary.Start);
    json += ",\"start\":" + (start.empty() ? std::string("null") : JsonString(start));
    json += ",\"float_samples\":" + std::string(summary.FloatSamples ? "true" : "false");
    json += ",\"channels\":[";
    for (std::size_t c = 0; c < summary.Channels.size(); ++c) {
        const TChannelSummary& channel = summary.Channels[c];
        if (c > 0) json += ',';
        json += "{\"name\":" + JsonString(channel.Name) + ",\"unit\":" + JsonString(channel.Unit) +
                ",\"rate_hz\":" + JsonNumber(channel.RateHz) +
                ",\"units_per_count\":" + JsonNumber(channel.UnitsPerCount) +
                ",\"offset\":" + JsonNumber(channel.Offset) + "}";
    }
    json += "],\"boxes\":[";
    const std::vector<TBoxRange> boxes = BoxRangesOf(file, summary, survey.Blocks);
    std::size_t b = 0;
    bool firstBlock = true;
    const auto openBox = [&](std::size_t i) {
        const TBoxRange& box = boxes[i];
        const bool named = box.Channel >= 0;
        if (i > 0) json += "]},";
        json += "{\"name\":" + JsonString(box.Name) + ",\"channel\":" +
                (named ? JsonString(summary.Channels[static_cast<std::size_t>(box.Channel)].Name)
                       : std::string("null")) +
                ",\"unit\":" +
                (named ? JsonString(summary.Channels[static_cast<std::size_t>(box.Channel)].Unit)
                       : std::string("null")) +
                ",\"blocks\":[";
        firstBlock = true;
    };
    if (!boxes.empty()) openBox(0);
    reader->ForEachBlock(file, [&](std::int64_t index, TBlock& block) {
        while (b + 1 < boxes.size() && index >= boxes[b].First + boxes[b].Count) openBox(++b);
        if (!firstBlock) json += ',';
        firstBlock = false;
        // Seconds from the recording's start, where the file dates it, to the microsecond: a
        // date-time of days since 1899 holds no finer times.
        const double startS = std::round((block.Time - summary.Start) * 86400.0 * 1e6) / 1e6;
        json += "{\"start_s\":" + JsonNumber(startS) +
                ",\"points\":" + std::to_string(block.Count()) +
                ",\"duration_ms\":" + JsonNumber(block.Duration) + "}";
    });
    while (b + 1 < boxes.size()) openBox(++b);
    if (!boxes.empty()) json += "]}";
    json += "]}";
    return json;
}

} // namespace

std::unique_ptr<TBatchCommandLine> AddInfoCommand(CLI::App& app, int& exitCode) {
    auto* cmd =
        app.add_subcommand("info", "Print for each file how many blocks it holds, as the "
                                   "open dialog describes it, or with --json what it holds");
    auto owned = std::make_unique<TInfoCommandLine>();
    TInfoCommandLine& line = *owned;
    cmd->add_flag("--json", line.Json,
                  "Print one JSON array, an object per file: file, format, version, mode, start "
                  "(ISO 8601 local date and time, or null), float_samples, channels (name, unit, "
                  "rate_hz, units_per_count, offset) and boxes (name, channel, unit, blocks: "
                  "start_s from the recording's start, points, duration_ms); a file that fails "
                  "has file and error");
    AddSegmentOption(*cmd, line.SegmentMs);
    cmd->add_option("FILE", line.Files, RecordingsHelp())->required();
    cmd->callback([&line, &exitCode] {
        const std::vector<std::string>& files = line.Files;
        if (line.Json) {
            const TReadOptions options{LocaleTimeSeparator(), line.SegmentMs};
            std::cout << '[';
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (i > 0) std::cout << ',';
                std::cout << '\n';
                try {
                    std::cout << FileObject(files[i], options);
                } catch (const std::exception& e) {
                    const std::string what = e.what();
                    std::cout << "{\"file\":" << JsonString(files[i])
                              << ",\"error\":" << JsonString(what) << '}';
                    std::cerr << FileErrorText(files[i], what) << '\n';
                    exitCode = 1;
                }
            }
            std::cout << "\n]\n";
            return;
        }
        for (const auto& file : files) {
            const TFileInfo info = DescribeDataFile(file);
            std::cout << file << ": " << info.Text << '\n';
            if (info.Blocks < 0) {
                std::cout.flush();
                std::cerr << "tervako-batch: " << info.Error << '\n';
                exitCode = 1;
            }
        }
    });
    return owned;
}
