// TFramesEditorGeometry: the frames editor's axis, markers, colours, drag and label texts.
#include "core/frames/TFramesEditorGeometry.h"

#include "core/base/Errors.h"
#include "core/model/Nearest.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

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
    if (text == "-0.00") text = "0.00";
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

int ToPixel(double x) {
    return static_cast<int>(std::clamp<std::int64_t>(Nearest(x), -1000000000, 1000000000));
}

} // namespace

TRgb FrameColor(int kind) {
    const int i = ((kind % 12) + 12) % 12;
    return kKindColors[static_cast<std::size_t>(i)];
}

TRgb FrameMarkerColor(int index, const TFrame& frame) {
    return index < 2 ? kFrameRed : FrameColor(frame.Kind);
}

int TFramesEditorGeometry::TimeToX(double t) const {
    return ToPixel(Divide(t, m_MaxTime) * m_Width);
}

double TFramesEditorGeometry::XToTime(int x) const {
    return Divide(m_MaxTime * x, m_Width - 2.0);
}

int TFramesEditorGeometry::CurvePointX(double duration, int j, int c) const {
    return ToPixel(Divide(duration, m_MaxTime) * (static_cast<double>(j) / c) * m_Width);
}

TFrameSpan TFramesEditorGeometry::DragSpan(int downX, int upX) const {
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

std::string MousePosText(double time, char decimalSeparator) {
    return TwoDecimals(time, decimalSeparator) + " ms ";
}

std::string FrameTypeCaption(int index, const TFrameSet& set) {
    if (index == 0) return "frame for baseline";
    if (index == 1) return "frame for norma";
    std::string text = "frame for ";
    text += set.TypeName(set.Frame(index).Kind);
    return text;
}

std::string FrameButtonCaption(int index) {
    std::string text = "&";
    text += std::to_string(index);
    return text;
}

int InitialFrameButton(int frameCount) {
    return std::min(2, frameCount - 1);
}

TViewType ViewAfterF11(TViewType view) {
    return view == dvLine ? dvReal : dvLine;
}

TViewType ViewAfterF12(TViewType view) {
    return view == dvNorN ? dvNorP : dvNorN;
}

int FrameCountAfterSetNumber(int currentCount, int answer) {
    return answer >= kMinFrameCount ? answer : currentCount;
}
