// MeasurePoints: where the peak and kinetics kinds find what they measure on a block (the peak, the
// crossings of the rise, the half width, the onset, the steepest slopes), for the windows that
// mark them over the curves; and which of them each kind marks.
#pragma once

#include "core/measure/TBlockMeasure.h"
#include "core/measure/TMeasureKind.h"
#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"

#include <limits>
#include <vector>

// A point of a block: Time in ms from its first sample (sample i at i x the sample interval, a
// fraction of one between two samples), Value in the block's physical units (raw / 4096 x Scale
// + Offset), whatever the view. NaN where the measurement found nothing.
struct TMeasurePoint {
    double Time = std::numeric_limits<double>::quiet_NaN();
    double Value = std::numeric_limits<double>::quiet_NaN();
    bool Found() const { return Time == Time && Value == Value; } // neither is NaN
    bool operator==(const TMeasurePoint&) const = default;
};

// The steepest run of a slope: the least-squares line (Slope, value unit per ms) through the
// run's centre, the mean of its values at the middle of its samples, and the line's ends at the
// run's first and last samples.
struct TMeasureSlope {
    TMeasurePoint First;
    TMeasurePoint Center;
    TMeasurePoint Last;
    double Slope = std::numeric_limits<double>::quiet_NaN();
};

// Everything the kinds from Peak on find in one window of one block, computed by the very code
// that gives their values: Peak.Time is the Peak latency, Peak.Value - Baseline the Peak;
// Rise90.Time - Rise10.Time the Rise 10-90 and Rise80.Time - Rise20.Time the Rise 20-80 (each pair
// found as that kind finds it: the low crossing going back from the high one); HalfRight.Time -
// HalfLeft.Time the Half width, HalfRight.Time - Peak.Time the Decay 50%; Onset.Time the Onset;
// RiseSlope.Slope and DecaySlope.Slope the Max rise and decay slopes. Each point is NaN where its
// kind's value is, and all of them for a window that runs backwards.
struct TMeasurePoints {
    // What the frame's kind marks (MeasureMarksOf).
    unsigned Marks = mmNone;
    // The baseline mean (physical units) and the direction of the response: +1 up, -1 down; 0
    // when nothing was measured.
    double Baseline = std::numeric_limits<double>::quiet_NaN();
    int Sign = 0;
    TMeasurePoint Peak;
    TMeasurePoint Rise10, Rise90;
    TMeasurePoint Rise20, Rise80;
    // At Baseline + Sign x half the peak's amplitude.
    TMeasurePoint HalfLeft, HalfRight;
    // On the baseline.
    TMeasurePoint Onset;
    TMeasureSlope RiseSlope, DecaySlope;
};

// The marks of kind: none for the first five kinds (Mean .. MinLatency), for Area and SD, and for
// a kind beyond the table; the peak for every other kind, with the points its value comes from:
// Rise 10-90 and Rise 20-80 their crossings, Half width its crossings and line, Decay 50% the
// crossing after the peak, Onset the onset and the 20 % and 80 % crossings, the slopes their
// steepest runs.
unsigned MeasureMarksOf(int kind);

// The points of the window span on the block of measure, and the marks of kind (which does not
// change the points: all of them are found).
TMeasurePoints MeasurePoints(const TBlockMeasure& measure, TFrameSpan span, int kind);
// The same for block measured against the mean of baselineSpan; throws as TBlockMeasure does
// (EBlockError for a baseline window that runs backwards, EDataListError for a block without
// samples).
TMeasurePoints MeasurePoints(const TBlock& block, TFrameSpan baselineSpan, TFrameSpan span,
                             int kind, const TMeasureOptions& options);

// What the marks of points (its Marks) draw, for the windows to draw in their own way: crosses at
// the crossings of the rise times, of the half width and of Decay 50%, and at the onset; lines
// from the onset through the 80 % crossing and between the half width's crossings; the steepest
// runs of the slopes; the peak apart (the windows draw it larger or last). Points that were not
// found are in it all the same: a window leaves out what it cannot place.
struct TMeasureMarkShapes {
    struct TLine {
        TMeasurePoint From, To;
    };
    bool Peak = false;
    std::vector<TMeasurePoint> Crosses;
    std::vector<TLine> Lines;
    std::vector<TMeasureSlope> Slopes;
};
TMeasureMarkShapes MeasureMarkShapes(const TMeasurePoints& points);
