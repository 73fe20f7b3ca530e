// SweepMeasureMarks: the measured points of the peak and kinetics frames (the peak, the crossings
// of the rise, the half width, the onset, the steepest slopes) as the sweep window's marks.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"
#include "gui/sweep/TSweepMarks.h"

#include <functional>

// Adds to marks what frame of block marks by its kind (MeasureMarksOf), found by the code that
// gives the frame's value with options: crosses at the peak, the rise's crossings, the half
// width's crossings and the onset; lines along the half width, from the onset to the 80 %
// crossing, and along each steepest slope's run. Points that were not found are left out; nothing
// for a kind that marks nothing. Throws as MeasurePoints does for a baseline that cannot be
// measured.
void AddMeasureMarks(TSweepMarks& marks, const TBlock& block, const TFrameSet& frames, int frame,
                     const TMeasureOptions& options);

// A mark source for the sweep window: the measured points of its frames, with the measure options
// that options gives at each repaint.
TSweepMarkSource MeasureMarkSource(std::function<TMeasureOptions()> options);
