// FitDecay: least-squares fits of one or two exponential decays with an offset to a window of
// samples.
//
// The models, t in ms and t0 the time of the window's first sample:
//     mono: y = A1 exp(-(t - t0)/tau1) + C
//     bi:   y = A1 exp(-(t - t0)/tau1) + A2 exp(-(t - t0)/tau2) + C,  tau1 < tau2
// with C free or fixed to the block's baseline mean B. The amplitudes and C enter linearly: they
// are solved exactly for given time constants, and the search (Levenberg-Marquardt) runs over
// log tau alone, which keeps every tau positive and is robust from poor starts. It starts from a
// log-linear fit of the decay with C taken from the last 10 % of the window (for two decays, the
// slow one from the second half of the part that holds the decays and the fast one from what is
// left of its first half, and should that search fail, a second search around the single
// decay's, then searches from the best points of a grid over the whole range), after a start
// given with the fit.
//
// The window is the samples' span: (count - 1) x dt ms from its first sample to its last. A fit is
// Ok when the search converged and every tau lies in [dt/2, 10 x the window]; otherwise its values
// are NaN with the status that says why, never those of the search's last step.
#pragma once

#include "core/measure/fit/TDecayFitResult.h"

#include <cstdint>
#include <limits>
#include <span>

enum class TDecayModel : std::uint8_t {
    Mono, // one decay
    Bi,   // two decays
};

// The Options' "Fit offset".
enum class TFitOffset : std::uint8_t {
    Free,     // C is fitted
    Baseline, // C is the baseline mean B given with the fit
};

struct TDecayFitOptions {
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    TDecayModel Model = TDecayModel::Mono;
    TFitOffset Offset = TFitOffset::Free;
    double Baseline = kNaN; // B in the samples' units; read only with TFitOffset::Baseline
    // Where the search starts first, ms (StartTau2Ms with two decays only); should it find no
    // fit, the estimated starts follow (with OtherStarts). NaN: the estimated starts alone. A start
    // outside the range the search covers is moved to its nearest end.
    double StartTau1Ms = kNaN;
    double StartTau2Ms = kNaN;
    // Whether the estimated starts follow a given one that finds no fit.
    bool OtherStarts = true;
    int MaxIterations = 200; // steps of each search, from one start
};

// The fewest samples a fit takes: its free parameters (the amplitudes, the time constants and a
// free C) + 2, so that the residuals keep two degrees of freedom. Mono 5 (4 with the baseline),
// bi 7 (6 with the baseline).
int MinimumFitPoints(TDecayModel model, TFitOffset offset);

// Fits samples (physical units, one every dtMs ms; the first at t0Ms ms). Fewer samples than
// MinimumFitPoints give TooFewPoints; a flat window (all samples equal) gives NoConvergence.
// Throws std::invalid_argument when dtMs is not a positive finite number, t0Ms or a needed
// baseline is not finite, a given start is not positive, MaxIterations is below 1, the window
// holds more than 2^31 - 1 samples, or a sample is not finite (the message names the sample's
// index in the window).
TDecayFitResult FitDecay(std::span<const double> samples, double dtMs, double t0Ms,
                         const TDecayFitOptions& options);
