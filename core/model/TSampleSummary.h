// TSampleSummary: what a block keeps of its own samples for drawing them quickly.
#pragma once

#include "core/model/TMinMaxPyramid.h"

#include <cstdint>
#include <memory>

// What a block keeps of its own samples for drawing them quickly: the extremes of runs of
// samples, in raw counts, made at the first need (a paint) and dropped when the samples change.
// A copy of the holder starts empty, so copies of a block never share it, and holders always
// compare equal, so it takes no part in comparing blocks. Not for use on one block from several
// threads at once (painting runs on one thread).
class TSampleSummary {
public:
    TSampleSummary() = default;
    TSampleSummary(const TSampleSummary&) {}
    TSampleSummary& operator=(const TSampleSummary&) {
        m_Pyramid.reset();
        return *this;
    }
    TSampleSummary(TSampleSummary&&) noexcept = default;
    TSampleSummary& operator=(TSampleSummary&&) noexcept = default;
    bool operator==(const TSampleSummary&) const { return true; }

    // The pyramid of the count samples at values, made when missing or made for another count.
    const TMinMaxPyramid<std::int16_t>& For(const std::int16_t* values, int count) {
        if (!m_Pyramid || m_Pyramid->Count() != count)
            m_Pyramid = std::make_unique<TMinMaxPyramid<std::int16_t>>(values, count);
        return *m_Pyramid;
    }
    bool Held() const { return m_Pyramid != nullptr; }
    void Drop() { m_Pyramid.reset(); }

private:
    std::unique_ptr<TMinMaxPyramid<std::int16_t>> m_Pyramid;
};
