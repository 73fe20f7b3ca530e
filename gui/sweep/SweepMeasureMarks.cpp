// SweepMeasureMarks: the measured points among the sweep window's marks.
#include "gui/sweep/SweepMeasureMarks.h"

#include "core/frames/FrameMeasurePoints.h"

#include <utility>

namespace {

TSweepPoint PointOf(const TMeasurePoint& p) {
    return {p.Time, p.Value};
}

// Drops a point that was not found, so callers can pass every candidate unchecked.
void AddPoint(TSweepMarks& marks, const TMeasurePoint& p) {
    if (p.Found()) marks.Points.push_back(PointOf(p));
}

// A line needs both ends; with one missing the whole line is left out, while the found end may
// still have its own cross.
void AddLine(TSweepMarks& marks, const TMeasurePoint& from, const TMeasurePoint& to) {
    if (from.Found() && to.Found()) marks.Lines.push_back({PointOf(from), PointOf(to)});
}

} // namespace

void AddMeasureMarks(TSweepMarks& marks, const TBlock& block, const TFrameSet& frames, int frame,
                     const TMeasureOptions& options) {
    // Leaves before MeasurePoints, which can throw, so an unmarked kind or a block of fewer than
    // two samples adds nothing and raises nothing from there.
    if (MeasureMarksOf(frames.Frame(frame).Kind) == mmNone || block.Count() < 2) return;
    const TMeasurePoints p = MeasurePoints(block, frames, frame, options);
    const TMeasureMarkShapes shapes = MeasureMarkShapes(p);
    if (shapes.Peak) AddPoint(marks, p.Peak);
    for (const TMeasurePoint& point : shapes.Crosses) AddPoint(marks, point);
    for (const auto& line : shapes.Lines) AddLine(marks, line.From, line.To);
    for (const TMeasureSlope& slope : shapes.Slopes) AddLine(marks, slope.First, slope.Last);
}

TSweepMarkSource MeasureMarkSource(std::function<TMeasureOptions()> options) {
    // The source owns the options function and calls it on every run, so changed options count
    // from the next one; an empty function gives default options.
    return [options = std::move(options)](const TBlock& block, const TFrameSet& frames, int frame) {
        TSweepMarks marks;
        AddMeasureMarks(marks, block, frames, frame, options ? options() : TMeasureOptions{});
        return marks;
    };
}
