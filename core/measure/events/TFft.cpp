// TFft: an iterative radix-2 transform with the factors of every pass computed once.
#include "core/measure/events/TFft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

// Transforms complex values in place. The constructor prepares the swaps and factors; Transform
// puts the values in bit-reversed order, then joins transforms of 1, 2, 4 and more values until
// one of the full size is left. Forward and Inverse share that path and differ in the sign of the
// factors' imaginary parts, Inverse also dividing by the size at the end. Transforming changes no
// member, only the caller's data.
TFft::TFft(std::size_t size) : m_Size(size) {
    if (size == 0 || (size & (size - 1)) != 0)
        throw std::invalid_argument("The transform's size " + std::to_string(size) +
                                    " is not a power of two");
    int bits = 0;
    while ((std::size_t{1} << bits) < size) ++bits;
    for (std::size_t i = 0; i < size; ++i) {
        // r is i with its bits in reverse: for size 8, i = 1 (001) gives r = 4 (100).
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b)
            if ((i >> b) & 1) r |= std::size_t{1} << (bits - 1 - b);
        // Each pair is stored once, from its smaller position; storing it from both would swap the
        // values back. Positions equal to their own reverse stay where they are.
        if (i < r) {
            m_Swaps.push_back(i);
            m_Swaps.push_back(r);
        }
    }
    // The pass of h fills the doubles from 2h up to 4h, so the last one, h = size / 2, ends
    // exactly at 2 x size.
    m_Twiddles.assign(2 * size, 0.0);
    for (std::size_t h = 1; h < size; h *= 2)
        for (std::size_t j = 0; j < h; ++j) {
            // Each factor from its own angle, so that no error builds up along a pass.
            const double angle =
                -std::numbers::pi * static_cast<double>(j) / static_cast<double>(h);
            m_Twiddles[2 * (h + j)] = std::cos(angle);
            m_Twiddles[2 * (h + j) + 1] = std::sin(angle);
        }
}

std::size_t TFft::PowerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p *= 2;
    return p;
}

void TFft::Forward(std::complex<double>* data) const {
    // The standard lets an array of std::complex<double> be read as doubles, real and imaginary
    // parts in turn.
    Transform(reinterpret_cast<double*>(data), false);
}

void TFft::Inverse(std::complex<double>* data) const {
    double* x = reinterpret_cast<double*>(data);
    Transform(x, true);
    const double scale = 1.0 / static_cast<double>(m_Size);
    for (std::size_t i = 0; i < 2 * m_Size; ++i) x[i] *= scale;
}

void TFft::Transform(double* x, bool inverse) const {
    for (std::size_t k = 0; k < m_Swaps.size(); k += 2) {
        // The swaps count complex values, x counts doubles, hence the factor 2.
        const std::size_t a = 2 * m_Swaps[k], b = 2 * m_Swaps[k + 1];
        std::swap(x[a], x[b]);
        std::swap(x[a + 1], x[b + 1]);
    }
    const std::size_t n = m_Size;
    // The first two passes need no multiplications: their factors are 1 and -i (or +i).
    if (n >= 2)
        for (std::size_t s = 0; s < 2 * n; s += 4) {
            const double ar = x[s], ai = x[s + 1], br = x[s + 2], bi = x[s + 3];
            x[s] = ar + br;
            x[s + 1] = ai + bi;
            x[s + 2] = ar - br;
            x[s + 3] = ai - bi;
        }
    if (n >= 4) {
        const double sign = inverse ? -1.0 : 1.0;
        for (std::size_t s = 0; s < 2 * n; s += 8) {
            double* p = x + s;
            // j = 0: factor 1.
            double ar = p[0], ai = p[1], br = p[4], bi = p[5];
            p[0] = ar + br;
            p[1] = ai + bi;
            p[4] = ar - br;
            p[5] = ai - bi;
            // j = 1: factor -i forward (b x -i = bi - i br), +i inverse.
            ar = p[2];
            ai = p[3];
            const double tr = sign * p[7], ti = -sign * p[6];
            p[2] = ar + tr;
            p[3] = ai + ti;
            p[6] = ar - tr;
            p[7] = ai - ti;
        }
    }
    // The table holds the forward factors; negating their imaginary parts gives the inverse ones.
    const double conj = inverse ? -1.0 : 1.0;
    // Starts at 4 because the passes for h = 1 and 2 are done above; sizes up to 4 are finished by
    // then.
    for (std::size_t h = 4; h < n; h *= 2) {
        const double* w = m_Twiddles.data() + 2 * h;
        for (std::size_t s = 0; s < n; s += 2 * h) {
            double* a = x + 2 * s;
            // b is the second half of the group, h complex values (2h doubles) after a.
            double* b = a + 2 * h;
            for (std::size_t j = 0; j < h; ++j) {
                const double wr = w[2 * j], wi = conj * w[2 * j + 1];
                const double br = b[2 * j], bi = b[2 * j + 1];
                const double tr = br * wr - bi * wi;
                const double ti = br * wi + bi * wr;
                const double ar = a[2 * j], ai = a[2 * j + 1];
                a[2 * j] = ar + tr;
                a[2 * j + 1] = ai + ti;
                b[2 * j] = ar - tr;
                b[2 * j + 1] = ai - ti;
            }
        }
    }
}
