// The Gaussian of a trace's all-points histogram.
#include "core/measure/events/HistogramGaussian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kMadToSD = 1.482602218505602; // 1 / the normal distribution's quantile of 0.75
constexpr int kBinsPerSD = 10;
constexpr int kFitSDs = 2;
constexpr int kFits = 2;

// Reorders v in place, which must not be empty. With an even count the upper middle value lands at
// mid and the lower one is the largest of those left of it: {4, 1, 3, 2} gives 3 and 2, so 2.5.
double Median(std::vector<double>& v) {
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    double m = *mid;
    if (v.size() % 2 == 0) m = (m + *std::max_element(v.begin(), mid)) / 2;
    return m;
}

// Solves the 3 x 3 system a x = b by elimination with pivoting; false when it is singular.
bool Solve3(std::array<std::array<double, 4>, 3> a, std::array<double, 3>& x) {
    for (int c = 0; c < 3; ++c) {
        int p = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        // Negated so that a NaN pivot counts as singular along with a zero one; the division by
        // a[c][c] below relies on it.
        if (!(std::fabs(a[p][c]) > 0)) return false;
        std::swap(a[p], a[c]);
        for (int r = c + 1; r < 3; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int c = 2; c >= 0; --c) {
        double s = a[c][3];
        for (int k = c + 1; k < 3; ++k) s -= a[c][k] * x[k];
        x[c] = s / a[c][c];
    }
    return true;
}

} // namespace

THistogramGaussian FitHistogramGaussian(std::span<const double> values) {
    std::vector<double> v(values.begin(), values.end());
    THistogramGaussian fit;
    if (v.empty()) return fit;
    fit.Mean = Median(v);
    // Median has already shuffled v, so it is reused for the deviations, whose order doesn't
    // matter; values keeps the originals for the binning.
    for (double& x : v) x = std::fabs(x - fit.Mean);
    fit.SD = kMadToSD * Median(v);
    if (!(fit.SD > 0)) {
        // More than half the values equal: the SD of them all, if any differ.
        double sum = 0, squares = 0;
        // For {0, 0, 0, 5} the median deviation is 0, while the mean is 1.25 and the squares sum
        // to 18.75, so the SD becomes sqrt(18.75 / 3) = 2.5.
        for (double x : values) sum += x;
        const double mean = sum / static_cast<double>(values.size());
        for (double x : values) squares += (x - mean) * (x - mean);
        fit.SD =
            values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0;
        if (!(fit.SD > 0)) return fit;
    }
    constexpr int bins = 2 * kFitSDs * kBinsPerSD;
    for (int pass = 0; pass < kFits; ++pass) {
        const double width = fit.SD / kBinsPerSD;
        const double low = fit.Mean - kFitSDs * fit.SD;
        std::array<double, bins> counts{};
        for (double x : values) {
            const double at = (x - low) / width;
            // The range is tested before the cast, since truncation would put -0.5 into bin 0.
            if (at >= 0 && at < bins) counts[static_cast<std::size_t>(at)] += 1;
        }
        // ln(count) = c0 + c1 u + c2 u^2 with u the bin's centre in SDs from the mean.
        std::array<std::array<double, 4>, 3> normal{};
        int used = 0;
        for (int k = 0; k < bins; ++k) {
            const double n = counts[static_cast<std::size_t>(k)];
            // An empty bin has no logarithm.
            if (n < 1) continue;
            ++used;
            const double u = (k + 0.5) / kBinsPerSD - kFitSDs;
            const std::array<double, 3> basis{1, u, u * u};
            const double y = std::log(n);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) normal[r][c] += n * basis[r] * basis[c];
                normal[r][3] += n * basis[r] * y;
            }
        }
        std::array<double, 3> c{};
        // Three coefficients need three filled bins, and only a downward parabola has a peak.
        // Leaving here keeps the estimate of the previous pass, or the starting one.
        if (used < 3 || !Solve3(normal, c) || !(c[2] < 0)) break;
        // A Gaussian of mean m and SD s has c2 = -1 / (2 s^2) and c1 = m / s^2, in units of the
        // old SD. With c2 = -0.5 and c1 = 0.1 the SD stays and the mean moves by 0.1 SD. Both are
        // worked out before either is stored, as both need the old SD.
        const double sd = fit.SD * std::sqrt(-1 / (2 * c[2]));
        const double mean = fit.Mean + fit.SD * (-c[1] / (2 * c[2]));
        if (!std::isfinite(sd) || !std::isfinite(mean)) break;
        fit.Mean = mean;
        fit.SD = sd;
    }
    return fit;
}
