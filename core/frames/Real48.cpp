// Real48: reading and writing the 6-byte real.
#include "core/frames/Real48.h"

#include <cmath>

namespace {
constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

TReal48Bytes Pack(int exponent, std::uint64_t fraction, bool negative) {
    TReal48Bytes bytes{};
    bytes[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
    if (negative) bytes[5] |= 0x80;
    return bytes;
}
} // namespace

double ReadReal48(const std::uint8_t* bytes) {
    const int exponent = bytes[0];
    if (exponent == 0) return 0.0;
    std::uint64_t fraction = 0;
    for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | bytes[1 + i];
    fraction &= kFractionMask;
    const bool negative = (bytes[5] & 0x80) != 0;
    // 1 + f / 2^39 is exact in a double (40 significant bits), and so is the scaling.
    const double magnitude = std::ldexp(
        1.0 + std::ldexp(static_cast<double>(fraction), -kFractionBits), exponent - kBias);
    return negative ? -magnitude : magnitude;
}

TReal48Bytes WriteReal48(double value) {
    if (std::isnan(value) || value == 0.0) return Pack(0, 0, false);
    const bool negative = std::signbit(value);
    const TReal48Bytes largest = Pack(255, kFractionMask, negative);
    if (std::isinf(value)) return largest;

    int binaryExponent = 0;
    // |value| = m * 2^binaryExponent with m in [0.5, 1): the Real48 exponent is one lower.
    const double m = std::frexp(std::fabs(value), &binaryExponent);
    int exponent = binaryExponent - 1 + kBias;
    // (2m - 1) * 2^39 has at most 13 fractional bits, so it is exact; round() takes halves away
    // from zero.
    double scaled = std::round(std::ldexp(2.0 * m - 1.0, kFractionBits));
    if (scaled >= std::ldexp(1.0, kFractionBits)) {
        scaled = 0.0;
        ++exponent;
    }
    if (exponent > 255) return largest;
    if (exponent < 1) return Pack(0, 0, false);
    return Pack(exponent, static_cast<std::uint64_t>(scaled), negative);
}
