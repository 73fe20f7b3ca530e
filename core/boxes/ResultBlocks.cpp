// The result blocks of the sweep arithmetic: storing, size rule, comments.
#include "core/boxes/ResultBlocks.h"

#include "core/boxes/TBoxView.h"
#include "core/export/ExportPreparation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// nearest(x), halves to the even neighbour, limited to the counts of a result. Adding and taking
// away 1.5 x 2^52 leaves x rounded to a whole number as the default rounding goes (to the nearest,
// halves to even) for any |x| below 2^51; nearbyint does the same but saves and restores the
// rounding state at every call, which made it the larger part of storing a result.
std::int16_t NearestCount(double x) {
    constexpr double kLimit = kResultFullScale;
    constexpr double kRounder = 6755399441055744.0; // 1.5 x 2^52
    const double whole = (std::clamp(x, -kLimit, kLimit) + kRounder) - kRounder;
    return static_cast<std::int16_t>(whole);
}

bool SameSize(const TBlock& a, const TBlock& b) {
    return a.Duration == b.Duration && a.Count() == b.Count() && UnitOf(a) == UnitOf(b);
}

} // namespace

void StoreValues(TBlock& block, std::span<const double> values) {
    double low = values.empty() ? 0.0 : values.front();
    double high = low;
    for (const double v : values) {
        if (!std::isfinite(v)) throw EArithmeticError("The result is not a finite number");
        low = v < low ? v : low;
        high = v > high ? v : high;
    }

    // Offset 0, so that physical 0 stays at count 0 (the middle line of the real view, as for every
    // recorded block), and a step that maps the largest magnitude to the largest count.
    const double largest = std::max(std::fabs(low), std::fabs(high));
    const double scale = largest / kResultFullScale * 4096.0;
    const std::size_t n = values.size();
    std::vector<std::int16_t> counts(n, 0);
    block.Offset = 0.0;
    block.DisplayCounts = kFullRangeCounts;
    if (low == high) {
        // A constant is kept exactly, as the offset of counts of 0.
        block.Scale = 1.0;
        block.Offset = low;
    } else if (scale > 0 && std::isfinite(scale)) {
        block.Scale = scale;
        // The inverse of PhysicalValue: count = (value - Offset) / Scale x 4096.
        for (std::size_t i = 0; i < n; ++i) counts[i] = NearestCount(values[i] / scale * 4096.0);
    } else {
        // Values too small for a scale.
        block.Scale = 1.0;
    }
    block.Clear();
    block.AddValues(counts);
}

void ShareDisplayScale(TBlockList& results) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const auto& block : results) {
        if (!block) continue;
        const int n = block->Count();
        if (n == 0) continue;
        const TSampleExtremes e = TMinMaxPyramid<std::int16_t>::Scan(block->Items(), 0, n);
        for (const std::int16_t count : {e.Min, e.Max}) {
            const double v = count / 4096.0 * block->Scale + block->Offset;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    TDisplayScale scale{0.0, 1.0};
    if (low <= high) {
        const double magnitude = std::max(std::fabs(low), std::fabs(high));
        scale.Center = (low + high) / 2;
        scale.Span = high > low ? (high - low) / kFitShare : (magnitude > 0 ? 2 * magnitude : 1.0);
        if (!scale.Physical()) scale = {0.0, 1.0};
    }
    for (auto& block : results)
        if (block) block->Display = scale;
}

std::string_view UnitOf(const TBlock& block) {
    return block.Channel ? std::string_view(block.Channel->Unit) : std::string_view();
}

void CheckLikeFirst(const TBlock& first, const TBlock& block, std::int64_t position) {
    if (!SameSize(first, block)) throw EArithmeticError(DifferentSizeText(position));
}

void CheckReference(const TBlock& first, const TBlock& reference) {
    if (!SameSize(first, reference)) throw EArithmeticError(kReferenceSizeText);
}

std::string AverageComment(std::int64_t count) {
    return "avg of " + std::to_string(count);
}

std::string DeviationComment(std::int64_t count) {
    return "sd of " + std::to_string(count);
}

std::string ReferenceComment(std::int64_t referencePosition) {
    return "- ref " + std::to_string(referencePosition);
}
