// FrameSetFit: the decay fit of a frame of a frame set for a block.
#include "core/frames/FrameSetFit.h"

#include "core/measure/TBlockMeasure.h"

// Fits one frame of a set on a block, with frame 0's window as the baseline of the measure.
// FitTauFrame derives the model from the frame's kind and then takes the same path.
TFrameFit FitFrameOfBlock(const TBlock& block, const TFrameSet& frames, int frame,
                          const TMeasureOptions& options, TDecayModel model) {
    const TBlockMeasure measure(block, frames.Frame(0).Span, options);
    return FitFrame(measure, frames.Frame(frame).Span, model);
}

std::optional<TFrameFit> FitTauFrame(const TBlock& block, const TFrameSet& frames, int frame,
                                     const TMeasureOptions& options) {
    const std::optional<TDecayModel> model = FitModelOfKind(frames.Frame(frame).Kind);
    // Leaves before the measure is built, so a frame of another kind gives none even where the
    // baseline could not be measured.
    if (!model) return std::nullopt;
    return FitFrameOfBlock(block, frames, frame, options, *model);
}
