// TRgb: a colour as red, green and blue components, for the colour tables of the core.
#pragma once

#include <cstdint>

struct TRgb {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;

    bool operator==(const TRgb&) const = default;
};
