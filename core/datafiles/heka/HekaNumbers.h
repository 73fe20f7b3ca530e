// Numbers of a bundle at a byte pointer, in the byte order the bundle was written in.
#pragma once

#include <bit>
#include <cstdint>

inline std::uint16_t HekaU16(const std::uint8_t* b, bool little) {
    return little ? static_cast<std::uint16_t>(b[0] | (b[1] << 8))
                  : static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

inline std::uint32_t HekaU32(const std::uint8_t* b, bool little) {
    const auto u = [b](int i) { return static_cast<std::uint32_t>(b[i]); };
    return little ? u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24)
                  : (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

inline std::uint64_t HekaU64(const std::uint8_t* b, bool little) {
    const std::uint64_t first = HekaU32(b, little), second = HekaU32(b + 4, little);
    return little ? first | (second << 32) : (first << 32) | second;
}

inline std::int16_t HekaI16(const std::uint8_t* b, bool little) {
    return static_cast<std::int16_t>(HekaU16(b, little));
}
inline std::int32_t HekaI32(const std::uint8_t* b, bool little) {
    return static_cast<std::int32_t>(HekaU32(b, little));
}
// An IEEE single, widened exactly.
inline double HekaF32(const std::uint8_t* b, bool little) {
    return std::bit_cast<float>(HekaU32(b, little));
}
inline double HekaF64(const std::uint8_t* b, bool little) {
    return std::bit_cast<double>(HekaU64(b, little));
}
