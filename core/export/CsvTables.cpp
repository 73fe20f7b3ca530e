// The tables in CSV form.
#include "core/export/CsvTables.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/base/Utils.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/export/TFramesPass.h"
#include "core/model/TimeOfDay.h"

#include <charconv>

void AppendCsvField(std::string& line, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (const char c : text) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

void AppendCsvNumber(std::string& line, double value) {
    line += ShortestText(value);
}

TCsvSource CsvSourceOf(std::string_view file, const TBlock& block, std::int64_t position,
                       std::string_view valueTitle) {
    if (block.Channel) return {file, block.Channel->Name, block.Channel->Unit, position};
    return {file, "", valueTitle, position};
}

namespace {

void AppendSource(std::string& text, const TCsvSource& source) {
    AppendCsvField(text, source.File);
    text += ',';
    AppendCsvField(text, source.Channel);
    text += ',';
    AppendCsvField(text, source.Unit);
    text += ',';
    text += std::to_string(source.Block);
}

} // namespace

std::string FramesCsvHeader(const TFrameSet& frames, const std::vector<int>& enabled) {
    std::string header = "file,channel,unit,block,time,comment";
    for (const int k : enabled) {
        header += ',';
        AppendCsvField(header, std::to_string(k) + " " + frames.TypeName(frames.Frame(k).Kind));
    }
    header += kCsvLineEnd;
    return header;
}

void AppendFramesCsvRow(std::string& text, const TCsvSource& source, const TBlock& block,
                        const double* values, std::size_t count) {
    AppendSource(text, source);
    text += ',';
    text += FormatTimeOfDay(block.Time, "%H:%M:%S");
    text += ',';
    AppendCsvField(text, Latin1ToUtf8(block.Comment));
    for (std::size_t i = 0; i < count; ++i) {
        text += ',';
        AppendCsvNumber(text, values[i]);
    }
    text += kCsvLineEnd;
}

void AppendBlocksCsvRows(std::string& text, const TCsvSource& source, const TBlock& block) {
    std::string prefix;
    AppendSource(prefix, source);
    prefix += ',';
    const int n = block.Count();
    for (int i = 0; i < n; ++i) {
        text += prefix;
        // The same time as TimeOf(i): index / (n - 1) x Duration, divided first.
        AppendCsvNumber(text, n > 1 ? static_cast<double>(i) / (n - 1) * block.Duration : 0.0);
        text += ',';
        AppendCsvNumber(text, block.PhysicalValue(i));
        text += kCsvLineEnd;
    }
}

namespace {

// Calls write(position, block) for the blocks of box that an export takes, and writes the text
// it appends to the table, a block at a time; returns the number of blocks.
template <typename Write>
std::int64_t WriteBoxTable(const std::filesystem::path& file, std::string_view header,
                           const TBlockList& box, Write&& write) {
    if (box.empty()) throw EExportError("The box holds no blocks to export");
    bool all = true;
    for (const auto& block : box) all = all && !block->Selected;
    TAtomicFile table(file);
    std::ostream& out = table.Stream();
    out << header;
    std::string text;
    std::int64_t blocks = 0;
    for (std::size_t i = 0; i < box.size(); ++i) {
        if (!all && !box[i]->Selected) continue;
        text.clear();
        write(static_cast<std::int64_t>(i) + 1, *box[i], text);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        ++blocks;
    }
    if (!out) throw EInOutError("Unable to write to " + file.string());
    table.Commit();
    return blocks;
}

} // namespace

std::string ExportBlocksCsv(const std::filesystem::path& file, std::string_view sourceName,
                            const TBlockList& box, std::string_view valueTitle) {
    const std::int64_t blocks = WriteBoxTable(
        file, kBlocksCsvHeader, box,
        [&](std::int64_t position, const TBlock& block, std::string& text) {
            AppendBlocksCsvRows(text, CsvSourceOf(sourceName, block, position, valueTitle), block);
        });
    return std::to_string(blocks) + " blocks exported in " + ResultFileName(file) + " file";
}

std::string ExportFramesCsv(const std::filesystem::path& file, std::string_view sourceName,
                            const TBlockList& box, const TFrameSet& frames, bool negate,
                            double factor, std::string_view valueTitle) {
    if (frames.Count() < 1) throw EExportError("The frame set has no baseline frame");
    const std::vector<int> enabled = EnabledFrames(frames);
    std::vector<double> values(enabled.size());
    const std::int64_t blocks = WriteBoxTable(
        file, FramesCsvHeader(frames, enabled), box,
        [&](std::int64_t position, const TBlock& block, std::string& text) {
            MeasureFramesInto(block, position, frames, enabled, negate, factor, values.data());
            AppendFramesCsvRow(text, CsvSourceOf(sourceName, block, position, valueTitle), block,
                               values.data(), values.size());
        });
    return std::to_string(enabled.size()) + " frames from " + std::to_string(blocks) +
           " blocks exported in " + ResultFileName(file) + " file";
}
