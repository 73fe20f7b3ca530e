// Test support: small export lists and boxes built in memory.
#pragma once

#include "core/export/TExpoBlock.h"
#include "core/frames/TFrameSet.h"
#include "core/model/TBlock.h"

#include <memory>
#include <string>
#include <vector>

// Days since 30 December 1899 for a time of day on that day.
inline double DayTime(int hours, int minutes, int seconds) {
    return (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
}

inline TExpoBlock MakeExpoBlock(std::vector<std::int16_t> samples, int duration, double scale,
                                double time, std::string comment, std::int64_t numberInBox) {
    TExpoBlock b;
    b.AddValues(std::span<const std::int16_t>(samples.data(), samples.size()));
    b.Duration = duration;
    b.Scale = scale;
    b.Time = time;
    b.Comment = std::move(comment);
    b.NumberInBox = numberInBox;
    return b;
}

inline std::unique_ptr<TBlock> MakeBoxBlock(int samples, int duration, bool selected = false) {
    auto b = std::make_unique<TBlock>();
    for (int i = 0; i < samples; ++i) b->Add(static_cast<std::int16_t>(i));
    b->Duration = static_cast<std::uint16_t>(duration);
    b->Scale = 10;
    b->Selected = selected;
    return b;
}

// Three blocks of 5 samples over 8 ms (rows at 1.6 .. 8 ms; BaseFrame (0, 2) covers samples 0 and
// 1, NormFrame (4, 8) samples 2 .. 4), at positions 3, 4 and 7.
inline TExpoList SmallBlocks() {
    TExpoList list;
    list.push_back(MakeExpoBlock({0, 410, -410, 4096, 100}, 8, 10, DayTime(10, 0, 0), "ctrl", 3));
    list.push_back(
        MakeExpoBlock({-1, 2, 3, 4, 5}, 8, 1000, DayTime(10, 0, 5), "drug A long comment", 4));
    list.push_back(MakeExpoBlock({-1, 0, 1, 2, -2}, 8, 1, DayTime(23, 59, 59), "", 7));
    return list;
}

// Two blocks of 11 samples over 10 ms (sample i at i ms) and Scale 4096, so that values are raw
// differences; at positions 1 and 2, recorded at 10:00:00 and 10:01:30.
inline TExpoList FrameBlocks() {
    TExpoList list;
    list.push_back(MakeExpoBlock({100, 100, 500, 900, 400, -300, -700, 200, 600, 50, 0}, 10, 4096,
                                 DayTime(10, 0, 0), "a", 1));
    list.push_back(MakeExpoBlock({0, 0, -100, -200, -300, -400, -500, -600, -700, -800, -900}, 10,
                                 4096, DayTime(10, 1, 30), "b", 2));
    return list;
}

// Baseline (0, 1); frames 2 Mean (2, 4), 3 MinLatency (2, 8), 4 Maximum (2, 8) disabled,
// 5 Minimum (2, 8), 6 MinInMax (2, 8).
inline TFrameSet FrameFixture() {
    TFrameSet set = DefaultFrameSet();
    set.SetCount(7);
    const TFrame frames[] = {
        {MakeFrameSpan(0, 1), true, 0},  {MakeFrameSpan(2, 8), true, 0},
        {MakeFrameSpan(2, 4), true, 0},  {MakeFrameSpan(2, 8), true, 4},
        {MakeFrameSpan(2, 8), false, 1}, {MakeFrameSpan(2, 8), true, 2},
        {MakeFrameSpan(2, 8), true, 3},
    };
    for (int k = 0; k < 7; ++k) set.Frame(k) = frames[k];
    return set;
}

// Over FrameBlocks: baseline (0, 1); frames 2 Peak (2, 8), 3 Peak latency (2, 8), 4 Rise 10-90
// (0, 8), 5 Decay 50% (2, 8), 6 SD (2, 4), 7 Area (2, 4), 8 MinLatency (2, 8). Block 1 rises to
// 800 above its baseline of 100 at 3 ms and falls back through half of it at 3.8 ms; block 2
// falls to 700 below its baseline of 0 at 8 ms, between 1.7 and 7.3 ms from 10 % to 90 % of it,
// and never comes back.
inline TFrameSet KineticsFixture() {
    TFrameSet set = DefaultFrameSet();
    set.SetFrames({{MakeFrameSpan(0, 1), true, 0},
                   {MakeFrameSpan(2, 8), true, 0},
                   {MakeFrameSpan(2, 8), true, 5},
                   {MakeFrameSpan(2, 8), true, 6},
                   {MakeFrameSpan(0, 8), true, 7},
                   {MakeFrameSpan(2, 8), true, 14},
                   {MakeFrameSpan(2, 4), true, 13},
                   {MakeFrameSpan(2, 4), true, 12},
                   {MakeFrameSpan(2, 8), true, 4}});
    return set;
}
