// TFramesEditorGeometry: the frames editor's axis, markers, colours, drag and label texts.
#include "core/frames/TFramesEditorGeometry.h"

#include "core/base/Errors.h"
#include "core/model/Nearest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Converts between times and pixels on an axis that may show only part of the time range, and uses
// this to place curve points, find the frame under a pixel and turn a drag into a window. The
// methods share the shown start m_First, the shown end m_MaxTime and the width m_Width. The free
// functions compute zoomed spans, check a window against a limit and build label texts; they
// return results and leave the frame set unchanged.
constexpr std::array<TRgb, 12> kKindColors{{
    {255, 0, 255},   // fuchsia
    {0, 0, 255},     // blue
    {0, 255, 0},     // lime
    {255, 255, 0},   // yellow
    {0, 255, 255},   // aqua
    {0, 128, 0},     // green
    {128, 128, 0},   // olive
    {128, 0, 128},   // purple
    {128, 0, 0},     // maroon
    {0, 0, 128},     // navy
    {0, 128, 128},   // teal
    {255, 255, 255}, // white
}};

// value with two decimals; a value that rounds to zero is "0.00", never "-0.00".
std::string TwoDecimals(double value, char decimalSeparator) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    // Compared before the separator is replaced, since with a comma the text would no longer
    // match.
    if (text == "-0.00") text = "0.00";
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

int ToPixel(double x) {
    // Limited before the cast, so that a time far off the axis cannot overflow an int; the
    // difference of two such pixels, at most 2,000,000,000, still fits as well.
    return static_cast<int>(std::clamp<std::int64_t>(Nearest(x), -1000000000, 1000000000));
}

} // namespace

TRgb FrameColor(int kind) {
    // The remainder of a negative number is negative in C++: -1 gives -1, then 11 after adding 12,
    // while 13 gives 1.
    const int i = ((kind % 12) + 12) % 12;
    return kKindColors[static_cast<std::size_t>(i)];
}

TRgb FrameMarkerColor(int index, const TFrame& frame) {
    return index < 2 ? kFrameRed : FrameColor(frame.Kind);
}

// On the whole axis (First 0) each conversion is the whole axis's own arithmetic to the last bit:
// t - 0 is t, and the shift of the start is 0.
int TFramesEditorGeometry::TimeToX(double t) const {
    // On an axis from 100 to 200 ms that is 500 wide, 150 ms lands on 250.
    return ToPixel(Divide(t - m_First, m_MaxTime - m_First) * m_Width);
}

double TFramesEditorGeometry::XToTime(int x) const {
    // Divides by the width less 2, unlike TimeToX: with 0 to 100 ms and a width of 502, x = 500
    // reads as 100 ms, while TimeToX puts 100 ms at 502. The two are therefore not exact inverses.
    return m_First + Divide((m_MaxTime - m_First) * x, m_Width - 2.0);
}

int TFramesEditorGeometry::CurvePointX(double duration, int j, int c) const {
    const double span = m_MaxTime - m_First;
    // The distance in pixels from time 0 to the shown start. For 50 to 100 ms on a width of 400 it
    // is 400, so point 3 of 4 of a 100 ms curve lands on 600 - 400 = 200.
    const double shift = m_First == 0.0 ? 0.0 : Divide(m_First, span) * m_Width;
    return ToPixel(Divide(duration, span) * (static_cast<double>(j) / c) * m_Width - shift);
}

int TFramesEditorGeometry::CurveTimeX(double duration, double t, int c) const {
    const double span = m_MaxTime - m_First;
    const double shift = m_First == 0.0 ? 0.0 : Divide(m_First, span) * m_Width;
    // The time becomes a point position first, so that it follows the spacing of CurvePointX: with
    // 5 points over 100 ms, t = 100 is position 4 and shares the pixel of point 4, at 4/5 of the
    // duration. A single point has no spacing and sits at 0.
    const double position = c > 1 ? t * (c - 1) / duration : 0.0;
    return ToPixel(Divide(duration, span) * (position / c) * m_Width - shift);
}

TFramesEditorGeometry::TPointRange TFramesEditorGeometry::VisiblePoints(double duration,
                                                                        int c) const {
    TPointRange range;
    if (c <= 0) return range;
    range.Last = c - 1;
    // Written as a negation so that NaN also leaves here, before the duration is used as a
    // divisor.
    if (!(duration > 0)) return range;
    // Point j lies at j / c of the duration: the first and last point on the axis, widened by one.
    const double perPoint = duration / c;
    // For 50 to 100 ms of a 200 ms curve with 100 points, a point takes 2 ms, and the range is 24
    // to 51. The extra point on each side lets a line enter and leave at the edges.
    const double first = std::floor(m_First / perPoint) - 1;
    const double last = std::ceil(m_MaxTime / perPoint) + 1;
    range.First = static_cast<int>(std::clamp(first, 0.0, c - 1.0));
    // The lower bound is -1, not 0, so that an axis ending well before the first point gives a
    // Last below First, an empty range. Both ends are limited as doubles, before the casts.
    range.Last = static_cast<int>(std::clamp(last, -1.0, c - 1.0));
    return range;
}

double ValueRow(const TCurveTransform& transform, double perCount, double offset, double value) {
    // NaN tells the caller that there is no row, as a value cannot be turned back into counts with
    // such a scale.
    if (perCount == 0 || !std::isfinite(perCount)) return std::numeric_limits<double>::quiet_NaN();
    // Undoes the scaling to get counts, then places them around Middle, larger counts higher up
    // for a positive K. Value 5 with offset 1 and perCount 0.5 is count 8; with Base 2, K 3 and
    // Middle 100 the row is 82.
    const double count = (value - offset) / perCount;
    return transform.Middle - (count - transform.Base) * transform.K;
}

std::optional<TFrameSpan> ZoomedSpan(TFrameSpan shown, double factor, double anchor,
                                     TFrameSpan whole) {
    const double wholeSize = whole.Finish - whole.Start;
    const double size = shown.Finish - shown.Start;
    // An unusable request leaves the shown span as it is, whereas an empty result below means that
    // the new span would be no smaller than the whole.
    if (!(factor > 0) || !(size > 0) || !std::isfinite(anchor)) return shown;
    const double newSize = std::max(size / factor, kMinShownTime);
    if (!(newSize < wholeSize)) return std::nullopt;
    // The anchor stays at the same fraction of the axis.
    const double fraction = std::clamp((anchor - shown.Start) / size, 0.0, 1.0);
    // Zooming 0 to 100 by 2 around 25 gives a size of 50 and a fraction of 0.25, so the span runs
    // from 12.5 to 62.5.
    double start = anchor - fraction * newSize;
    // The new size is below the whole size here, which keeps the two bounds of the clamp in order.
    start = std::clamp(start, whole.Start, whole.Finish - newSize);
    return TFrameSpan{start, start + newSize};
}

std::optional<TFrameSpan> FitToFramesSpan(const TFrameSet& frames, TFrameSpan whole) {
    if (frames.Count() == 0) return std::nullopt;
    double low = frames.Frame(0).Span.Start;
    double high = frames.Frame(0).Span.Finish;
    for (const TFrame& frame : frames.Frames()) {
        // Both ends go into both extremes, so a window that runs backwards is covered too.
        low = std::min({low, frame.Span.Start, frame.Span.Finish});
        high = std::max({high, frame.Span.Start, frame.Span.Finish});
    }
    // A twentieth on each side: frames from 10 to 50 ms give 8 to 52.
    const double margin = (high - low) / 20;
    TFrameSpan span{low - margin, high + margin};
    // Frames of little or no width would leave an axis too short to divide by, so the span is
    // widened about their middle.
    if (span.Finish - span.Start < kMinShownTime) {
        const double middle = (low + high) / 2;
        span = {middle - kMinShownTime / 2, middle + kMinShownTime / 2};
    }
    if (!std::isfinite(span.Start) || !std::isfinite(span.Finish)) return std::nullopt;
    if (span.Start <= whole.Start && span.Finish >= whole.Finish) return std::nullopt;
    return span;
}

int FrameAt(const TFrameSet& frames, const TFramesEditorGeometry& geometry, int x, int selected) {
    // A marker first: the nearest one within reach.
    int best = -1;
    int bestDistance = kMarkerReach + 1;
    for (int i = 0; i < frames.Count(); ++i) {
        const TFrameSpan span = frames.Frame(i).Span;
        const int d = std::min(std::abs(geometry.TimeToX(span.Start) - x),
                               std::abs(geometry.TimeToX(span.Finish) - x));
        if (d > kMarkerReach) continue;
        // At equal distance the selected frame wins, otherwise the lower index, since a later
        // frame must be strictly nearer. This keeps a selected frame within reach when markers
        // coincide.
        if (d < bestDistance || (d == bestDistance && i == selected)) {
            best = i;
            bestDistance = d;
        }
    }
    if (best >= 0) return best;
    // Else the narrowest window that holds x.
    double narrowest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < frames.Count(); ++i) {
        const TFrameSpan span = frames.Frame(i).Span;
        const int a = geometry.TimeToX(span.Start);
        const int b = geometry.TimeToX(span.Finish);
        if (x < std::min(a, b) || x > std::max(a, b)) continue;
        // Measured in ms rather than pixels, so windows that round to the same pixels still
        // differ. Ties go to the selected frame, as with the markers.
        const double width = std::fabs(span.Finish - span.Start);
        if (width < narrowest || (width == narrowest && i == selected)) {
            best = i;
            narrowest = width;
        }
    }
    return best;
}

std::optional<std::string> FrameWindowError(TFrameSpan span, double limit, char decimalSeparator) {
    const auto ms = [&](double t) { return TwoDecimals(t, decimalSeparator) + " ms"; };
    // A limit of NaN stands for no upper bound, and the range text then ends in "on".
    const bool limited = !std::isnan(limit);
    const std::string range = limited ? "Start and Finish lie from " +
                                            TwoDecimals(0.0, decimalSeparator) + " to " + ms(limit)
                                      : "Start and Finish lie from " + ms(0.0) + " on";
    // Must come first: comparisons with NaN are false, so the tests below would let it through as
    // valid.
    if (!std::isfinite(span.Start) || !std::isfinite(span.Finish))
        return "Start and Finish must be numbers: " + range;
    if (span.Start < 0) return "The start " + ms(span.Start) + " lies before the blocks: " + range;
    if (span.Finish < span.Start)
        return "The finish " + ms(span.Finish) + " lies before the start " + ms(span.Start) + ": " +
               range + ", the finish at or after the start";
    if (limited && span.Finish > limit)
        return "The finish " + ms(span.Finish) + " lies beyond the blocks: " + range;
    return std::nullopt;
}

TFrameSpan TFramesEditorGeometry::DragSpan(int downX, int upX) const {
    // The pixels are sorted first, so dragging from 300 to 100 gives the same window as from 100
    // to 300.
    return MakeFrameSpan(XToTime(std::min(downX, upX)), XToTime(std::max(downX, upX)));
}

int MarkerLength(int height, bool shortMarker) {
    return shortMarker ? height / 3 : height;
}

std::string FramePointsText(const TFrameSpan& span, char decimalSeparator) {
    std::string text = " ";
    text += TwoDecimals(span.Start, decimalSeparator);
    text += " - ";
    text += TwoDecimals(span.Finish, decimalSeparator);
    text += " ms";
    return text;
}

std::string FrameTimeText(double time, char decimalSeparator) {
    char buffer[400]; // the largest double in fixed notation with four decimals

    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, time, std::chars_format::fixed, 4);
    std::string text(buffer, result.ptr);
    // Zeros are removed only after a point, which also ends the loop: "120.0000" becomes "120."
    // and then "120", and "12.5000" becomes "12.5". Texts such as "inf" pass unchanged.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative time is "-0.0000" at first and has been trimmed to "-0" by now.
    if (text == "-0") text = "0";
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

std::string MousePosText(double time, char decimalSeparator) {
    return TwoDecimals(time, decimalSeparator) + " ms ";
}

std::string FrameTypeCaption(int index, const TFrameSet& set) {
    if (index == 0) return "frame for baseline";
    if (index == 1) return "frame for norma";
    std::string text = "frame for ";
    // Only from index 2 on is the set consulted, and Frame throws std::out_of_range for an index
    // it does not have.
    text += set.TypeName(set.Frame(index).Kind);
    return text;
}

std::string FrameButtonCaption(int index) {
    std::string text = "&";
    text += std::to_string(index);
    return text;
}

int InitialFrameButton(int frameCount) {
    // Prefers the first measurement frame; two frames give 1, and no frames give -1.
    return std::min(2, frameCount - 1);
}

TViewType ViewAfterF11(TViewType view) {
    // From a normalised view this leads to dvLine, and a second call then gives dvReal.
    return view == dvLine ? dvReal : dvLine;
}

TViewType ViewAfterF12(TViewType view) {
    return view == dvNorN ? dvNorP : dvNorN;
}

int FrameCountAfterSetNumber(int currentCount, int answer) {
    // An answer below the minimum is dropped, not raised to it, so the current count stays.
    return answer >= kMinFrameCount ? answer : currentCount;
}
