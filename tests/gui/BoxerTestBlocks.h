// Blocks and colours shared by the tests of the box grid view.
#pragma once

#include "core/model/TBlock.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <memory>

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

inline TBlockList FlatBlocks(int count, std::int16_t value = 0) {
    TBlockList list;
    for (int i = 0; i < count; ++i) list.push_back(MakeBlock([value](int) { return value; }));
    return list;
}

} // namespace
