// TFft: the discrete Fourier transform of a power-of-two number of complex values, in place, for
// the event detectors' correlations and deconvolution.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

class TFft {
public:
    // size: a power of two, at least 1; throws std::invalid_argument otherwise.
    explicit TFft(std::size_t size);

    std::size_t Size() const { return m_Size; }
    // X[k] = sum over n of x[n] exp(-2 pi i n k / N), in place.
    void Forward(std::complex<double>* data) const;
    // x[n] = 1/N x the sum over k of X[k] exp(+2 pi i n k / N), in place: Inverse undoes Forward.
    void Inverse(std::complex<double>* data) const;

    // The smallest power of two of at least n (1 for 0).
    static std::size_t PowerOfTwoAtLeast(std::size_t n);

private:
    void Transform(double* data, bool inverse) const;

    std::size_t m_Size;
    // The pairs of positions that the bit-reversed order swaps.
    std::vector<std::size_t> m_Swaps;
    // The factors of the pass that joins transforms of h values: exp(-i pi j / h) for j < h, at
    // 2 (h + j) (real) and 2 (h + j) + 1 (imaginary), for h = 1, 2, 4, ... N / 2.
    std::vector<double> m_Twiddles;
};
