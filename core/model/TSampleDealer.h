// TSampleDealer: hands the blocks a reader makes their samples in large shared slabs.
#pragma once

#include "core/model/TData.h"

#include <cstddef>
#include <cstdint>

class TSampleSlab;

// Instead of one allocation per block, the samples of many blocks lie side by side in slabs of up
// to kSlabSamples samples, whose pages are taken from the system at once (far cheaper than a page
// fault per page as the samples are written). Each block holds its own part of a slab alone and a
// reference to it; a slab goes with the last block that holds part of it, its pages kept (up to
// 64 MB in all) for the slabs of the next files. The samples dealt are not cleared: the caller
// fills them all. Copies of a block (Assign) get storage of their own. One dealer serves one
// thread.
class TSampleDealer {
public:
    static constexpr std::size_t kSlabSamples = std::size_t{16} << 20; // 32 MB

    // expectedSamples: how many samples the reader is about to make in all (slabs are cut to
    // what remains of it, so the last one is not larger than needed).
    explicit TSampleDealer(std::int64_t expectedSamples);
    ~TSampleDealer();
    TSampleDealer(const TSampleDealer&) = delete;
    TSampleDealer& operator=(const TSampleDealer&) = delete;

    // Gives list n samples of its own in a slab (count and capacity n) and returns them for the
    // caller to fill.
    std::int16_t* Deal(TData& list, int n);

private:
    TSampleSlab* m_Slab = nullptr; // the slab being filled; the dealer holds a reference
    std::int64_t m_Expected;       // samples still to come
};
