// TMeasureOptions: how the peak measurements find the direction of a response, average the peak
// and fit the slopes and the decays, with the limits the Options dialog and the batch tool accept.
#pragma once

#include "core/measure/fit/DecayFit.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The direction in which a response leaves the baseline.
enum class TPolarity : std::uint8_t {
    Auto = 0, // up when the window's largest sample lies at least as far above the baseline as its
              // smallest lies below it, down otherwise
    Up = 1,
    Down = 2,
};

// Where the decay fit of a frame starts: the Options' "Fit from". It ends at the frame's end.
enum class TFitFrom : std::uint8_t {
    Peak = 0,       // the frame's peak, as the Peak kind finds it
    FrameStart = 1, // the frame's first sample
};

struct TMeasureOptions {
    TPolarity Polarity = TPolarity::Auto;
    // The peak is the largest mean of this many neighbouring samples (odd; 1: the largest sample).
    int PeakPoints = 1;
    // The slopes are least-squares fits over this many consecutive samples (2: the difference of
    // two samples over the sample interval).
    int SlopePoints = 2;
    // The decay fits of the Tau kinds: C free or fixed to the baseline mean, and where the window
    // starts.
    TFitOffset FitOffset = TFitOffset::Free;
    TFitFrom FitFrom = TFitFrom::Peak;
    bool operator==(const TMeasureOptions&) const = default;
};

inline constexpr int kMinPeakPoints = 1;
inline constexpr int kMaxPeakPoints = 99;
inline constexpr int kMinSlopePoints = 2;
inline constexpr int kMaxSlopePoints = 99;

// An odd number of 1 .. 99.
constexpr bool IsPeakPoints(int points) {
    return points >= kMinPeakPoints && points <= kMaxPeakPoints && points % 2 == 1;
}
// 2 .. 99.
constexpr bool IsSlopePoints(int points) {
    return points >= kMinSlopePoints && points <= kMaxSlopePoints;
}

// "auto", "up", "down": the names the batch tool takes.
constexpr std::string_view PolarityName(TPolarity polarity) {
    switch (polarity) {
    case TPolarity::Up:
        return "up";
    case TPolarity::Down:
        return "down";
    default:
        return "auto";
    }
}
constexpr std::optional<TPolarity> PolarityOfName(std::string_view name) {
    for (const TPolarity p : {TPolarity::Auto, TPolarity::Up, TPolarity::Down})
        if (PolarityName(p) == name) return p;
    return std::nullopt;
}

// "mono" or "bi": the model as the fits table writes it and the batch tool takes it.
constexpr std::string_view DecayModelName(TDecayModel model) {
    return model == TDecayModel::Bi ? "bi" : "mono";
}
