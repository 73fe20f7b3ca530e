// Blocks and colours shared by the tests of the box grid view.
#pragma once

#include "core/model/TBlock.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace {

inline const QRgb kWhite = qRgb(255, 255, 255);
inline const QRgb kBlack = qRgb(0, 0, 0);
inline const QRgb kRed = qRgb(255, 0, 0);
inline const QRgb kBlue = qRgb(0, 0, 255);
inline const QRgb kGreen = qRgb(0, 128, 0);
inline const QRgb kLime = qRgb(0, 255, 0);

inline std::unique_ptr<TBlock> MakeBlock(std::function<std::int16_t(int)> sample, int n = 501) {
    auto b = std::make_unique<TBlock>();
    b->Duration = 100;
    b->Scale = 10;
    b->Time = 10.0 / 24;
    // One allocation: growth by steps of 16 would copy a long block over and over.
    b->SetCapacity(n);
    for (int i = 0; i < n; ++i) b->Add(sample(i));
    return b;
}

// A block of a 16-bit recording of one channel in mV: counts of step scale / 4096, a raw 0
// standing for offset.
inline std::unique_ptr<TBlock> RecordedBlock(std::function<std::int16_t(int)> sample, int n,
                                             double scale, double offset = 0,
                                             double duration = 100) {
    static const auto channel = std::make_shared<TChannelInfo>(TChannelInfo{0, "IN 0", "mV", 1e4});
    auto b = MakeBlock(std::move(sample), n);
    b->Duration = duration;
    b->Scale = scale;
    b->Offset = offset;
    b->DisplayCounts = kFullRangeCounts;
    b->Channel = channel;
    return b;
}

// A membrane potential of -71 mV with a spike to +30 mV every 200 samples from sample 100 on,
// recorded at 2000 / 65536 mV per count (a digitizer of +-1000 mV): 1001 samples over 100 ms.
inline std::unique_ptr<TBlock> RestingWithSpikes() {
    constexpr double kStep = 2000.0 / 65536;
    return RecordedBlock(
        [](int i) {
            const double mV = i >= 100 && i % 200 == 150 ? 30.0 : -71.0;
            return static_cast<std::int16_t>(mV / kStep);
        },
        1001, kStep * 4096);
}

inline TBlockList FlatBlocks(int count, std::int16_t value = 0) {
    TBlockList list;
    for (int i = 0; i < count; ++i) list.push_back(MakeBlock([value](int) { return value; }));
    return list;
}

} // namespace
