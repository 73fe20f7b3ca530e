// Real48: the 6-byte real in which the frames file stores its times, read and written.
#pragma once

#include <array>
#include <cstdint>

// Byte 0 is the exponent with bias 129 (0 means the value 0); bytes 1 .. 5 hold a 39-bit fraction,
// least significant byte first, and the top bit of byte 5 is the sign:
// (-1)^s * 2^(e - 129) * (1 + f / 2^39).
using TReal48Bytes = std::array<std::uint8_t, 6>;

// Any 6 bytes read as a finite value: an exponent byte of 0 gives 0 whatever the other bytes hold.
double ReadReal48(const std::uint8_t* bytes);
inline double ReadReal48(const TReal48Bytes& bytes) {
    return ReadReal48(bytes.data());
}

// The bytes of value, the fraction rounded to the nearest 39-bit value, a half going away from
// zero. Values the format cannot hold are written soundly rather than wrapped: NaN and magnitudes
// below the smallest Real48 (2^-128) are written as 0; infinities and magnitudes beyond the largest
// (just under 2^127) as the largest value of the same sign.
TReal48Bytes WriteReal48(double value);
