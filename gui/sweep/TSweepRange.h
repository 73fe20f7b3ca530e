// TSweepRange: the part of a sweep that the sweep window shows (a time span in ms and a value span
// in the view's units) with its zoom and pan steps, and TSweepMapping, its pixels.
#pragma once

// The values from Low to High (High > Low once brought within a range's limits).
struct TSweepSpan {
    double Low = 0.0;
    double High = 1.0;
    double Size() const { return High - Low; }
    bool operator==(const TSweepSpan&) const = default;
};

// The least and largest size a span may take. A zoom step stops at them, so that the view never
// shows less than a few samples (each line of the curve stays a few pixels long however far it is
// zoomed) nor so much that the sweep shrinks to nothing.
struct TSweepLimits {
    double MinTime = 1e-6;
    double MaxTime = 1e9;
    double MinValue = 1e-12;
    double MaxValue = 1e12;
};

// Every step keeps each span within the limits; a span whose size is not a finite positive number
// (a zoom to a flat rectangle) leaves the range as it was.
class TSweepRange {
public:
    const TSweepSpan& Time() const { return m_Time; }
    const TSweepSpan& Value() const { return m_Value; }
    const TSweepLimits& Limits() const { return m_Limits; }

    // New limits; the spans are brought within them about their centres.
    void SetLimits(const TSweepLimits& limits);
    // Shows these spans (in either order of their ends), each brought within the limits about its
    // centre.
    void SetTime(TSweepSpan time);
    void SetValue(TSweepSpan value);

    // The time span scaled by factor about anchor (ms), which stays where it is on the screen:
    // factor < 1 zooms in.
    void ZoomTime(double factor, double anchor);
    // The same for the value span about a value.
    void ZoomValue(double factor, double anchor);
    // Both spans moved by these amounts (ms, value units).
    void Pan(double time, double value);

private:
    static bool Usable(TSweepSpan span);
    // span of size brought within low .. high, keeping the point at fraction of its way in place.
    static TSweepSpan Sized(TSweepSpan span, double low, double high, double fraction);

    TSweepSpan m_Time;
    TSweepSpan m_Value;
    TSweepLimits m_Limits;
};

// The pixels of a plot area Width x Height showing a time and a value span: the first time on
// column 0 and the last on column Width - 1, the highest value on row 0 and the lowest on row
// Height - 1. Columns and rows are in the area's own pixels.
struct TSweepMapping {
    TSweepSpan Time;
    TSweepSpan Value;
    int Width = 0;
    int Height = 0;

    double Column(double time) const { return (time - Time.Low) * (Width - 1) / Time.Size(); }
    double Row(double value) const { return (Value.High - value) * (Height - 1) / Value.Size(); }
    double TimeAt(double column) const { return Time.Low + column * Time.Size() / (Width - 1); }
    double ValueAt(double row) const { return Value.High - row * Value.Size() / (Height - 1); }
    // Ms and value units per pixel.
    double TimePerPixel() const { return Time.Size() / (Width - 1); }
    double ValuePerPixel() const { return Value.Size() / (Height - 1); }
    // An area of at least two pixels each way, in which every conversion is finite.
    bool Usable() const { return Width >= 2 && Height >= 2; }
};
