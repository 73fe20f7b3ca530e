// TPlotAgainst: what Frames -> Plot puts on its x axis: the blocks' start times, their numbers in
// the box, or the values of one frame; and its number in the settings file.
#pragma once

#include <cstdint>
#include <optional>

enum class TPlotAxis : std::uint8_t {
    Time = 0,   // s from the start of the first block plotted
    Number = 1, // the block's position in its box
    Frame = 2,  // the value of Frame in each block, measured as the frames export measures it
};

struct TPlotAgainst {
    TPlotAxis Axis = TPlotAxis::Time;
    int Frame = 2; // for TPlotAxis::Frame: a measurement frame, 2 .. kMaxPlotFrame
    bool operator==(const TPlotAgainst&) const = default;
};

// The measurement frames a setting can name: those the frames editor can make (99 frames).
inline constexpr int kMinPlotFrame = 2;
inline constexpr int kMaxPlotFrame = 98;

// The number kept in the settings file: 0 time, 1 number, k (2 .. 98) frame k.
constexpr int PlotAgainstCode(const TPlotAgainst& against) {
    switch (against.Axis) {
    case TPlotAxis::Number:
        return 1;
    case TPlotAxis::Frame:
        return against.Frame;
    default:
        return 0;
    }
}
// The choice of a number of the settings file; none for a number that names none.
constexpr std::optional<TPlotAgainst> PlotAgainstOfCode(int code) {
    if (code == 0) return TPlotAgainst{};
    if (code == 1) return TPlotAgainst{TPlotAxis::Number, kMinPlotFrame};
    if (code >= kMinPlotFrame && code <= kMaxPlotFrame) return TPlotAgainst{TPlotAxis::Frame, code};
    return std::nullopt;
}
