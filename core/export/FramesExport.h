// Frames to text file: one line per exported block, one cell per enabled measurement frame, and
// the measurements those cells hold.
#pragma once

#include "core/export/ExportPreparation.h"
#include "core/export/TExpoBlock.h"
#include "core/export/TExportMeter.h"
#include "core/export/TExportOptions.h"
#include "core/export/TTextFormat.h"
#include "core/frames/TFrameSet.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class TBlockMeasure;

// The time of day of a date-time (days since 30 December 1899) in ms since midnight, whole
// seconds only: 10:00:00.7 gives 36000000. The date part is ignored.
double TimeToMs(double dateTime);

// X as the user typed it: blanks around it allowed, the locale's decimal separator, an optional
// sign and exponent. No value for a text that is not a finite number.
std::optional<double> ParseX(std::string_view text, std::string_view decimalSeparator = ".");
// An X so small that 3000 / X, or a value times it, is no finite number.
class EXTooSmall : public EExportError {
public:
    explicit EXTooSmall(const char* message = "X is too small: 3000 / X overflows")
        : EExportError(message) {}
};

// The factor 3000 / X of the frames export. Throws EDivisionByZero for X = 0, EExportError for an
// X that is not a finite number, and EXTooSmall when 3000 / X overflows.
double FrameFactor(double x);
// The X the program proposes: "3000", a factor of 1.
constexpr double kDefaultX = 3000.0;

// value * factor, the value an export writes. Throws EXTooSmall when it overflows, which would be
// written as "inf"; a value that is not a number (a measurement not found) stays one.
double ScaledFrameValue(double value, double factor);
// The factor that the values of a Kind take: factor, or 1 for the kinds that take none (the times
// after MinLatency, SD).
double KindFactor(int kind, double factor);

// The indices k = 2 .. Count - 1 of the enabled measurement frames, in order.
std::vector<int> EnabledFrames(const TFrameSet& frames);

// The value of a block (made ready by block: its baseline is the mean of frame 0's window) in
// frame, before the factor: the measurement of the frame's Kind in the kinds table (Mean, Maximum
// and Minimum less the baseline, MinInMax, in the value unit; MinLatency, IndexOfMin / n *
// Duration in ms; the peak and kinetics kinds), 0 for a Kind beyond the table, NaN for one that
// cannot be found. Negated when negate is set and the kind takes it.
double FrameValue(const TBlockMeasure& block, const TFrame& frame, bool negate);

// The value the frames export writes for block in each enabled measurement frame (the order of
// EnabledFrames), in full precision before formatting: FrameValue (negated as
// options.ExportNegate says, measured as options.Measure says) times KindFactor. For the batch
// tool's table. Throws EExportError naming block's position when a measurement fails.
std::vector<double> MeasureFrames(const TExpoBlock& block, const TFrameSet& frames,
                                  const TExportOptions& options, double factor);

// Writes the frames table to out: a heading line (the Block Time heading "ms", "sec", "NN", "min"
// or "hrs", none for "NONE"; then per enabled measurement frame its kind's heading or its index k,
// as options.ExportFrameTitle says), then per block its time (TimeToMs / divisor, or NumberInBox
// for "number", nothing for "NONE") and one real cell per enabled frame with FrameValue times
// KindFactor(3000 / x), a blank cell for a value that cannot be found.
// An option value beyond its choices takes the option's default (Type, min). x is checked first
// (see FrameFactor) and every block is measured before the first byte is written. Returns
// "<frames> frames from <blocks> blocks exported in <fileName> file". The meter runs with
// "EXPORTING" and blocks + 1 steps.
std::string ExportFrames(std::ostream& out, std::string_view fileName, const TFrameSet& frames,
                         const TExpoList& list, const TExportOptions& options, double x,
                         const TTextFormat& format = {}, const TExportMeter& meter = {});

// The same, written to a path through a temporary file renamed over it when complete; an x that
// fails FrameFactor throws before the file is touched, and after any other error the target is as
// it was and no temporary file is left.
std::string ExportFrames(const std::filesystem::path& file, const TFrameSet& frames,
                         const TExpoList& list, const TExportOptions& options, double x,
                         const TTextFormat& format = {}, const TExportMeter& meter = {});

// The Block Time column: its heading and divisor (-1 marks "number", 0 marks "NONE").
struct TBlockTimeColumn {
    const char* Heading;
    double Divisor;
};
TBlockTimeColumn BlockTimeColumn(int exportBlockTime);

class TCellWriter;
// The heading of a Kind in the fixed-width export: its row's Heading, or the set's type name for a
// Kind beyond the table.
std::string FrameHeading(const TFrameSet& frames, int kind);
// The heading line: the Block Time column's heading (unless "NONE"), then for each enabled frame
// its number or its FrameHeading as options say.
void WriteFramesHeading(TCellWriter& cells, const TFrameSet& frames,
                        const std::vector<int>& enabled, const TExportOptions& options);
// One block's line: its 1-based number in the box or its time of day in the column's unit (none
// for "NONE"), then its count values, a blank cell for each that is not a number.
void WriteFramesLine(TCellWriter& cells, const TBlockTimeColumn& column, std::int64_t numberInBox,
                     double time, const double* values, std::size_t count);
// "<frames> frames from <blocks> blocks exported in <fileName> file".
std::string FramesResultText(std::size_t frames, std::int64_t blocks, std::string_view fileName);

// Measures the block at 1-based box position numberInBox in every enabled measurement frame
// (enabled = EnabledFrames(frames)) as MeasureFrames does: FrameValue against the mean of frame
// 0's window, negated and measured as options say, times KindFactor(factor), into values
// (enabled.size() of them). A failing measurement throws EExportError "block <numberInBox>:
// <reason>".
void MeasureFramesInto(const TBlock& block, std::int64_t numberInBox, const TFrameSet& frames,
                       const std::vector<int>& enabled, const TExportOptions& options,
                       double factor, double* values);
