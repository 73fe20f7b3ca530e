// Numbers of a bundle at a byte pointer, in the byte order the bundle was written in.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// One sample of type T (a 16- or 32-bit integer, a single or a double) as the machine holds it,
// its bytes reversed first where the bundle's byte order is not the machine's.
template <typename T> T HekaSample(const std::uint8_t* b, bool swap) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    using TBits =
        std::conditional_t<sizeof(T) == 2, std::uint16_t,
                           std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
    TBits bits;
    std::memcpy(&bits, b, sizeof bits);
    if (swap) {
        if constexpr (sizeof(T) == 2)
            bits = static_cast<TBits>((bits >> 8) | (bits << 8));
        else if constexpr (sizeof(T) == 4)
            bits = __builtin_bswap32(bits);
        else
            bits = __builtin_bswap64(bits);
    }
    return std::bit_cast<T>(bits);
}
