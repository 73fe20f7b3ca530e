// TDeconvolution: a trace divided by the event template in the frequency domain, with a Gaussian
// low-pass, so that each template-shaped event becomes a narrow peak at its onset.
#pragma once

#include "core/measure/events/TFft.h"

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class TDeconvolution {
public:
    // The template of the events (1 - exp(-t / tauRise)) x exp(-t / tauDecay), scaled to a peak of
    // 1 as EventTemplate makes it, taken with its whole tail; the low-pass exp(-ln 2 / 2 x (f /
    // lowpass)^2) has its -3 dB point at lowpassHz. Times in ms, all above 0.
    //
    // Divided by the sampled template's spectrum, an event of amplitude A at sample n0 becomes
    // A x a unit pulse at n0: the division is exact, as the sampled template's transform has no
    // zero. The low-pass then spreads the pulse into a Gaussian of FilterSD samples. Both make
    // one kernel, found in the frequency domain and kept where it is not negligible (Margin
    // samples either side), which every trace is convolved with through the FFT.
    TDeconvolution(double dt, double tauRiseMs, double tauDecayMs, double lowpassHz);

    // The samples that each value of the result needs on either side.
    std::size_t Margin() const { return m_Margin; }
    // The SD of the low-pass in samples: sqrt(ln 2) / (2 pi lowpass dt).
    double FilterSD() const { return m_FilterSD; }
    // The divided trace at y[Margin] .. y[y.size() - Margin - 1]: out holds y.size() - 2 Margin
    // values (none when y is not longer than 2 Margin). Not for two threads at once.
    void Apply(std::span<const double> y, std::vector<double>& out) const;

private:
    std::size_t m_Margin = 0;
    double m_FilterSD = 0;
    std::optional<TFft> m_Fft;
    std::vector<std::complex<double>> m_Spectrum; // the kept kernel's transform
    mutable std::vector<std::complex<double>> m_Buffer;
};

// The divided trace of y, one value per sample, the trace taken as its first value before it and
// its last value after it.
std::vector<double> Deconvolve(std::span<const double> y, double dt, double tauRiseMs,
                               double tauDecayMs, double lowpassHz);
