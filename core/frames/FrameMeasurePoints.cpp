// FrameMeasurePoints: the measured points of a frame of a set.
#include "core/frames/FrameMeasurePoints.h"

TMeasurePoints MeasurePoints(const TBlock& block, const TFrameSet& frames, int k,
                             const TMeasureOptions& options) {
    const TFrame& frame = frames.Frame(k);
    return MeasurePoints(block, frames.Frame(0).Span, frame.Span, frame.Kind, options);
}
