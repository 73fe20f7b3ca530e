// FrameMeasurePoints: the measured points of one frame of a frame set on a block, for the windows
// that mark them over the curves.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/measure/MeasurePoints.h"
#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"

// The points of frame k on block against the mean of frame 0's window, with the marks of frame
// k's kind (MeasureMarksOf); the frame's switch plays no part. Throws std::out_of_range for a
// frame the set does not have, and as TBlockMeasure does for a baseline that cannot be measured
// (a window that runs backwards, a block without samples).
TMeasurePoints MeasurePoints(const TBlock& block, const TFrameSet& frames, int k,
                             const TMeasureOptions& options);
