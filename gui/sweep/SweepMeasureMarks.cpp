// SweepMeasureMarks: the measured points among the sweep window's marks.
#include "gui/sweep/SweepMeasureMarks.h"

#include "core/frames/FrameMeasurePoints.h"

#include <utility>

namespace {

TSweepPoint PointOf(const TMeasurePoint& p) {
    return {p.Time, p.Value};
}

void AddPoint(TSweepMarks& marks, const TMeasurePoint& p) {
    if (p.Found()) marks.Points.push_back(PointOf(p));
}

void AddLine(TSweepMarks& marks, const TMeasurePoint& from, const TMeasurePoint& to) {
    if (from.Found() && to.Found()) marks.Lines.push_back({PointOf(from), PointOf(to)});
}

} // namespace

void AddMeasureMarks(TSweepMarks& marks, const TBlock& block, const TFrameSet& frames, int frame,
                     const TMeasureOptions& options) {
    if (MeasureMarksOf(frames.Frame(frame).Kind) == mmNone || block.Count() < 2) return;
    const TMeasurePoints p = MeasurePoints(block, frames, frame, options);
    if (p.Marks & mmPeak) AddPoint(marks, p.Peak);
    if (p.Marks & mmRise1090) {
        AddPoint(marks, p.Rise10);
        AddPoint(marks, p.Rise90);
    }
    if (p.Marks & mmRise2080) {
        AddPoint(marks, p.Rise20);
        AddPoint(marks, p.Rise80);
    }
    if (p.Marks & mmOnset) {
        AddPoint(marks, p.Onset);
        AddLine(marks, p.Onset, p.Rise80);
    }
    if (p.Marks & mmHalfWidth) {
        AddPoint(marks, p.HalfLeft);
        AddLine(marks, p.HalfLeft, p.HalfRight);
    }
    if (p.Marks & (mmHalfWidth | mmHalfDecay)) AddPoint(marks, p.HalfRight);
    if (p.Marks & mmRiseSlope) AddLine(marks, p.RiseSlope.First, p.RiseSlope.Last);
    if (p.Marks & mmDecaySlope) AddLine(marks, p.DecaySlope.First, p.DecaySlope.Last);
}

TSweepMarkSource MeasureMarkSource(std::function<TMeasureOptions()> options) {
    return [options = std::move(options)](const TBlock& block, const TFrameSet& frames, int frame) {
        TSweepMarks marks;
        AddMeasureMarks(marks, block, frames, frame, options ? options() : TMeasureOptions{});
        return marks;
    };
}
