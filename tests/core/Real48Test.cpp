// The 6-byte real: the documented byte examples, rounding, round trips and unrepresentable values.
#include "core/frames/Real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {
// Takes at most six values, since the index is not checked against the array; values left out stay
// zero.
TReal48Bytes Bytes(std::initializer_list<int> values) {
    TReal48Bytes bytes{};
    int i = 0;
    for (const int v : values) bytes[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(v);
    return bytes;
}
// All 39 fraction bits set at the highest exponent: byte 0xFF is 255, and 255 - 129 = 126.
const double kLargest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
} // namespace

TEST(Real48, ByteExamples) {
    // Byte 0 is the exponent plus 129, and byte 5 holds the sign bit above the top seven fraction
    // bits. 100 is 1.5625 * 2^6: 6 + 129 = 0x87, and 0.5625 * 128 = 72 = 0x48. The leading 1 is
    // not stored, so 1.0 has an empty fraction; exponent byte 0 stands for zero.
    const struct {
        double Value;
        TReal48Bytes Bytes;
    } cases[] = {
        {1.0, Bytes({0x81, 0, 0, 0, 0, 0})},     {100.0, Bytes({0x87, 0, 0, 0, 0, 0x48})},
        {45.0, Bytes({0x86, 0, 0, 0, 0, 0x34})}, {-1.0, Bytes({0x81, 0, 0, 0, 0, 0x80})},
        {0.0, Bytes({0, 0, 0, 0, 0, 0})},        {0.5, Bytes({0x80, 0, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteReal48(c.Value), c.Bytes) << c.Value;
        EXPECT_EQ(ReadReal48(c.Bytes), c.Value) << c.Value;
    }
}

TEST(Real48, FractionRoundsToNearestWithHalvesAwayFromZero) {
    const double unit = std::ldexp(1.0, -39); // one step of the fraction at exponent 0
    // LowByte is byte 1, the lowest byte of the fraction, where a single rounding step shows. In
    // the last case all fraction bits are ones, so rounding up clears them and raises the exponent
    // from 0x81 to 0x82.
    const struct {
        double Value;
        std::uint8_t LowByte;
        std::uint8_t Exponent;
    } cases[] = {
        {1.0 + unit / 2, 1, 0x81},     // exactly half: away from zero
        {1.0 + unit / 4, 0, 0x81},     // below half
        {1.0 + unit * 3 / 4, 1, 0x81}, // above half
        {1.0 + unit * 5 / 2, 3, 0x81}, // 2.5 steps: 3, not the even 2
        {2.0 - unit / 2, 0, 0x82},     // the carry makes 2.0
    };
    for (const auto& c : cases) {
        // Rounding works on the magnitude, so both signs must give the same exponent and fraction
        // bytes and differ only in the sign bit.
        for (const double sign : {1.0, -1.0}) {
            const TReal48Bytes bytes = WriteReal48(sign * c.Value);
            EXPECT_EQ(bytes[0], c.Exponent) << c.Value;
            EXPECT_EQ(bytes[1], c.LowByte) << c.Value;
            EXPECT_EQ((bytes[5] & 0x80) != 0, sign < 0) << c.Value;
        }
    }
}

TEST(Real48, RoundTrips) {
    for (const double v : {1.0, 10.0, 11.0, 20.0, 41.0, 50.0, 0.1, -0.1, 123456.789, -3.25e-20,
                           1e30, std::ldexp(1.0, -128), kLargest, -kLargest}) {
        const double back = ReadReal48(WriteReal48(v));
        // Half a fraction step is 2^-40 times the value's power of two, which never exceeds |v| *
        // 2^-40.
        EXPECT_NEAR(back, v, std::fabs(v) * std::ldexp(1.0, -40)) << v;
        // Writing the value read back must give the same bytes, so repeated saving does not drift.
        EXPECT_EQ(WriteReal48(back), WriteReal48(v)) << v;
    }
    // Values with at most 40 significant bits come back exactly.
    std::mt19937_64 random(7);
    for (int i = 0; i < 1000; ++i) {
        // Shifting 64 random bits by 24 leaves 40, as many as the implicit 1 and the 39 fraction
        // bits hold. The exponents -60 to 39 keep the results within range. The fixed seed repeats
        // the same values in each run.
        const double v =
            std::ldexp(static_cast<double>(random() >> 24), static_cast<int>(random() % 100) - 60);
        if (v == 0.0) continue;
        EXPECT_EQ(ReadReal48(WriteReal48(v)), v);
        EXPECT_EQ(ReadReal48(WriteReal48(-v)), -v);
    }
}

TEST(Real48, UnrepresentableValuesAreWrittenSoundly) {
    const TReal48Bytes zero{};
    const TReal48Bytes largest = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    const TReal48Bytes smallestNegative = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // The format has no code for NaN, so it becomes zero. Underflow and negative zero also give
    // six zero bytes, without a sign bit.
    EXPECT_EQ(WriteReal48(std::numeric_limits<double>::quiet_NaN()), zero);
    EXPECT_EQ(WriteReal48(-0.0), zero);
    EXPECT_EQ(WriteReal48(1e-300), zero);
    EXPECT_EQ(WriteReal48(-std::ldexp(1.0, -129)), zero);
    EXPECT_EQ(WriteReal48(std::numeric_limits<double>::denorm_min()), zero);
    EXPECT_EQ(WriteReal48(std::numeric_limits<double>::infinity()), largest);
    EXPECT_EQ(WriteReal48(-std::numeric_limits<double>::infinity()), smallestNegative);
    EXPECT_EQ(WriteReal48(1e300), largest);
    // 2^127 would need exponent byte 127 + 129 = 256, one more than a byte holds, so it saturates
    // at the largest value.
    EXPECT_EQ(WriteReal48(std::ldexp(1.0, 127)), largest);
    EXPECT_EQ(ReadReal48(largest), kLargest);
    // Just below 2^-128 rounds up to the smallest value instead of vanishing.
    EXPECT_EQ(ReadReal48(WriteReal48(std::ldexp(1.0 - std::ldexp(1.0, -45), -128))),
              std::ldexp(1.0, -128));
}

TEST(Real48, AnySixBytesReadAsAFiniteValue) {
    // Exponent byte 0 means zero whatever the other bytes hold.
    EXPECT_EQ(ReadReal48(Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), 0.0);
    std::mt19937 random(3);
    for (int i = 0; i < 10000; ++i) {
        TReal48Bytes bytes;
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        const double v = ReadReal48(bytes);
        ASSERT_TRUE(std::isfinite(v));
        // With a nonzero exponent byte each pattern is a distinct value that a double holds
        // exactly, so writing restores the bytes. Patterns with exponent 0 all read as zero and
        // cannot be restored.
        if (bytes[0] != 0) {
            EXPECT_EQ(WriteReal48(v), bytes);
        }
    }
}
