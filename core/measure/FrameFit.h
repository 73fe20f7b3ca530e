// FrameFit: the decay fit of one frame of a block: its window from the frame's peak (or its
// first sample) to its last sample, fitted with the block's baseline.
#pragma once

#include "core/measure/Kinetics.h"
#include "core/measure/fit/DecayFit.h"
#include "core/model/TFrameSpan.h"

#include <optional>

class TBlockMeasure;

struct TFrameFit {
    TDecayModel Model = TDecayModel::Mono;
    // The samples fitted, both ends included; none when the frame's window runs backwards.
    std::optional<TSampleWindow> Window;
    // The fit; TooFewPoints without a window. Its times are ms from the block's first sample.
    TDecayFitResult Result;
};

// The fit of model to the window span of block. The window starts at the peak that the Peak kind
// finds in span (the same polarity and peak points) or at span's first sample, as
// block.Options().FitFrom says, and ends at span's last sample; C is free or the block's baseline
// mean as block.Options().FitOffset says. T0Ms is the time of the window's first sample. Throws
// std::invalid_argument as FitDecay does for samples it cannot fit (a sample that is not a finite
// number).
TFrameFit FitFrame(const TBlockMeasure& block, TFrameSpan span, TDecayModel model);

// The Kinds of the decay fits in the kinds table.
inline constexpr int kTauKind = 16;         // "Tau": one decay
inline constexpr int kTauWeightedKind = 17; // "Tau weighted": two decays

// The model of a Tau kind: Mono for "Tau", Bi for "Tau weighted", none for the other kinds.
std::optional<TDecayModel> FitModelOfKind(int kind);

// The fitted curve at tMs ms from the block's first sample; NaN unless the fit is Ok.
double FittedValue(const TDecayFitResult& fit, double tMs);
