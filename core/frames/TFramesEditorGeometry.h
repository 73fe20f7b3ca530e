// TFramesEditorGeometry: the frames editor's time axis (whole or zoomed), marker geometry and
// colours, the drag arithmetic, the frame under the mouse, the check of a typed window and the
// texts of its labels and buttons.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/model/TCurveTransform.h"
#include "core/model/TFrameSpan.h"
#include "core/model/TRgb.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr TRgb kFrameRed{255, 0, 0};         // frames 0 and 1
inline constexpr TRgb kEditorSilver{192, 192, 192}; // the background; drawing in it erases
inline constexpr TRgb kDragWhite{255, 255, 255};    // the line where a drag began
inline constexpr TRgb kCurveBlack{0, 0, 0};

// The colour of a measurement frame of this kind: one of twelve, by kind mod 12.
TRgb FrameColor(int kind);
// The colour of frame index: red for the baseline and normalisation frames, else FrameColor.
TRgb FrameMarkerColor(int index, const TFrame& frame);

// The common time axis of the drawing area: the times First .. MaxTime (ms) across Width pixels;
// the whole axis starts at 0, a zoomed one anywhere. They are read each time a conversion is
// needed, so a new axis is a new value of this class.
class TFramesEditorGeometry {
public:
    // The whole axis, 0 .. maxTime.
    TFramesEditorGeometry(double maxTime, int width)
        : m_First(0.0), m_MaxTime(maxTime), m_Width(width) {}
    // A part of the axis, shown.Start .. shown.Finish.
    TFramesEditorGeometry(TFrameSpan shown, int width)
        : m_First(shown.Start), m_MaxTime(shown.Finish), m_Width(width) {}

    double First() const { return m_First; }
    // The time at the right edge.
    double MaxTime() const { return m_MaxTime; }
    TFrameSpan Shown() const { return {m_First, m_MaxTime}; }
    int Width() const { return m_Width; }

    // x of time t (ms): nearest((t - First) / (MaxTime - First) * Width), halves to even. Throws
    // EDivisionByZero for an axis of 0 ms.
    int TimeToX(double t) const;
    // Time (ms) of pixel column x: First + (MaxTime - First) * x / (Width - 2). Not the exact
    // inverse of TimeToX; the axis keeps this slightly stretched mapping. Throws EDivisionByZero
    // for a width of 2.
    double XToTime(int x) const;

    // x of curve point j of c values on a block of duration ms: point j lies at j / c of the
    // duration, so the last one lands at (c - 1) / c of it.
    int CurvePointX(double duration, int j, int c) const;
    // x of the time t (ms) of a block of c samples over duration ms, as its curve places it: at
    // the curve point of t's sample position t x (c - 1) / duration, a fraction between two
    // points. What the curve shows at that x is the value at t.
    int CurveTimeX(double duration, double t, int c) const;
    // The curve points j of c that lie on the axis, with one more on either side: the line to a
    // point beyond either edge still crosses into the area. Empty (first > last) when none does.
    struct TPointRange {
        int First = 0;
        int Last = -1;
    };
    TPointRange VisiblePoints(double duration, int c) const;

    // The window a drag from downX to upX gives: XToTime of the smaller x as Start, of the larger
    // as Finish. Nothing keeps it inside the axis; a click without movement gives Start = Finish.
    TFrameSpan DragSpan(int downX, int upX) const;

private:
    double m_First;
    double m_MaxTime;
    int m_Width;
};

// The row (unrounded, 0 the top) where the curve of a block, drawn by transform, shows the
// physical value: the row of its raw count (value - offset) / perCount, which need not be whole.
// NaN when the value has no count (perCount 0) or the transform none.
double ValueRow(const TCurveTransform& transform, double perCount, double offset, double value);

// The time zoom of the editor's axis. The smallest part of it shown, ms: a few samples of the
// fastest recordings.
inline constexpr double kMinShownTime = 0.01;
// One notch of the mouse wheel zooms in (or out) by this factor.
inline constexpr double kWheelZoom = 1.25;
// The part shown after a zoom by factor (above 1 zooms in) about the time anchor, which keeps its
// place on the axis: at least kMinShownTime long, and kept inside whole; none (the whole axis)
// once it would hold all of whole.
std::optional<TFrameSpan> ZoomedSpan(TFrameSpan shown, double factor, double anchor,
                                     TFrameSpan whole);
// The part that shows every frame of the set: from the earliest Start to the latest Finish, with
// a twentieth of that on either side, at least kMinShownTime long; none when that holds the whole
// axis.
std::optional<TFrameSpan> FitToFramesSpan(const TFrameSet& frames, TFrameSpan whole);

// The frame a double click at x means: the one with a marker within kMarkerReach pixels of x (the
// nearest, the selected frame first among equals), else the narrowest whose window holds x (the
// selected frame first among equals); -1 for none.
inline constexpr int kMarkerReach = 3;
int FrameAt(const TFrameSet& frames, const TFramesEditorGeometry& geometry, int x, int selected);

// What is wrong with a typed window (ms), as a message that names the times allowed; none when it
// can be taken. The window must run forwards (a finish equal to the start is one sample) and lie
// within 0 .. limit ms, the longest block's Duration, or from 0 on when limit is NaN (the editor
// shows no block). For example "The finish 120.00 ms lies beyond the blocks: Start and Finish
// lie from 0.00 to 100.00 ms".
std::optional<std::string> FrameWindowError(TFrameSpan span, double limit,
                                            char decimalSeparator = '.');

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
// A time (ms) as the typed window shows it: at most four decimals, no trailing zeros ("21",
// "10.25"), never "-0".
std::string FrameTimeText(double time, char decimalSeparator = '.');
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
