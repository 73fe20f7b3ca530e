// The tables in CSV form.
#include "core/export/CsvTables.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/base/Utils.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/measure/TMeasureKind.h"
#include "core/model/TimeOfDay.h"

#include <charconv>
#include <cmath>

// Builds the frames table and the samples table as CSV text and writes them to disk. The appending
// functions add fields and rows to a string the caller owns. WriteBoxTable picks the blocks, hands
// each one with its position to a callback, and streams the text the callback appended. The new
// file replaces the old one only at Commit, which is reached when no callback has thrown and the
// stream is still good. AppendSource keeps the last quoted source fields per thread, so runs of
// rows from one box skip the quoting.
void AppendCsvField(std::string& line, std::string_view text) {
    bool plain = true;
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            plain = false;
            break;
        }
    if (plain) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (const char c : text) {
        // Doubling applies only to quotes inside the text, between the two outer ones: a"b,c is
        // written as "a""b,c".
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    // A Latin-1 byte becomes at most two UTF-8 bytes, so this reserve covers the worst case and
    // the loop does not reallocate.
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            // The top two bits go into the lead byte and the low six into the continuation byte:
            // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

void AppendCsvNumber(std::string& line, double value) {
    // The shortest form of a double takes at most 24 characters, so the error code of to_chars
    // needs no check. No terminating zero is written, hence the append up to ptr. A NaN would come
    // out as text, so callers that want an empty cell must test for it first.
    char digits[32];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The result holds views, not copies: the text behind file and valueTitle, and the block's
// channel, must outlive it.
TCsvSource CsvSourceOf(std::string_view file, const TBlock& block, std::int64_t position,
                       std::string_view valueTitle) {
    if (block.Channel) return {file, block.Channel->Name, block.Channel->Unit, position};
    return {file, "", valueTitle, position};
}

namespace {

// The file, channel and unit fields of the rows a thread wrote last: the same for every row of a
// box, so they are quoted once per box.
struct TSourceFields {
    // Owned copies, because a TCsvSource only views text that may be gone by the next call.
    std::string File, Channel, Unit;
    std::string Fields; // as they are written, with the commas after them
    // Compares the characters, not the addresses, so equal text in another buffer still counts as
    // the same. Block is left out because it changes from block to block; AppendSource writes it
    // after the kept fields.
    bool Same(const TCsvSource& source) const {
        return source.File == File && source.Channel == Channel && source.Unit == Unit;
    }
};

void AppendSource(std::string& text, const TCsvSource& source) {
    // One copy per thread, so threads can write rows at the same time without a lock. It outlives
    // the call and the table, which is why every call compares it with the source.
    thread_local TSourceFields last;
    if (!last.Same(source)) {
        last.File = source.File;
        last.Channel = source.Channel;
        last.Unit = source.Unit;
        last.Fields.clear();
        AppendCsvField(last.Fields, source.File);
        last.Fields += ',';
        AppendCsvField(last.Fields, source.Channel);
        last.Fields += ',';
        AppendCsvField(last.Fields, source.Unit);
        last.Fields += ',';
    }
    text += last.Fields;
    // The longest 64-bit integer, with its sign, has 20 characters, so 24 are enough.
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, source.Block).ptr);
}

// A comment as a field, through no copy when it is plain ASCII, as it mostly is.
void AppendCommentField(std::string& text, std::string_view comment) {
    for (const char c : comment)
        if (static_cast<unsigned char>(c) >= 0x80) {
            // The conversion adds only bytes of 0x80 and above, so it cannot create a comma, quote
            // or line end; quoting after it sees the same special characters as before.
            AppendCsvField(text, Latin1ToUtf8(comment));
            return;
        }
    AppendCsvField(text, comment);
}

} // namespace

void AppendCsvSource(std::string& text, const TCsvSource& source) {
    AppendSource(text, source);
}

std::string FramesCsvHeading(const TFrameSet& frames, int k) {
    const int kind = frames.Frame(k).Kind;
    // A null row means a kind the measure table does not hold; the heading then has the type name
    // and no unit.
    const TMeasureKind* row = MeasureKindOf(kind);
    if (row == nullptr) return std::to_string(k) + " " + frames.TypeName(kind);
    return std::to_string(k) + " " + row->Name + " (" + MeasureUnitText(row->Unit, "unit") + ")";
}

std::string FramesCsvHeader(const TFrameSet& frames, const std::vector<int>& enabled) {
    std::string header = "file,channel,unit,block,time,start_s,comment";
    for (const int k : enabled) {
        header += ',';
        // Headings carry names and units from elsewhere, so they are quoted like any other field
        // and a comma in one cannot shift the columns.
        AppendCsvField(header, FramesCsvHeading(frames, k));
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
    // A start that is NaN or infinite leaves the cell blank, but its commas are still written. A
    // start of 2500 ms is written as 2.5.
    if (std::isfinite(block.StartMs)) AppendCsvNumber(text, block.StartMs / 1000.0);
    text += ',';
    AppendCommentField(text, block.Comment);
    // The values must be in the order of the enabled frames given to FramesCsvHeader, and count
    // must equal their number, or the cells no longer stand under their headings.
    for (std::size_t i = 0; i < count; ++i) {
        text += ',';
        // A measurement that cannot be found is an empty cell.
        if (!std::isnan(values[i])) AppendCsvNumber(text, values[i]);
    }
    text += kCsvLineEnd;
}

void AppendBlocksCsvRows(std::string& text, const TCsvSource& source, const TBlock& block) {
    // The source cells are the same for all samples of a block, so they are built once and copied
    // in front of each row.
    std::string prefix;
    AppendSource(prefix, source);
    prefix += ',';
    const int n = block.Count();
    // With 5 samples and a Duration of 100, sample 1 is at 1 / 4 x 100 = 25 and sample 4 at
    // exactly 100, since 4 / 4 is 1. A single sample would divide by zero, so it takes time 0. A
    // block without samples adds no rows.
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
    // Tested before the TAtomicFile is made, so an empty box fails without starting any file.
    if (box.empty()) throw EExportError("The box holds no blocks to export");
    bool all = true;
    // Stays true only when no block is selected, and then every block is taken.
    for (const auto& block : box) all = all && !block->Selected;
    TAtomicFile table(file);
    std::ostream& out = table.Stream();
    out << header;
    std::string text;
    std::int64_t blocks = 0;
    for (std::size_t i = 0; i < box.size(); ++i) {
        if (!all && !box[i]->Selected) continue;
        text.clear();
        // The position counts unselected blocks too: with blocks 2 and 5 selected, write gets 2
        // and 5, not 1 and 2. If write throws, control leaves before Commit.
        write(static_cast<std::int64_t>(i) + 1, *box[i], text);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        ++blocks;
    }
    // A failed stream stays failed and ignores later writes, so this one test covers the header
    // and all blocks. It must come before Commit, or a partly written table could replace the old
    // file.
    if (!out) throw EInOutError(table.WriteErrorText());
    table.Commit();
    return blocks;
}

} // namespace

std::int64_t WriteBoxCsvTable(const std::filesystem::path& file, std::string_view header,
                              const TBlockList& box, const TBoxRowsWriter& write) {
    return WriteBoxTable(file, header, box, write);
}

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
                            const TBlockList& box, const TFrameSet& frames,
                            const TExportOptions& options, double factor,
                            std::string_view valueTitle) {
    if (frames.Count() < 1) throw EExportError("The frame set has no baseline frame");
    const std::vector<int> enabled = EnabledFrames(frames);
    // One buffer serves all blocks in turn. Its size comes from the same list as the header, so
    // each row has as many value cells as the header has frame columns.
    std::vector<double> values(enabled.size());
    const std::int64_t blocks = WriteBoxTable(
        file, FramesCsvHeader(frames, enabled), box,
        [&](std::int64_t position, const TBlock& block, std::string& text) {
            MeasureFramesInto(block, position, frames, enabled, options, factor, values.data());
            AppendFramesCsvRow(text, CsvSourceOf(sourceName, block, position, valueTitle), block,
                               values.data(), values.size());
        });
    // Counts the frames once, not once per block: 3 enabled frames over 10 blocks read "3 frames
    // from 10 blocks".
    return std::to_string(enabled.size()) + " frames from " + std::to_string(blocks) +
           " blocks exported in " + ResultFileName(file) + " file";
}
