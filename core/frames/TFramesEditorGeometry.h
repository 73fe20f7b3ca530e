// TFramesEditorGeometry: the frames editor's time axis, marker geometry and colours, the drag
// arithmetic and the texts of its labels and buttons.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/model/TFrameSpan.h"
#include "core/model/TRgb.h"

#include <cstdint>
#include <string>

inline constexpr TRgb kFrameRed{255, 0, 0};         // frames 0 and 1
inline constexpr TRgb kEditorSilver{192, 192, 192}; // the background; drawing in it erases
inline constexpr TRgb kDragWhite{255, 255, 255};    // the line where a drag began
inline constexpr TRgb kCurveBlack{0, 0, 0};

// The colour of a measurement frame of this kind: one of twelve, by kind mod 12.
TRgb FrameColor(int kind);
// The colour of frame index: red for the baseline and normalisation frames, else FrameColor.
TRgb FrameMarkerColor(int index, const TFrame& frame);

// The common time axis of the drawing area: MaxTime ms across Width pixels. Both are read each
// time a conversion is needed, so a new axis is a new value of this class.
class TFramesEditorGeometry {
public:
    TFramesEditorGeometry(double maxTime, int width) : m_MaxTime(maxTime), m_Width(width) {}

    double MaxTime() const { return m_MaxTime; }
    int Width() const { return m_Width; }

    // x of time t (ms): nearest(t / MaxTime * Width), halves to even. Throws EDivisionByZero for
    // an axis of 0 ms.
    int TimeToX(double t) const;
    // Time (ms) of pixel column x: MaxTime * x / (Width - 2). Not the exact inverse of TimeToX;
    // the axis keeps this slightly stretched mapping. Throws EDivisionByZero for a width of 2.
    double XToTime(int x) const;

    // x of curve point j of c values on a block of duration ms: point j lies at j / c of the
    // duration, so the last one lands at (c - 1) / c of it.
    int CurvePointX(double duration, int j, int c) const;

    // The window a drag from downX to upX gives: XToTime of the smaller x as Start, of the larger
    // as Finish. Nothing keeps it inside the axis; a click without movement gives Start = Finish.
    TFrameSpan DragSpan(int downX, int upX) const;

private:
    double m_MaxTime;
    int m_Width;
};

// Length in pixels of a marker line drawn from the top of an area height pixels high: the full
// height, or its third (integer division) for a frame that is off.
int MarkerLength(int height, bool shortMarker);
// Left edge of a marker's text centred on x.
inline int MarkerTextLeft(int x, int textWidth) {
    return x - textWidth / 2;
}
inline constexpr int kMarkerTextTop = 3;

// The label of a frame's window: " %f - %f ms" with two decimals (" 1.00 - 10.00 ms"), in the
// locale's decimal separator. A value that rounds to zero shows as 0.00, never -0.00.
std::string FramePointsText(const TFrameSpan& span, char decimalSeparator = '.');
// The time under the mouse: "%f ms " with two decimals ("12.50 ms ").
std::string MousePosText(double time, char decimalSeparator = '.');
// The switch's caption for frame index: "frame for baseline", "frame for norma", or "frame for "
// and the type name of the frame's kind.
std::string FrameTypeCaption(int index, const TFrameSet& set);
// The caption of frame button index: "&" and the index in decimal ("&0", "&12").
std::string FrameButtonCaption(int index);
// The button selected after the bar is rebuilt: min(2, count - 1).
int InitialFrameButton(int frameCount);

// F11 switches between the real and the linearised view, F12 between the two normalised views.
TViewType ViewAfterF11(TViewType view);
TViewType ViewAfterF12(TViewType view);

// The frame count after the "Set Number" question answered answer: the answer when it is at least
// 2, else the current count.
int FrameCountAfterSetNumber(int currentCount, int answer);
inline constexpr int kMinFrameCount = 2;
inline constexpr int kMaxFrameCount = 99;
