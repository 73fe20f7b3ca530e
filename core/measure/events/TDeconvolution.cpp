// TDeconvolution: the kernel of the division by the template and the low-pass, and its
// convolution with a trace by overlap-save.
#include "core/measure/events/TDeconvolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The kernel is found on a grid of at least this many samples, and of this many filter SDs.
constexpr std::size_t kLeastKernelGrid = 1024;
constexpr double kGridPerSD = 16;
// Kernel values below this fraction of its largest are dropped.
constexpr double kNegligible = 1e-9;
// The transform of the convolution holds at least this many values, and this many kernels.
constexpr std::size_t kLeastFft = 4096;
constexpr std::size_t kFftPerKernel = 8;

} // namespace

TDeconvolution::TDeconvolution(double dt, double tauRiseMs, double tauDecayMs, double lowpassHz) {
    // The sampled template is (p1^n - p2^n) / peak, whose z-transform is
    // (p1 - p2) / peak x z^-1 / ((1 - p1 z^-1)(1 - p2 z^-1)); its inverse is a filter of three
    // taps, one sample ahead.
    const double p1 = std::exp(-dt / tauDecayMs);
    const double p2 = std::exp(-dt * (1 / tauDecayMs + 1 / tauRiseMs));
    const double peakTime = tauRiseMs * std::log1p(tauDecayMs / tauRiseMs);
    const double peak = -std::expm1(-peakTime / tauRiseMs) * std::exp(-peakTime / tauDecayMs);
    const double gain = peak / (p1 - p2);
    m_FilterSD = std::sqrt(std::numbers::ln2) / (2 * std::numbers::pi * lowpassHz * dt / 1000.0);
    // f / lowpass at the angular frequency w (radians per sample): w / (2 pi dt) / lowpass.
    const double perRadian = 1000.0 / (2 * std::numbers::pi * dt * lowpassHz);
    const auto response = [&](double w) {
        const double ratio = w * perRadian;
        const double lowpass = std::exp(-std::numbers::ln2 / 2 * ratio * ratio);
        // e^{iw} - (p1 + p2) + p1 p2 e^{-iw}
        const std::complex<double> inverse(std::cos(w) * (1 + p1 * p2) - (p1 + p2),
                                           std::sin(w) * (1 - p1 * p2));
        return gain * lowpass * inverse;
    };
    const auto angle = [](std::size_t k, std::size_t size) {
        const auto s = static_cast<double>(size);
        const double kk = static_cast<double>(k);
        return 2 * std::numbers::pi * (k <= size / 2 ? kk : kk - s) / s;
    };

    // The kernel on a grid wide enough for its tails, then cut where it becomes negligible.
    const std::size_t grid = TFft::PowerOfTwoAtLeast(
        std::max(kLeastKernelGrid, static_cast<std::size_t>(std::ceil(kGridPerSD * m_FilterSD))));
    std::vector<std::complex<double>> kernel(grid);
    for (std::size_t k = 0; k < grid; ++k) kernel[k] = response(angle(k, grid));
    TFft(grid).Inverse(kernel.data());
    double largest = 0;
    for (const auto& v : kernel) largest = std::max(largest, std::abs(v.real()));
    std::size_t margin = grid / 4;
    while (margin > 1 && std::abs(kernel[margin].real()) <= kNegligible * largest &&
           std::abs(kernel[grid - margin].real()) <= kNegligible * largest)
        --margin;
    m_Margin = margin;

    const std::size_t size =
        TFft::PowerOfTwoAtLeast(std::max(kLeastFft, kFftPerKernel * (2 * margin + 1)));
    m_Fft.emplace(size);
    m_Spectrum.assign(size, {});
    m_Spectrum[0] = kernel[0].real();
    for (std::size_t n = 1; n <= margin; ++n) {
        m_Spectrum[n] = kernel[n].real();
        m_Spectrum[size - n] = kernel[grid - n].real();
    }
    m_Fft->Forward(m_Spectrum.data());
    m_Buffer.resize(size);
}

void TDeconvolution::Apply(std::span<const double> y, std::vector<double>& out) const {
    const std::size_t w = m_Margin;
    if (y.size() <= 2 * w) {
        out.clear();
        return;
    }
    const std::size_t values = y.size() - 2 * w;
    out.resize(values);
    const std::size_t size = m_Fft->Size();
    const std::size_t step = size - 2 * w; // results of one transform
    double* b = reinterpret_cast<double*>(m_Buffer.data());
    const double* s = reinterpret_cast<const double*>(m_Spectrum.data());
    // Two stretches at once: the kernel is real, so the result of x1 + i x2 is that of x1 plus i
    // times that of x2. Result i needs y[i .. i + 2 w].
    for (std::size_t first = 0; first < values; first += 2 * step) {
        const std::size_t count1 = std::min(step, values - first);
        const std::size_t second = first + count1;
        const std::size_t count2 = second < values ? std::min(step, values - second) : 0;
        const std::size_t len1 = count1 + 2 * w, len2 = count2 > 0 ? count2 + 2 * w : 0;
        // Each stretch relative to its first value, which the kernel carries as a constant: a
        // trace far from 0 keeps its precision.
        const double r1 = y[first], r2 = count2 > 0 ? y[second] : 0.0;
        for (std::size_t i = 0; i < size; ++i) {
            b[2 * i] = i < len1 ? y[first + i] - r1 : 0.0;
            b[2 * i + 1] = i < len2 ? y[second + i] - r2 : 0.0;
        }
        m_Fft->Forward(m_Buffer.data());
        for (std::size_t i = 0; i < size; ++i) {
            const double xr = b[2 * i], xi = b[2 * i + 1], sr = s[2 * i], sk = s[2 * i + 1];
            b[2 * i] = xr * sr - xi * sk;
            b[2 * i + 1] = xr * sk + xi * sr;
        }
        m_Fft->Inverse(m_Buffer.data());
        // The kernel's sum (its response to a constant) is the transform's value at 0.
        const double dc = s[0];
        for (std::size_t i = 0; i < count1; ++i) out[first + i] = b[2 * (i + w)] + r1 * dc;
        for (std::size_t i = 0; i < count2; ++i) out[second + i] = b[2 * (i + w) + 1] + r2 * dc;
    }
}

std::vector<double> Deconvolve(std::span<const double> y, double dt, double tauRiseMs,
                               double tauDecayMs, double lowpassHz) {
    const TDeconvolution d(dt, tauRiseMs, tauDecayMs, lowpassHz);
    if (y.empty()) return {};
    const std::size_t w = d.Margin();
    std::vector<double> padded(y.size() + 2 * w);
    std::fill(padded.begin(), padded.begin() + static_cast<std::ptrdiff_t>(w), y.front());
    std::copy(y.begin(), y.end(), padded.begin() + static_cast<std::ptrdiff_t>(w));
    std::fill(padded.end() - static_cast<std::ptrdiff_t>(w), padded.end(), y.back());
    std::vector<double> out;
    d.Apply(padded, out);
    return out;
}
