// tervako-batch info: the description that the multi-file open dialog shows for each file, or with
// --json what each file holds: its format, channels and boxes of blocks.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"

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

// The JSON text of one file, written to standard output in pieces as it grows, so that a file of
// countless blocks costs no more memory than one of a few.
class TJsonFileWriter {
public:
    explicit TJsonFileWriter(std::string file) : m_File(std::move(file)) {}

    std::string& Text() { return m_Text; }
    // Writes the text held when it has grown.
    void Pass() {
        if (m_Text.size() >= kFlushBytes) Flush();
    }
    void Flush() {
        BatchOut() << m_Text;
        m_Text.clear();
        m_Flushed = true;
    }
    // Ends the object of a file that failed: the error object alone when nothing has gone out
    // yet; else the open box and the boxes are closed and the error added to the object.
    void Fail(const std::string& error, bool inBox) {
        if (!m_Flushed) {
            m_Text = "{\"file\":" + JsonString(m_File) + ",\"error\":" + JsonString(error) + "}";
        } else {
            if (inBox) m_Text += "]}";
            m_Text += "],\"error\":" + JsonString(error) + "}";
        }
        Flush();
    }

private:
    static constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
    std::string m_File;
    std::string m_Text;
    bool m_Flushed = false;
};

// The JSON object of one file into out; throws what the reader throws. inBox tells whether the
// text ends inside a box's blocks.
void WriteFileObject(const std::string& file, const TReadOptions& options, TJsonFileWriter& out,
                     bool& inBox, std::string& warning) {
    const auto reader = ReaderFor(file, options);
    const TFileSurvey survey = reader->Survey(file);
    if (!survey.Fault.empty()) throw EInOutError(file + ": " + UnrepairedFaultText(survey));
    warning = survey.Warning;
    const TRecordingSummary summary = reader->Summary(file);
    std::string& json = out.Text();
    json += "{\"file\":" + JsonString(file);
    json += ",\"format\":" + JsonString(summary.Format);
    json += ",\"version\":" + JsonString(summary.Version);
    json += ",\"mode\":" + JsonString(summary.Mode);
    const std::string start = IsoDateTime(summary.Start);
    json += ",\"start\":" + (start.empty() ? std::string("null") : JsonString(start));
    json += ",\"comment\":" + JsonString(summary.Comment);
    json += ",\"tags\":[";
    for (std::size_t t = 0; t < summary.Tags.size(); ++t)
        json += std::string(t > 0 ? "," : "") + "{\"time_s\":" + JsonNumber(summary.Tags[t].TimeS) +
                ",\"text\":" + JsonString(summary.Tags[t].Text) + "}";
    json += "]";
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
        inBox = true;
    };
    if (!boxes.empty()) openBox(0);
    reader->ForEachBlock(file, [&](std::int64_t index, TBlock& block) {
        while (b + 1 < boxes.size() && index >= boxes[b].First + boxes[b].Count) openBox(++b);
        if (!firstBlock) json += ',';
        firstBlock = false;
        // Seconds from the recording's start to the microsecond, wherever the file tells where
        // the sweep lies in the recording, with a date or without one; else from the times of day
        // of the block and the recording.
        const double startMs = std::isfinite(block.StartMs)
                                   ? block.StartMs
                                   : (block.Time - summary.Start) * 86400000.0;
        const double startS = std::round(startMs * 1000.0) / 1e6;
        json += "{\"start_s\":" + JsonNumber(startS) +
                ",\"points\":" + std::to_string(block.Count()) +
                ",\"duration_ms\":" + JsonNumber(block.Duration) + "}";
        out.Pass();
    });
    while (b + 1 < boxes.size()) openBox(++b);
    if (!boxes.empty()) json += "]}";
    inBox = false;
    json += "]}";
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
                  "(ISO 8601 local date and time, or null), comment, tags (time_s, text), "
                  "float_samples, channels (name, unit, rate_hz, units_per_count, offset) and "
                  "boxes (name, channel, unit, blocks: start_s from the recording's start, or "
                  "null where the file does not tell it, points, duration_ms); a file that fails "
                  "has file and error");
    AddSegmentOption(*cmd, line.SegmentMs);
    cmd->add_option("FILE", line.Files, RecordingsHelp())->required();
    cmd->callback([&line, &exitCode] {
        const std::vector<std::string>& files = line.Files;
        if (line.Json) {
            const TReadOptions options{LocaleTimeSeparator(), line.SegmentMs};
            BatchOut() << '[';
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (i > 0) BatchOut() << ',';
                BatchOut() << '\n';
                TJsonFileWriter out(files[i]);
                bool inBox = false;
                std::string warning;
                try {
                    WriteFileObject(files[i], options, out, inBox, warning);
                    out.Flush();
                } catch (const std::exception& e) {
                    const std::string what = e.what();
                    out.Fail(what, inBox);
                    BatchOut().flush();
                    BatchErr() << FileErrorText(files[i], what) << '\n';
                    exitCode = 1;
                }
                if (!warning.empty()) {
                    BatchOut().flush();
                    BatchErr() << WarningText(files[i], warning);
                }
            }
            BatchOut() << "\n]\n";
            return;
        }
        for (const auto& file : files) {
            const TFileInfo info = DescribeDataFile(file);
            BatchOut() << file << ": " << info.Text << '\n';
            if (info.Blocks < 0) {
                BatchOut().flush();
                BatchErr() << "tervako-batch: " << info.Error << '\n';
                exitCode = 1;
            } else if (!info.Warning.empty()) {
                BatchOut().flush();
                BatchErr() << WarningText(file, info.Warning);
            }
        }
    });
    return owned;
}
