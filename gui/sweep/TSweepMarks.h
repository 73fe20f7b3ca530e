// TSweepMarks: what the measurements mark on the shown sweep for one frame (its peak, crossings,
// half width, onset, a fitted curve) and what belongs to no frame (the events' onsets and peaks),
// and where the sweep window asks for them: a list of sources of each kind.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/model/TBlock.h"

#include <QColor>

#include <functional>
#include <vector>

// A point of a sweep: time in ms from its first sample, value in the block's physical units (raw
// / 4096 x Scale + Offset), whatever the view; the window puts it where the view draws that
// sample value.
struct TSweepPoint {
    double Time = 0.0;
    double Value = 0.0;
    bool operator==(const TSweepPoint&) const = default;
};

// The marks of one frame: points drawn as small crosses (a peak, a crossing, an onset) and lines
// through points (a half width between its two crossings, a fitted curve), all in the frame's
// colour, over the curve. A point whose time or value is not a number (a measurement that found
// nothing) is not drawn, and breaks a line in two.
struct TSweepMarks {
    std::vector<TSweepPoint> Points;
    std::vector<std::vector<TSweepPoint>> Lines;
    bool Empty() const { return Points.empty() && Lines.empty(); }
};

// The marks of measurement frame frame (2 onward, enabled) for block; asked at every repaint for
// each such frame, so it must be quick. An exception means no marks for that frame. Empty (the
// default): no marks at all.
using TSweepMarkSource =
    std::function<TSweepMarks(const TBlock& block, const TFrameSet& frames, int frame)>;

// Marks of the shown block that belong to no frame, in their own colour, drawn as a frame's are.
struct TSweepBlockMarks {
    QColor Colour;
    TSweepMarks Marks;
};
// The marks of block that belong to no frame (the onsets and peaks of its events); asked at every
// repaint, so it must be quick. An exception means no marks from this source.
using TSweepBlockMarkSource = std::function<std::vector<TSweepBlockMarks>(const TBlock& block)>;
