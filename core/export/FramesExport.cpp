// Frames to text file, and the frame measurements it writes.
#include "core/export/FramesExport.h"
#include "core/base/Utils.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "core/export/TCellWriter.h"
#include "core/measure/TBlockMeasure.h"
#include "core/measure/TMeasureKind.h"

#include <charconv>
#include <cmath>

// Turns blocks and a frame set into a text table, measuring everything before writing anything. A
// typed X becomes a number in ParseX and a factor in FrameFactor; EnabledFrames then fixes the
// column order that heading, measurements and lines share. MeasureFramesInto fills one row of
// values per block, and WriteFramesHeading and WriteFramesLine turn them into cells. The stream
// overload of ExportFrames runs these steps, and the path overload wraps it in a temporary file
// that is committed last.
double TimeToMs(double dateTime) {
    if (!std::isfinite(dateTime)) return 0.0;
    double whole;
    // modf keeps the sign, and the fraction of a negative date-time still counts forward from
    // midnight: -1.25 gives 0.25, which is 06:00.
    const double fraction = std::fabs(std::modf(dateTime, &whole));
    // Rounded to the millisecond first, as the time of day is shown, then the milliseconds dropped.
    std::int32_t ms = static_cast<std::int32_t>(std::llround(fraction * 86400000.0));
    // A fraction just short of a full day, such as 23:59:59.9996, rounds up to 86400000 and wraps
    // to midnight instead of giving hour 24.
    if (ms >= 86400000) ms = 0;
    const std::int32_t hours = ms / 3600000;
    const std::int32_t minutes = ms / 60000 % 60;
    const std::int32_t seconds = ms / 1000 % 60;
    return hours * 3600000 + minutes * 60000 + seconds * 1000;
}

std::optional<double> ParseX(std::string_view text, std::string_view decimalSeparator) {
    text = TrimBlanks(text);
    std::string plain;
    if (!decimalSeparator.empty() && decimalSeparator != ".") {
        // With another separator in force a point is refused outright, so "1.5" is no number where
        // "1,5" is.
        if (text.find('.') != std::string_view::npos) return std::nullopt;
        // Only the first separator becomes a point. A second one stays in the text, stops
        // from_chars early and fails the full-length check below.
        const std::size_t at = text.find(decimalSeparator);
        plain.append(text.substr(0, at));
        if (at != std::string_view::npos) {
            plain.push_back('.');
            plain.append(text.substr(at + decimalSeparator.size()));
        }
    } else {
        plain.append(text);
    }
    std::string_view digits = plain;
    // from_chars takes a minus sign but no plus, so one plus is removed here and "++5" is refused
    // on the next line.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || digits.front() == ' ') return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return std::nullopt;
    // from_chars also reads "inf" and "nan", which pass the checks above.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

double FrameFactor(double x) {
    // Must come before the division: an infinite X would give the finite factor 0 and pass the
    // later check.
    if (!std::isfinite(x)) throw EExportError("X must be a finite number");
    const double factor = Divide(3000.0, x);
    // A tiny X (1e-320) would write every value as "inf".
    if (!std::isfinite(factor)) throw EXTooSmall();
    return factor;
}

double ScaledFrameValue(double value, double factor) {
    const double scaled = value * factor;
    // An infinite product is refused even when value was already infinite. A NaN passes only if
    // value was NaN, so 0 times an infinite factor throws too.
    if (std::isinf(scaled) || (std::isnan(scaled) && !std::isnan(value)))
        throw EXTooSmall("X is too small: the value times 3000 / X overflows");
    return scaled;
}

double KindFactor(int kind, double factor) {
    const TMeasureKind* row = MeasureKindOf(kind);
    return row == nullptr || row->Scales ? factor : 1.0;
}

std::vector<int> EnabledFrames(const TFrameSet& frames) {
    std::vector<int> enabled;
    // Starts at 2, so frames 0 and 1 get no column even when enabled; fewer than three frames give
    // an empty list.
    for (int k = 2; k < frames.Count(); ++k)
        if (frames.Frame(k).Enabled) enabled.push_back(k);
    return enabled;
}

double FrameValue(const TBlockMeasure& block, const TFrame& frame, bool negate) {
    const double v = block.Measure(frame.Kind, frame.Span);
    const TMeasureKind* row = MeasureKindOf(frame.Kind);
    return negate && (row == nullptr || row->Negates) ? -v : v;
}

void MeasureFramesInto(const TBlock& block, std::int64_t numberInBox, const TFrameSet& frames,
                       const std::vector<int>& enabled, const TExportOptions& options,
                       double factor, double* values) {
    try {
        // The baseline is set up once per block and serves all its frames. Frame 0 must exist,
        // which callers have to check first. Being inside the try, a failure here is reported with
        // the block's number as well.
        const TBlockMeasure measure(block, frames.Frame(0).Span, options.Measure);
        for (const int k : enabled) {
            const TFrame& frame = frames.Frame(k);
            *values++ = ScaledFrameValue(FrameValue(measure, frame, options.ExportNegate),
                                         KindFactor(frame.Kind, factor));
        }
    } catch (const std::exception& error) {
        throw EExportError("block " + std::to_string(numberInBox) + ": " + error.what());
    }
}

std::vector<double> MeasureFrames(const TExpoBlock& block, const TFrameSet& frames,
                                  const TExportOptions& options, double factor) {
    const std::vector<int> enabled = EnabledFrames(frames);
    std::vector<double> values(enabled.size());
    MeasureFramesInto(block, block.NumberInBox, frames, enabled, options, factor, values.data());
    return values;
}

TBlockTimeColumn BlockTimeColumn(int exportBlockTime) {
    switch (exportBlockTime) {
    case 0:
        return {"ms", 1.0};
    case 1:
        return {"sec", 1000.0};
    case 2:
        return {"NN", -1.0};
    case 4:
        return {"hrs", 3600000.0};
    case 5:
        return {"", 0.0};
    default:
        return {"min", 60000.0};
    }
}

std::string FrameHeading(const TFrameSet& frames, int kind) {
    const TMeasureKind* row = MeasureKindOf(kind);
    return row != nullptr ? std::string(row->Heading) : frames.TypeName(kind);
}

void WriteFramesHeading(TCellWriter& cells, const TFrameSet& frames,
                        const std::vector<int>& enabled, const TExportOptions& options) {
    const TBlockTimeColumn column = BlockTimeColumn(options.ExportBlockTime);
    // The same test as in WriteFramesLine, so heading and lines have equal numbers of columns; the
    // -1 marker passes it and writes "NN".
    if (column.Divisor != 0.0) cells.TextCell(column.Heading);
    for (const int k : enabled) {
        if (options.ExportFrameTitle == 0)
            cells.IntegerCell(k);
        else
            cells.TextCell(FrameHeading(frames, frames.Frame(k).Kind));
    }
    cells.EndLine();
}

void WriteFramesLine(TCellWriter& cells, const TBlockTimeColumn& column, std::int64_t numberInBox,
                     double time, const double* values, std::size_t count) {
    // The markers are tested before any division, and the number needs no time, so an undated
    // block still gets it. A real divisor converts: 10:00:00 is 36000000 ms, and 36000000 / 60000
    // writes 600 for "min".
    if (column.Divisor == -1.0)
        cells.IntegerCell(numberInBox);
    else if (column.Divisor != 0.0 && std::isnan(time))
        cells.TextCell(""); // a block of a recording without a date and time
    else if (column.Divisor != 0.0)
        cells.RealCell(TimeToMs(time) / column.Divisor);
    for (std::size_t i = 0; i < count; ++i) {
        if (std::isnan(values[i]))
            cells.TextCell(""); // a measurement that cannot be found
        else
            cells.RealCell(values[i]);
    }
    cells.EndLine();
}

std::string FramesResultText(std::size_t frames, std::int64_t blocks, std::string_view fileName) {
    return std::to_string(frames) + " frames from " + std::to_string(blocks) +
           " blocks exported in " + std::string(fileName) + " file";
}

std::string ExportFrames(std::ostream& out, std::string_view fileName, const TFrameSet& frames,
                         const TExpoList& list, const TExportOptions& options, double x,
                         const TTextFormat& format, const TExportMeter& meter) {
    const double factor = FrameFactor(x);
    if (frames.Count() < 1) throw EExportError("The frame set has no baseline frame");
    TMeterRun run(meter, "EXPORTING", static_cast<std::int64_t>(list.size()) + 1);
    const std::vector<int> enabled = EnabledFrames(frames);
    // Everything is measured before the first byte is written, so a failing block leaves out as
    // it was.
    std::vector<double> values(list.size() * enabled.size());
    // One flat array holds the rows in list order: with 2 enabled frames, the third block starts
    // at item 4. With none enabled the pointer stays put and the lines hold the time column at
    // most.
    double* at = values.data();
    for (const TExpoBlock& block : list) {
        MeasureFramesInto(block, block.NumberInBox, frames, enabled, options, factor, at);
        at += enabled.size();
    }
    const TBlockTimeColumn column = BlockTimeColumn(options.ExportBlockTime);

    TCellWriter cells(out, format);
    WriteFramesHeading(cells, frames, enabled, options);
    run.Step();

    // This second pass must use the same list order and stride as the measuring pass, or values
    // would land on other blocks' lines.
    const double* value = values.data();
    for (const TExpoBlock& block : list) {
        WriteFramesLine(cells, column, block.NumberInBox, block.Time, value, enabled.size());
        value += enabled.size();
        run.Step();
    }
    cells.Flush();
    return FramesResultText(enabled.size(), static_cast<std::int64_t>(list.size()), fileName);
}

std::string ExportFrames(const std::filesystem::path& file, const TFrameSet& frames,
                         const TExpoList& list, const TExportOptions& options, double x,
                         const TTextFormat& format, const TExportMeter& meter) {
    // Called only for its exceptions, before the temporary file is set up; the stream overload
    // computes the factor it uses.
    FrameFactor(x);
    TAtomicFile target(file);
    std::string result;
    try {
        result = ExportFrames(target.Stream(), ResultFileName(file), frames, list, options, x,
                              format, meter);
    } catch (const EInOutError&) {
        // The cells know only their stream; the user needs the file's name and the system's
        // reason (a full disk).
        throw EInOutError(target.WriteErrorText());
    }
    // Reached only when the whole table has been written and flushed; an exception before this
    // leaves the target uncommitted.
    target.Commit();
    return result;
}
