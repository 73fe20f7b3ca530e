// FrameFit: the decay fit of a frame of a block.
#include "core/measure/FrameFit.h"

#include "core/measure/TBlockMeasure.h"

#include <cmath>
#include <limits>
#include <vector>

TFrameFit FitFrame(const TBlockMeasure& block, TFrameSpan span, TDecayModel model) {
    TFrameFit fit;
    fit.Model = model;
    fit.Result.Status = TFitStatus::TooFewPoints;
    const std::optional<TSampleWindow> frame = block.Window(span);
    if (!frame) return fit;
    const TMeasureOptions& options = block.Options();
    const int first = options.FitFrom == TFitFrom::Peak ? block.Peak(*frame).Index : frame->First;
    fit.Window = TSampleWindow{first, frame->Last};
    const double dt = block.SampleInterval();
    const int count = frame->Last - first + 1;
    fit.Result.T0Ms = first * dt;
    // A window too short for the model is told as such, whatever the sample interval (a block of
    // one sample has none).
    if (count < MinimumFitPoints(model, options.FitOffset)) return fit;

    // The window's physical values; the room is kept from fit to fit on each thread.
    thread_local std::vector<double> samples;
    samples.resize(static_cast<std::size_t>(count));
    const TCountValues values = block.Values();
    for (int i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(first + i)];
    TDecayFitOptions fitOptions;
    fitOptions.Model = model;
    fitOptions.Offset = options.FitOffset;
    fitOptions.Baseline = block.Baseline();
    fit.Result = FitDecay(samples, dt, fit.Result.T0Ms, fitOptions);
    return fit;
}

std::optional<TDecayModel> FitModelOfKind(int kind) {
    if (kind == kTauKind) return TDecayModel::Mono;
    if (kind == kTauWeightedKind) return TDecayModel::Bi;
    return std::nullopt;
}

double FittedValue(const TDecayFitResult& fit, double tMs) {
    if (fit.Status != TFitStatus::Ok) return std::numeric_limits<double>::quiet_NaN();
    const double t = tMs - fit.T0Ms;
    double value = fit.A1 * std::exp(-t / fit.Tau1Ms) + fit.C;
    if (!std::isnan(fit.Tau2Ms)) value += fit.A2 * std::exp(-t / fit.Tau2Ms);
    return value;
}
