// TTemplateMatch: the event template and its sliding fit to a trace, scale and offset free, with
// the detection criterion of each offset.
#pragma once

#include "core/measure/events/TFft.h"

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// The template (1 - exp(-t / tauRise)) x exp(-t / tauDecay) at t = k x dt for k = 0 .. L - 1,
// L - 1 the whole samples in kTemplateDecays x tauDecay (so L = floor(5 tauDecay / dt) + 1),
// scaled so that the curve's peak, at tauRise x ln(1 + tauDecay / tauRise), is 1: the fitted scale
// is then the event's amplitude. Times in ms, dt above 0.
std::vector<double> EventTemplate(double dt, double tauRiseMs, double tauDecayMs);

class TTemplateMatch {
public:
    // shape: the template, at least 3 samples (the fit's error needs a degree of freedom left);
    // throws std::invalid_argument otherwise.
    explicit TTemplateMatch(std::vector<double> shape);

    std::size_t Length() const { return m_Shape.size(); }
    const std::vector<double>& Shape() const { return m_Shape; }

    // At each offset t = 0 .. y.size() - L, the least-squares fit of y[t .. t + L - 1] by
    // scale x template + offset; out[t] = scale / standard error, the error being
    // sqrt(SSE / (L - 1)) of the fit's residuals. out is empty when y is shorter than the
    // template. A perfect fit gives +-infinity (NaN for a flat stretch). The sums of the fits come
    // from running sums of y and y^2 and a correlation with the template, direct for short
    // templates and through the FFT for long ones, each run of offsets taken relative to its
    // first sample, so that a trace far from 0 loses no precision. Not for two threads at once.
    void Criterion(std::span<const double> y, std::vector<double>& out) const;

private:
    // The correlations sum over j of shape[j] x x[t + j] for t = 0 .. count - 1 of two runs at
    // once (the second may be empty: count2 = 0), each x holding count + L - 1 values.
    void Correlate(const double* x1, std::size_t count1, const double* x2, std::size_t count2,
                   double* out1, double* out2) const;
    // The criteria of offsets first .. first + count - 1 of y from the run's correlation.
    void CriteriaOfRun(std::span<const double> y, std::size_t first, std::size_t count,
                       double reference, const double* correlation, double* out) const;

    std::vector<double> m_Shape;
    double m_Sum = 0;      // sum of the template
    double m_Centred = 0;  // sum of (template - its mean)^2
    std::size_t m_Run = 0; // offsets per run
    std::optional<TFft> m_Fft;
    std::vector<std::complex<double>> m_Spectrum; // the conjugate transform of the template
    mutable std::vector<std::complex<double>> m_Buffer;
    mutable std::vector<double> m_Shifted1, m_Shifted2, m_Correlation1, m_Correlation2;
};

// The criteria of a whole trace with the given template, as TTemplateMatch::Criterion.
std::vector<double> TemplateCriterion(std::span<const double> y, std::span<const double> shape);
