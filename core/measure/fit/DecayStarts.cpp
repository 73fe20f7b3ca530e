// DecayStarts: weighted log-linear fits of a decay, the second half peeled off for two decays.
#include "core/measure/fit/DecayStarts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TLogLine {
    double Tau = kNaN;       // ms; NaN when the samples do not fall
    double Amplitude = kNaN; // at the window's first sample
};

// What the log-linear fits see of the samples: the target less an offset and, in the first
// samples, less a decay already found.
struct TDecayView {
    std::span<const double> Target;
    double Offset = 0.0;
    std::span<const double> Less; // subtracted from the first Less.size() samples

    double operator[](int i) const {
        const double z = Target[i] - Offset;
        return static_cast<std::size_t>(i) < Less.size() ? z - Less[i] : z;
    }
};

// The line through log|z_i| over first .. last - 1 (t = i dt), of the samples with the sign of the
// range's beginning. Each point weighs z_i^2: the log of a noisy sample scatters as noise / |z_i|,
// so the samples near zero, noise mostly, hardly count. With leadingRun, only the samples before
// the first one of the other sign take part (at least three): what is left of a fast decay once a
// slow one is taken off is soon lost in the noise and in the slow one's error.
TLogLine FitLogLine(const TDecayView& z, int first, int last, double dt, bool leadingRun = false) {
    TLogLine line;
    if (last - first < 2) return line;
    const int lead = std::max(2, (last - first) / 10);
    double leadSum = 0.0;
    for (int i = first; i < first + lead && i < last; ++i) leadSum += z[i];
    const double sign = leadSum < 0.0 ? -1.0 : 1.0;
    double s = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int points = 0;
    for (int i = first; i < last; ++i) {
        const double v = sign * z[i];
        if (!(v > 0.0)) {
            if (leadingRun && points >= 3) break;
            continue;
        }
        const double w = v * v;
        const double x = i * dt;
        const double y = std::log(v);
        s += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        sxy += w * x * y;
        ++points;
    }
    if (points < 2) return line;
    const double spread = s * sxx - sx * sx;
    if (!(spread > 0.0)) return line;
    const double slope = (s * sxy - sx * sy) / spread;
    if (!(slope < 0.0)) return line;
    line.Tau = -1.0 / slope;
    line.Amplitude = sign * std::exp((sy - slope * sx) / s);
    if (!std::isfinite(line.Tau) || !std::isfinite(line.Amplitude)) return {};
    return line;
}

} // namespace

double TailMean(std::span<const double> samples) {
    const std::size_t tail = std::max<std::size_t>(1, (samples.size() + 9) / 10);
    double sum = 0.0;
    for (std::size_t i = samples.size() - tail; i < samples.size(); ++i) sum += samples[i];
    return sum / static_cast<double>(tail);
}

TDecayStarts DecayStarts(std::span<const double> target, double dtMs, int decays, bool freeOffset) {
    const int n = static_cast<int>(target.size());
    const double stand = (n - 1) * dtMs / 3.0;
    int end = n;
    TDecayView z{target, 0.0, {}};
    if (freeOffset) {
        z.Offset = TailMean(target);
        end = n - std::max(1, (n + 9) / 10);
    }
    const TLogLine whole = FitLogLine(z, 0, end, dtMs);
    const double single = std::isnan(whole.Tau) ? stand : whole.Tau;

    TDecayStarts starts;
    if (decays == 1) {
        starts.Taus[0] = {single, 0.0};
        starts.Count = 1;
        return starts;
    }
    // The part of the window that holds the decays: up to the last sample of a tenth of the
    // largest deflection. Beyond it a window much longer than the slow decay holds mostly noise.
    double largest = 0.0;
    for (int i = 0; i < end; ++i) largest = std::max(largest, std::abs(z[i]));
    int reach = end;
    while (reach > 0 && std::abs(z[reach - 1]) < 0.1 * largest) --reach;
    if (reach < 8) reach = end;
    const int half = reach / 2;
    const TLogLine slow = FitLogLine(z, half, reach, dtMs);
    if (!std::isnan(slow.Tau)) {
        std::vector<double> slowPart(half);
        const double factor = std::exp(-dtMs / slow.Tau);
        double value = slow.Amplitude;
        for (int i = 0; i < half; ++i, value *= factor) slowPart[i] = value;
        z.Less = slowPart;
        const TLogLine fast = FitLogLine(z, 0, half, dtMs, true);
        // Two starts too close together would start the search where its two columns are
        // nearly one.
        if (!std::isnan(fast.Tau) && fast.Tau * 1.5 < slow.Tau)
            starts.Taus[starts.Count++] = {fast.Tau, slow.Tau};
    }
    starts.Taus[starts.Count++] = {single / 3.0, single * 3.0};
    return starts;
}

TDecayStarts GridStarts(TDecayProjection& projection, double shortestMs, double longestMs) {
    const double low = std::log(shortestMs);
    const double high = std::log(longestMs);
    const int steps = std::max(1, static_cast<int>(std::ceil((high - low) / std::log(2.0))));
    const double spacing = (high - low) / steps;
    double best[TDecayStarts::kMost];
    TDecayProjection::TVector at[TDecayStarts::kMost];
    int found = 0;
    for (int i = 0; i <= steps; ++i)
        for (int j = i + 2; j <= steps; ++j) {
            const TDecayProjection::TVector logTaus = {low + i * spacing, low + j * spacing};
            if (!projection.Solve(logTaus)) continue;
            const double sse = projection.Sse();
            // Into its place among the best so far.
            int place = found;
            while (place > 0 && sse < best[place - 1]) --place;
            if (place >= TDecayStarts::kMost) continue;
            for (int k = std::min(found, TDecayStarts::kMost - 1); k > place; --k) {
                best[k] = best[k - 1];
                at[k] = at[k - 1];
            }
            best[place] = sse;
            at[place] = logTaus;
            found = std::min(found + 1, TDecayStarts::kMost);
        }
    TDecayStarts starts;
    for (int k = 0; k < found; ++k) starts.Taus[k] = {std::exp(at[k][0]), std::exp(at[k][1])};
    starts.Count = found;
    return starts;
}
