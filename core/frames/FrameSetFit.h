// FrameSetFit: the decay fit of a frame of a frame set for a block, as the Tau kinds, the fits
// table and the windows that draw the fitted curve make it.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/measure/FrameFit.h"
#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"

#include <optional>

// The fit of model to frame (an index of frames) of block, against the mean of frame 0's window,
// with the peak, the start of the window and the offset as options say. Throws as the
// measurements do (a baseline window that runs backwards, a block of no duration) and as
// FitFrame does.
TFrameFit FitFrameOfBlock(const TBlock& block, const TFrameSet& frames, int frame,
                          const TMeasureOptions& options, TDecayModel model);

// The same with the model of the frame's kind ("Tau" one decay, "Tau weighted" two); none for a
// frame of another kind.
std::optional<TFrameFit> FitTauFrame(const TBlock& block, const TFrameSet& frames, int frame,
                                     const TMeasureOptions& options);
