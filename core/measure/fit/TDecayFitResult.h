// TDecayFitResult: the parameters, goodness and status of one fit of exponential decays.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

// How a fit ended. Only Ok carries numbers; every other status leaves the fitted values NaN.
enum class TFitStatus : std::uint8_t {
    Ok,            // converged, every time constant inside [dt/2, 10 x the window]
    NoConvergence, // the search found no minimum (within its steps), or the window is flat
    OutOfRange,    // the search ended at a time constant outside [dt/2, 10 x the window]
    TooFewPoints,  // fewer samples than the model's free parameters + 2
};

// The status as the result tables write it: "ok", "no-convergence", "out-of-range",
// "too-few-points".
constexpr std::string_view FitStatusName(TFitStatus status) {
    switch (status) {
    case TFitStatus::Ok:
        return "ok";
    case TFitStatus::NoConvergence:
        return "no-convergence";
    case TFitStatus::OutOfRange:
        return "out-of-range";
    case TFitStatus::TooFewPoints:
        return "too-few-points";
    }
    return "no-convergence";
}

// y(t) = A1 exp(-(t - t0)/tau1) + A2 exp(-(t - t0)/tau2) + C; a single decay leaves A2 and Tau2Ms
// NaN. Amplitudes and C are in the samples' physical units, times in ms. Two decays come with
// Tau1Ms < Tau2Ms.
struct TDecayFitResult {
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double T0Ms = kNaN; // time of the window's first sample: the origin of the exponentials
    double A1 = kNaN;
    double Tau1Ms = kNaN;
    double A2 = kNaN;
    double Tau2Ms = kNaN;
    double C = kNaN; // the offset, fitted or the baseline it was fixed to
    // (A1 tau1 + A2 tau2) / (A1 + A2); tau1 for a single decay; NaN when A1 + A2 is 0.
    double TauWMs = kNaN;
    double Sse = kNaN;  // sum of the squared residuals, unit^2
    double R2 = kNaN;   // 1 - Sse / (sum of the squared deviations from the samples' mean)
    int Iterations = 0; // steps of the search, over all its starts
    TFitStatus Status = TFitStatus::NoConvergence;
};

// The names of a result's fields in the order the result tables write them.
inline constexpr std::array<std::string_view, 11> kDecayFitFields = {
    "t0_ms",    "A1",  "tau1_ms", "A2",         "tau2_ms", "C",
    "tau_w_ms", "sse", "r2",      "iterations", "status"};
