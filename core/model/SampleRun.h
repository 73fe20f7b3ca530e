// The mean and the first extreme of a run of raw samples, by index: what the view transform and
// the window statistics both take from a block's samples.
#pragma once

#include "core/base/Errors.h"
#include "core/model/TData.h"

#include <algorithm>
#include <cstdint>

// The mean of the samples first .. last (both included) in raw counts. Both ends are checked
// (EDataListError) when first <= last; last < first sums nothing and divides by last - first + 1,
// which throws EDivisionByZero when that is 0.
inline double RunMean(const TData& samples, int first, int last) {
    std::int64_t sum = 0; // wide enough for a sweep of millions of samples
    if (first <= last) {
        // Both ends checked once, so that the loop runs over the bare samples.
        samples.Get(first);
        samples.Get(last);
        const std::int16_t* items = samples.Items();
        for (int i = first; i <= last; ++i) sum += items[i];
    }
    return Divide(static_cast<double>(sum), last - first + 1);
}

// The index of the first sample of first .. last that holds pick's choice of all of them (the
// largest or the smallest), so that the earliest of equal extremes wins. last <= first gives
// first. first is checked always, last when it lies beyond first (EDataListError).
template <typename Pick> int RunFirstExtreme(const TData& samples, int first, int last, Pick pick) {
    samples.Get(first);
    if (last <= first) return first;
    samples.Get(last);
    const std::int16_t* items = samples.Items();
    std::int16_t value = items[first];
    for (int i = first + 1; i <= last; ++i) value = pick(value, items[i]);
    return static_cast<int>(std::find(items + first, items + last + 1, value) - items);
}

inline int RunFirstMax(const TData& samples, int first, int last) {
    return RunFirstExtreme(samples, first, last,
                           [](std::int16_t x, std::int16_t y) { return std::max(x, y); });
}

inline int RunFirstMin(const TData& samples, int first, int last) {
    return RunFirstExtreme(samples, first, last,
                           [](std::int16_t x, std::int16_t y) { return std::min(x, y); });
}
