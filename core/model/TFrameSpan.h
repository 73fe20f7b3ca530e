// TFrameSpan, the time window of a frame, and TViewType, the four display views.
#pragma once

#include <cstdint>

// A time window in ms from the first sample of a block; both ends are included. Well formed when
// Finish >= Start.
struct TFrameSpan {
    double Start = 0.0;
    double Finish = 0.0;
    bool operator==(const TFrameSpan&) const = default;
};

// The window with these two ends, without any test.
constexpr TFrameSpan MakeFrameSpan(double start, double finish) {
    return {start, finish};
}

enum TViewType : std::uint8_t {
    dvReal = 0, // raw samples
    dvLine = 1, // linearised: the baseline mean removed
    dvNorP = 2, // normalised+: the maximum in the normalisation window at 0.45 of the height
    dvNorN = 3, // normalised-: the minimum in the normalisation window at 0.45 of the height
};
