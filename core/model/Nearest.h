// nearest(): real to integer, halves to the even neighbour, as every pixel and index conversion
// does.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The nearest integer as a real; exactly halfway goes to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline double NearestReal(double x) {
    return std::nearbyint(x);
}

// The nearest integer, saturated to the range of a 64-bit integer; NaN gives 0.
inline std::int64_t Nearest(double x) {
    if (std::isnan(x)) return 0;
    const double r = std::nearbyint(x);
    if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}
