// FitDecay: the checks of a fit's input, the Levenberg-Marquardt search over log tau and the
// result with its status.
#include "core/measure/fit/DecayFit.h"

#include "core/measure/fit/DecayStarts.h"
#include "core/measure/fit/TDecayProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using TVector = TDecayProjection::TVector;
using TMatrix = TDecayProjection::TMatrix;

// The search has converged when its undamped (Gauss-Newton) step changes no tau by more than this
// share.
constexpr double kStepTolerance = 1e-10;
// When no smaller sum of squares can be found even with the step damped to nothing, the point is
// taken as the minimum if the undamped step is below this share (the rounding of the sums stops
// the search there), and as no convergence otherwise.
constexpr double kStalledStepTolerance = 1e-6;
// One step changes a tau by at most this factor (e^1.5, about 4.5), so that a start far off
// approaches the minimum instead of leaping past it.
constexpr double kLargestStep = 1.5;
// The damping is relative to the diagonal of the Gauss-Newton matrix; it starts small (nearly a
// Gauss-Newton step) and past the largest the steps are too small to change a sum.
constexpr double kInitialDamping = 1e-3;
constexpr double kLargestDamping = 1e16;
// The search roams this factor beyond the range of time constants a fit may report, so that a
// minimum just outside the range is found as such and reported out of range, while a search that
// runs off (a window that does not decay) stops at the roaming range's end.
constexpr double kRoam = 10.0;
// Starts of two decays closer than this in log tau are moved apart to twice it (a factor 3).
constexpr double kCloseStarts = 0.5 * 1.0986122886681098;

struct TBand {
    double Low = 0.0; // log tau, ms
    double High = 0.0;
};

struct TSearchEnd {
    TFitStatus Status = TFitStatus::NoConvergence;
    int Iterations = 0;
    TVector LogTaus{};
};

double Largest(const TVector& v, int n) {
    double largest = 0.0;
    for (int k = 0; k < n; ++k) largest = std::max(largest, std::abs(v[k]));
    return largest;
}

// Solves (H + damping diag(H)) x = -g over the coordinates k < n that are not held (held ones get
// 0); false when that matrix is singular.
bool SolveStep(const TMatrix& h, const TVector& g, int n, const bool* held, double damping,
               TVector& x) {
    int free[TDecayProjection::kMaxDecays] = {};
    int m = 0;
    for (int k = 0; k < n; ++k)
        if (!held[k]) free[m++] = k;
    x = {};
    if (m == 0) return true;
    if (m == 1) {
        const int k = free[0];
        const double a = h[k][k] * (1.0 + damping);
        if (!(a > 0.0)) return false;
        x[k] = -g[k] / a;
        return std::isfinite(x[k]);
    }
    const double a = h[0][0] * (1.0 + damping);
    const double b = h[0][1];
    const double c = h[1][1] * (1.0 + damping);
    const double det = a * c - b * b;
    // A determinant lost in the rounding of a c is no determinant.
    if (!(a > 0.0 && c > 0.0 && det > 1e-14 * a * c)) return false;
    x = {(-g[0] * c + g[1] * b) / det, (-g[1] * a + g[0] * b) / det};
    return std::isfinite(x[0]) && std::isfinite(x[1]);
}

// The Levenberg-Marquardt search over log tau from startTaus (ms), kept inside band: a tau at an
// end of the band whose gradient points out of it is held there, and the search goes on over the
// others. Ends Ok at a minimum inside the band, OutOfRange at a minimum with a tau held at an
// end, NoConvergence otherwise; LogTaus is the last point either way.
TSearchEnd Search(TDecayProjection& projection, const TVector& startTaus, int n, TBand band,
                  int maxIterations) {
    TSearchEnd end;
    TVector p{};
    for (int k = 0; k < n; ++k) p[k] = std::clamp(std::log(startTaus[k]), band.Low, band.High);
    if (n == 2 && std::abs(p[1] - p[0]) < kCloseStarts) {
        // Two equal time constants make one column: start them apart.
        const double middle =
            std::clamp((p[0] + p[1]) / 2.0, band.Low + kCloseStarts, band.High - kCloseStarts);
        p = {middle - kCloseStarts, middle + kCloseStarts};
    }
    end.LogTaus = p;
    if (!projection.Solve(p)) return end;
    double half = projection.Sse() / 2.0;
    TVector g{};
    TMatrix h{};
    projection.Linearise(g, h);
    double damping = kInitialDamping;
    double growth = 2.0;
    while (true) {
        bool held[TDecayProjection::kMaxDecays] = {};
        bool anyHeld = false;
        for (int k = 0; k < n; ++k) {
            held[k] = (p[k] <= band.Low && g[k] > 0.0) || (p[k] >= band.High && g[k] < 0.0);
            anyHeld = anyHeld || held[k];
        }
        TVector gaussNewton{};
        const bool regular = SolveStep(h, g, n, held, 0.0, gaussNewton);
        if (regular && Largest(gaussNewton, n) <= kStepTolerance) {
            end.Status = anyHeld ? TFitStatus::OutOfRange : TFitStatus::Ok;
            break;
        }
        if (end.Iterations >= maxIterations) break;
        ++end.Iterations;

        TVector step{};
        bool better = false;
        if (SolveStep(h, g, n, held, damping, step)) {
            const double largest = Largest(step, n);
            if (largest > kLargestStep)
                for (int k = 0; k < n; ++k) step[k] *= kLargestStep / largest;
            TVector trial{};
            for (int k = 0; k < n; ++k) {
                trial[k] = std::clamp(p[k] + step[k], band.Low, band.High);
                step[k] = trial[k] - p[k];
            }
            if (projection.Solve(trial)) {
                const double trialHalf = projection.Sse() / 2.0;
                if (trialHalf < half) {
                    // The gain the linear model of the residuals promised decides the damping.
                    double promised = 0.0;
                    for (int k = 0; k < n; ++k) {
                        promised -= g[k] * step[k];
                        for (int l = 0; l < n; ++l) promised -= 0.5 * step[k] * h[k][l] * step[l];
                    }
                    const double rho = promised > 0.0 ? (half - trialHalf) / promised : 1.0;
                    p = trial;
                    half = trialHalf;
                    projection.Linearise(g, h);
                    damping *= std::max(1.0 / 3.0, 1.0 - std::pow(2.0 * rho - 1.0, 3));
                    growth = 2.0;
                    better = true;
                }
            }
        }
        if (!better) {
            damping *= growth;
            growth *= 2.0;
            if (damping > kLargestDamping) {
                // No smaller sum of squares even with the step damped to nothing.
                if (regular && Largest(gaussNewton, n) <= kStalledStepTolerance)
                    end.Status = anyHeld ? TFitStatus::OutOfRange : TFitStatus::Ok;
                break;
            }
        }
    }
    end.LogTaus = p;
    return end;
}

int Rank(TFitStatus status) {
    switch (status) {
    case TFitStatus::Ok:
        return 0;
    case TFitStatus::OutOfRange:
        return 1;
    default:
        return 2;
    }
}

void Require(bool condition, const std::string& what) {
    if (!condition) throw std::invalid_argument("Decay fit: " + what);
}

} // namespace

int MinimumFitPoints(TDecayModel model, TFitOffset offset) {
    const int decays = model == TDecayModel::Bi ? 2 : 1;
    return 2 * decays + (offset == TFitOffset::Free ? 1 : 0) + 2;
}

TDecayFitResult FitDecay(std::span<const double> samples, double dtMs, double t0Ms,
                         const TDecayFitOptions& options) {
    Require(std::isfinite(dtMs) && dtMs > 0.0,
            "the sample interval is not a positive number of ms (" + std::to_string(dtMs) + ")");
    Require(std::isfinite(t0Ms), "the time of the window's first sample is not a number");
    const bool freeOffset = options.Offset == TFitOffset::Free;
    Require(freeOffset || std::isfinite(options.Baseline), "the baseline is not a number");
    Require(options.MaxIterations >= 1, "the search needs at least one step");
    const int decays = options.Model == TDecayModel::Bi ? 2 : 1;
    const double starts[2] = {options.StartTau1Ms, options.StartTau2Ms};
    const bool startGiven = !std::isnan(starts[0]);
    for (int k = 0; k < decays; ++k)
        Require(std::isnan(starts[k]) == !startGiven && (!startGiven || starts[k] > 0.0),
                "a start of the search is not a positive number of ms");
    Require(samples.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()),
            "the window holds more than 2,147,483,647 samples");
    for (std::size_t i = 0; i < samples.size(); ++i)
        Require(std::isfinite(samples[i]),
                "sample " + std::to_string(i) + " of the window is not a finite number");

    TDecayFitResult result;
    result.T0Ms = t0Ms;
    if (static_cast<int>(samples.size()) < MinimumFitPoints(options.Model, options.Offset)) {
        result.Status = TFitStatus::TooFewPoints;
        return result;
    }
    if (std::all_of(samples.begin(), samples.end(), [&](double v) { return v == samples[0]; })) {
        // Without a change there is no decay and no time constant.
        result.Status = TFitStatus::NoConvergence;
        return result;
    }

    TDecayProjection projection(samples, freeOffset ? 0.0 : options.Baseline, dtMs, decays,
                                freeOffset);
    const double window = (static_cast<double>(samples.size()) - 1.0) * dtMs;
    const double shortest = dtMs / 2.0;
    const double longest = 10.0 * window;
    const TBand band = {std::log(shortest / kRoam), std::log(longest * kRoam)};

    // A given start first, then the estimated ones.
    const bool otherStarts = !startGiven || options.OtherStarts;
    TDecayStarts tries;
    if (startGiven) tries.Taus[tries.Count++] = {starts[0], decays == 2 ? starts[1] : 0.0};
    if (otherStarts) {
        const TDecayStarts estimated = DecayStarts(projection.Target(), dtMs, decays, freeOffset);
        for (int t = 0; t < estimated.Count && tries.Count < TDecayStarts::kMost; ++t)
            tries.Taus[tries.Count++] = estimated.Taus[t];
    }

    TSearchEnd best;
    int iterations = 0;
    bool first = true;
    const auto searchFrom = [&](const TDecayStarts& from) {
        for (int t = 0; t < from.Count && best.Status != TFitStatus::Ok; ++t) {
            TSearchEnd end = Search(projection, from.Taus[t], decays, band, options.MaxIterations);
            iterations += end.Iterations;
            // A search that ends with a tau outside the range, at a minimum or run off towards
            // a tau of 0 or of infinity (a window that does not decay), ends out of range.
            for (int k = 0; k < decays; ++k) {
                const double tau = std::exp(end.LogTaus[k]);
                if (!(tau >= shortest && tau <= longest)) end.Status = TFitStatus::OutOfRange;
            }
            if (first || Rank(end.Status) < Rank(best.Status)) best = end;
            first = false;
        }
    };
    searchFrom(tries);
    // Two decays whose starts lead nowhere are searched again from the best points of a grid
    // over the whole range.
    if (best.Status != TFitStatus::Ok && decays == 2 && otherStarts)
        searchFrom(GridStarts(projection, shortest, longest));
    result.Iterations = iterations;
    result.Status = best.Status;
    if (best.Status != TFitStatus::Ok) return result;

    // The amplitudes and the offset of the minimum found.
    if (!projection.Solve(best.LogTaus)) {
        result.Status = TFitStatus::NoConvergence;
        return result;
    }
    double tau[2] = {std::exp(best.LogTaus[0]), std::exp(best.LogTaus[1])};
    double amplitude[2] = {projection.Amplitude(0), decays == 2 ? projection.Amplitude(1) : 0.0};
    if (decays == 2 && tau[1] < tau[0]) {
        std::swap(tau[0], tau[1]);
        std::swap(amplitude[0], amplitude[1]);
    }
    result.A1 = amplitude[0];
    result.Tau1Ms = tau[0];
    if (decays == 2) {
        result.A2 = amplitude[1];
        result.Tau2Ms = tau[1];
        const double sum = amplitude[0] + amplitude[1];
        result.TauWMs = sum != 0.0 ? (amplitude[0] * tau[0] + amplitude[1] * tau[1]) / sum
                                   : TDecayFitResult::kNaN;
    } else {
        result.TauWMs = tau[0];
    }
    result.C = freeOffset ? projection.Offset() : options.Baseline;
    result.Sse = projection.Sse();
    double mean = 0.0;
    for (double v : samples) mean += v;
    mean /= static_cast<double>(samples.size());
    double spread = 0.0;
    for (double v : samples) spread += (v - mean) * (v - mean);
    result.R2 = 1.0 - result.Sse / spread;
    return result;
}
