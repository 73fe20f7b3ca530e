// Sweep arithmetic: the storing of results, the baseline and reference subtractions and the
// operations on a box.
#include "core/boxes/BlockArithmetic.h"

#include "core/boxes/BlockEdits.h"
#include "core/boxes/BoxNames.h"
#include "core/boxes/TBlockAverage.h"
#include "core/export/ExportPreparation.h"

#include <algorithm>
#include <cmath>

namespace {

// A new block with the fields of source that a result keeps: time of day, duration, channel.
TBlock ResultOf(const TBlock& source, std::string comment) {
    TBlock result;
    result.Time = source.Time;
    result.Duration = source.Duration;
    result.Channel = source.Channel;
    result.Comment = std::move(comment);
    return result;
}

// The physical values of block's samples: the same arithmetic as PhysicalValue, over the bare
// samples.
void PhysicalValues(const TBlock& block, std::vector<double>& values) {
    const int n = block.Count();
    values.resize(static_cast<std::size_t>(n));
    const std::int16_t* samples = block.Items();
    const double perCount = block.Scale / 4096.0;
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = samples[i] * perCount + block.Offset;
}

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

TBlock SubtractBaseline(const TBlock& block, TFrameSpan baseWindow, std::int64_t position) {
    if (baseWindow.Finish < baseWindow.Start)
        throw EArithmeticError("The baseline window (frame 0) ends before it starts");
    if (block.Count() == 0)
        throw EArithmeticError("Block " + std::to_string(position) + " holds no samples");
    // The mean in raw counts, turned into a physical value as PhysicalValue turns a sample.
    const double base = block.Mean(baseWindow) / 4096.0 * block.Scale + block.Offset;
    std::vector<double> values;
    PhysicalValues(block, values);
    for (double& v : values) v -= base;
    TBlock result = ResultOf(block, kBaselineComment);
    StoreValues(result, values);
    return result;
}

TBlock SubtractReference(const TBlock& block, const TBlock& reference,
                         std::int64_t referencePosition) {
    std::vector<double> values;
    std::vector<double> subtrahend;
    PhysicalValues(block, values);
    PhysicalValues(reference, subtrahend);
    const std::size_t n = std::min(values.size(), subtrahend.size());
    values.resize(n);
    for (std::size_t i = 0; i < n; ++i) values[i] -= subtrahend[i];
    TBlock result = ResultOf(block, ReferenceComment(referencePosition));
    StoreValues(result, values);
    return result;
}

std::vector<std::int64_t> TakingPart(const TBlockList& box) {
    const bool all = SelectedCount(box) == 0;
    std::vector<std::int64_t> positions;
    for (std::size_t i = 0; i < box.size(); ++i)
        if (all || box[i]->Selected) positions.push_back(static_cast<std::int64_t>(i) + 1);
    return positions;
}

namespace {

const TBlock& At(const TBlockList& box, std::int64_t position) {
    return *box[static_cast<std::size_t>(position - 1)];
}

// The positions taking part, after the check that they share the first one's size.
std::vector<std::int64_t> EqualBlocks(const TBlockList& box) {
    if (box.empty()) throw EArithmeticError(kNoBlocksText);
    const std::vector<std::int64_t> positions = TakingPart(box);
    const TBlock& first = At(box, positions.front());
    for (const std::int64_t k : positions) CheckLikeFirst(first, At(box, k), k);
    return positions;
}

} // namespace

TBlockList AverageBlocks(const TBlockList& box, bool withDeviation, const TExportMeter& meter) {
    const std::vector<std::int64_t> positions = EqualBlocks(box);
    TMeterRun run(meter, "AVERAGE", static_cast<std::int64_t>(positions.size()));
    TBlockAverage average(withDeviation);
    for (const std::int64_t k : positions) {
        average.Add(At(box, k), k);
        run.Step();
    }
    TBlockList results;
    results.push_back(std::make_unique<TBlock>(average.Average()));
    if (withDeviation) results.push_back(std::make_unique<TBlock>(average.Deviation()));
    return results;
}

TBlockList SubtractBaselines(const TBlockList& box, TFrameSpan baseWindow,
                             const TExportMeter& meter) {
    if (box.empty()) throw EArithmeticError(kNoBlocksText);
    const std::vector<std::int64_t> positions = TakingPart(box);
    TMeterRun run(meter, "SUBTRACT", static_cast<std::int64_t>(positions.size()));
    TBlockList results;
    results.reserve(positions.size());
    for (const std::int64_t k : positions) {
        results.push_back(std::make_unique<TBlock>(SubtractBaseline(At(box, k), baseWindow, k)));
        run.Step();
    }
    return results;
}

TBlockList SubtractReferenceFrom(const TBlockList& box, const TBlock& reference,
                                 std::int64_t referencePosition, const TExportMeter& meter) {
    const std::vector<std::int64_t> positions = EqualBlocks(box);
    CheckReference(At(box, positions.front()), reference);
    TMeterRun run(meter, "SUBTRACT", static_cast<std::int64_t>(positions.size()));
    TBlockList results;
    results.reserve(positions.size());
    for (const std::int64_t k : positions) {
        results.push_back(
            std::make_unique<TBlock>(SubtractReference(At(box, k), reference, referencePosition)));
        run.Step();
    }
    return results;
}

std::string ResultBoxName(std::string_view mark, std::string_view sourceBox) {
    std::string name(mark);
    name += ' ';
    name += sourceBox;
    return ShownBoxName(name);
}
