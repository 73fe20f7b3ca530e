// TTemplateMatch: the sliding fit of the event template from running sums and a correlation.
#include "core/measure/events/TTemplateMatch.h"

#include "core/measure/events/TEventOptions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Templates up to this long are correlated directly: below it the transforms cost more than the
// products they save.
constexpr std::size_t kDirectLength = 48;
// Offsets per run of a direct correlation.
constexpr std::size_t kDirectRun = 4096;
// The transform holds at least this many values, and at least kFftPerLength templates; a template
// of kLongTemplate samples or more, two (its memory then matters more than the transforms saved).
constexpr std::size_t kLeastFft = 4096;
constexpr std::size_t kFftPerLength = 8;
constexpr std::size_t kLongTemplate = 65536;

} // namespace

std::vector<double> EventTemplate(double dt, double tauRiseMs, double tauDecayMs) {
    // A hair over the whole number, so that 5 x 5 ms / 0.05 ms counts 500 steps however it rounds.
    const auto steps =
        static_cast<std::size_t>(std::floor(kTemplateDecays * tauDecayMs / dt * (1 + 1e-12)));
    const auto curve = [&](double t) {
        return -std::expm1(-t / tauRiseMs) * std::exp(-t / tauDecayMs);
    };
    const double peak = curve(tauRiseMs * std::log1p(tauDecayMs / tauRiseMs));
    std::vector<double> shape(steps + 1);
    for (std::size_t k = 0; k <= steps; ++k) shape[k] = curve(static_cast<double>(k) * dt) / peak;
    return shape;
}

TTemplateMatch::TTemplateMatch(std::vector<double> shape) : m_Shape(std::move(shape)) {
    const std::size_t n = m_Shape.size();
    if (n < 3)
        throw std::invalid_argument("The event template has " + std::to_string(n) +
                                    " samples; the fit needs at least 3");
    for (double v : m_Shape) m_Sum += v;
    const double mean = m_Sum / static_cast<double>(n);
    for (double v : m_Shape) m_Centred += (v - mean) * (v - mean);
    if (n <= kDirectLength) {
        m_Run = kDirectRun;
        return;
    }
    const std::size_t size =
        TFft::PowerOfTwoAtLeast(std::max(kLeastFft, (n < kLongTemplate ? kFftPerLength : 2) * n));
    m_Fft.emplace(size);
    m_Run = size - n + 1;
    m_Spectrum.assign(size, {});
    for (std::size_t i = 0; i < n; ++i) m_Spectrum[i] = m_Shape[i];
    m_Fft->Forward(m_Spectrum.data());
    for (auto& v : m_Spectrum) v = std::conj(v);
    m_Buffer.resize(size);
}

void TTemplateMatch::Correlate(const double* x1, std::size_t count1, const double* x2,
                               std::size_t count2, double* out1, double* out2) const {
    const std::size_t n = m_Shape.size();
    if (!m_Fft) {
        for (std::size_t t = 0; t < count1; ++t) {
            double sum = 0;
            for (std::size_t j = 0; j < n; ++j) sum += m_Shape[j] * x1[t + j];
            out1[t] = sum;
        }
        for (std::size_t t = 0; t < count2; ++t) {
            double sum = 0;
            for (std::size_t j = 0; j < n; ++j) sum += m_Shape[j] * x2[t + j];
            out2[t] = sum;
        }
        return;
    }
    // Both runs in one transform: the template is real, so the correlation of x1 + i x2 is that
    // of x1 plus i times that of x2.
    const std::size_t size = m_Fft->Size();
    const std::size_t len1 = count1 + n - 1, len2 = count2 > 0 ? count2 + n - 1 : 0;
    double* b = reinterpret_cast<double*>(m_Buffer.data());
    for (std::size_t i = 0; i < size; ++i) {
        b[2 * i] = i < len1 ? x1[i] : 0.0;
        b[2 * i + 1] = i < len2 ? x2[i] : 0.0;
    }
    m_Fft->Forward(m_Buffer.data());
    const double* s = reinterpret_cast<const double*>(m_Spectrum.data());
    for (std::size_t i = 0; i < size; ++i) {
        const double xr = b[2 * i], xi = b[2 * i + 1], sr = s[2 * i], si = s[2 * i + 1];
        b[2 * i] = xr * sr - xi * si;
        b[2 * i + 1] = xr * si + xi * sr;
    }
    m_Fft->Inverse(m_Buffer.data());
    for (std::size_t t = 0; t < count1; ++t) out1[t] = b[2 * t];
    for (std::size_t t = 0; t < count2; ++t) out2[t] = b[2 * t + 1];
}

void TTemplateMatch::CriteriaOfRun(std::span<const double> y, std::size_t first, std::size_t count,
                                   double reference, const double* correlation, double* out) const {
    const std::size_t n = m_Shape.size();
    const double len = static_cast<double>(n);
    // Running sums of the run's values and squares, relative to its reference.
    double sum = 0, squares = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double v = y[first + j] - reference;
        sum += v;
        squares += v * v;
    }
    // Each window's sums are those of the one before with a value in and a value out; the error
    // this builds over a run stays far below the fit's own (the run is a few thousand offsets).
    for (std::size_t t = 0;; ++t) {
        const double centredSquares = squares - sum * sum / len;
        const double centredProduct = correlation[t] - m_Sum * sum / len;
        const double scale = centredProduct / m_Centred;
        const double sse = std::max(centredSquares - scale * centredProduct, 0.0);
        out[t] = scale / std::sqrt(sse / (len - 1));
        if (t + 1 == count) break;
        const double in = y[first + t + n] - reference, gone = y[first + t] - reference;
        sum += in - gone;
        squares += in * in - gone * gone;
    }
}

void TTemplateMatch::Criterion(std::span<const double> y, std::vector<double>& out) const {
    const std::size_t n = m_Shape.size();
    if (y.size() < n) {
        out.clear();
        return;
    }
    const std::size_t offsets = y.size() - n + 1;
    out.resize(offsets);
    m_Shifted1.resize(m_Run + n - 1);
    m_Shifted2.resize(m_Run + n - 1);
    m_Correlation1.resize(m_Run);
    m_Correlation2.resize(m_Run);
    for (std::size_t first = 0; first < offsets; first += 2 * m_Run) {
        const std::size_t count1 = std::min(m_Run, offsets - first);
        const std::size_t second = first + count1;
        const std::size_t count2 = second < offsets ? std::min(m_Run, offsets - second) : 0;
        const double reference1 = y[first];
        const double reference2 = count2 > 0 ? y[second] : 0.0;
        for (std::size_t i = 0; i < count1 + n - 1; ++i) m_Shifted1[i] = y[first + i] - reference1;
        for (std::size_t i = 0; count2 > 0 && i < count2 + n - 1; ++i)
            m_Shifted2[i] = y[second + i] - reference2;
        Correlate(m_Shifted1.data(), count1, m_Shifted2.data(), count2, m_Correlation1.data(),
                  m_Correlation2.data());
        CriteriaOfRun(y, first, count1, reference1, m_Correlation1.data(), out.data() + first);
        if (count2 > 0)
            CriteriaOfRun(y, second, count2, reference2, m_Correlation2.data(),
                          out.data() + second);
    }
}

std::vector<double> TemplateCriterion(std::span<const double> y, std::span<const double> shape) {
    const TTemplateMatch match(std::vector<double>(shape.begin(), shape.end()));
    std::vector<double> out;
    match.Criterion(y, out);
    return out;
}
