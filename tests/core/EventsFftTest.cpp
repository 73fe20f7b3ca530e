// The events' FFT against the sums it stands for, its inverse, and the sizes it refuses.
#include "core/measure/events/TFft.h"

#include "support/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <stdexcept>
#include <vector>

TEST(EventsFft, EqualsTheDirectSumsAndInvertsThem) {
    TSeededNoise noise(3);
    for (const std::size_t n : {1u, 2u, 4u, 8u, 16u, 128u, 1024u}) {
        std::vector<std::complex<double>> x(n);
        for (auto& v : x) v = {noise.Gaussian(), noise.Gaussian()};
        // The transforms work in place, so x stays untouched as the input of the direct sums and
        // the reference for the inverse.
        std::vector<std::complex<double>> y = x;
        const TFft fft(n);
        fft.Forward(y.data());
        // No bin can exceed the sum of the magnitudes, so the tolerances grow with it and with the
        // size.
        double scale = 0;
        for (const auto& v : x) scale += std::abs(v);
        for (std::size_t k = 0; k < n; ++k) {
            std::complex<double> sum;
            for (std::size_t j = 0; j < n; ++j) {
                // Whole turns drop out of j * k, which keeps the angle small and its cosine exact:
                // for n = 8, j = 3, k = 5, 15 becomes 7.
                const double angle =
                    -2 * std::numbers::pi * static_cast<double>(j * k % n) / static_cast<double>(n);
                sum += x[j] * std::complex<double>(std::cos(angle), std::sin(angle));
            }
            EXPECT_NEAR(std::abs(y[k] - sum), 0.0, 1e-13 * scale) << "size " << n << " bin " << k;
        }
        // Compared with x undivided, so the inverse itself must include the factor 1/n.
        fft.Inverse(y.data());
        for (std::size_t j = 0; j < n; ++j)
            EXPECT_NEAR(std::abs(y[j] - x[j]), 0.0, 1e-14 * scale) << "size " << n;
    }
}

TEST(EventsFft, TakesPowersOfTwoAlone) {
    EXPECT_THROW(TFft(0), std::invalid_argument);
    EXPECT_THROW(TFft(12), std::invalid_argument);
    // Zero gives 1, the smallest size the constructor takes; a power of two is returned unchanged.
    EXPECT_EQ(TFft::PowerOfTwoAtLeast(0), 1u);
    EXPECT_EQ(TFft::PowerOfTwoAtLeast(4097), 8192u);
    EXPECT_EQ(TFft::PowerOfTwoAtLeast(4096), 4096u);
}
