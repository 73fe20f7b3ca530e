// SweepFitMarks: the decay curve fitted to a Tau frame, as a line of the sweep window's marks.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"
#include "gui/sweep/TSweepMarks.h"

#include <functional>

// The most points of a fitted curve's line: enough for a smooth exponential across any window,
// few enough to draw at every repaint.
inline constexpr int kFitCurvePoints = 400;

// Adds to marks the curve fitted to frame of block when the frame's kind is "Tau" (one decay) or
// "Tau weighted" (two), with options as the Tau kinds take them: a line over the fit window, from
// its first sample to its last (every sample, or kFitCurvePoints evenly spaced in time). Nothing
// for another kind or a fit that is not ok. The last fits are kept, so that a repaint of the same
// block and frames fits nothing anew. Throws as FitFrameOfBlock does.
void AddFitCurve(TSweepMarks& marks, const TBlock& block, const TFrameSet& frames, int frame,
                 const TMeasureOptions& options);

// A mark source for the sweep window: the fitted curves of its Tau frames, with the measure
// options that options gives at each repaint.
TSweepMarkSource FitCurveMarkSource(std::function<TMeasureOptions()> options);
