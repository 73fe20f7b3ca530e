// Sweep arithmetic: the storing of results, the baseline and reference subtractions and the
// operations on a box.
#include "core/boxes/BlockArithmetic.h"

#include "core/boxes/BlockEdits.h"
#include "core/boxes/BoxNames.h"
#include "core/boxes/TBlockAverage.h"
#include "core/export/ExportPreparation.h"
#include "core/measure/WindowStatistics.h"

#include <algorithm>
#include <cmath>

namespace {

// A new block with the fields of source that a result keeps: time of day and start, duration,
// channel.
TBlock ResultOf(const TBlock& source, std::string comment) {
    // Samples, Scale and Offset are not taken over from the source. Both callers hand the result
    // to StoreValues with the newly computed values.
    TBlock result;
    result.Time = source.Time;
    result.StartMs = source.StartMs;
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
    // Worked out once for the whole block. With a Scale of 10 a sample of 2048 becomes 5, plus the
    // Offset.
    const double perCount = block.Scale / 4096.0;
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = samples[i] * perCount + block.Offset;
}

} // namespace

TBlock SubtractBaseline(const TBlock& block, TFrameSpan baseWindow, std::int64_t position) {
    // A window whose Start equals its Finish passes; only a reversed one is refused. Both checks
    // come before Mean is asked for a value, and position serves only the error text.
    if (baseWindow.Finish < baseWindow.Start)
        throw EArithmeticError("The baseline window (frame 0) ends before it starts");
    if (block.Count() == 0)
        throw EArithmeticError("Block " + std::to_string(position) + " holds no samples");
    // The mean in raw counts, turned into a physical value as PhysicalValue turns a sample.
    const double base = Mean(block, baseWindow) / 4096.0 * block.Scale + block.Offset;
    // The base and the values both contain the Offset, so it drops out of the difference: with a
    // Scale of 4, a sample of 2048 and a mean of 1024 give 2 - 1 = 1, whatever the Offset.
    std::vector<double> values;
    PhysicalValues(block, values);
    for (double& v : values) v -= base;
    TBlock result = ResultOf(block, kBaselineComment);
    StoreValues(result, values);
    return result;
}

// Works on physical values, not raw counts, so the two blocks may differ in Scale and Offset.
// Time, duration and channel of the result come from block, not from the reference.
TBlock SubtractReference(const TBlock& block, const TBlock& reference,
                         std::int64_t referencePosition) {
    std::vector<double> values;
    std::vector<double> subtrahend;
    PhysicalValues(block, values);
    PhysicalValues(reference, subtrahend);
    // Only the samples that both blocks have are subtracted: 1000 against 800 gives a result of
    // 800, and the rest of the longer block is dropped.
    const std::size_t n = std::min(values.size(), subtrahend.size());
    values.resize(n);
    for (std::size_t i = 0; i < n; ++i) values[i] -= subtrahend[i];
    TBlock result = ResultOf(block, ReferenceComment(referencePosition));
    StoreValues(result, values);
    return result;
}

// Positions count from 1 and ascend. In a box of three with only the second block selected this
// gives 2; with none selected it gives 1, 2, 3. An empty box gives an empty list.
std::vector<std::int64_t> TakingPart(const TBlockList& box) {
    const bool all = SelectedCount(box) == 0;
    std::vector<std::int64_t> positions;
    for (std::size_t i = 0; i < box.size(); ++i)
        if (all || box[i]->Selected) positions.push_back(static_cast<std::int64_t>(i) + 1);
    return positions;
}

namespace {

// Turns a position counted from 1 into an index. The range is not checked, so the position must
// come from TakingPart on the same, unchanged box.
const TBlock& At(const TBlockList& box, std::int64_t position) {
    return *box[static_cast<std::size_t>(position - 1)];
}

// The positions taking part, after the check that they share the first one's size.
std::vector<std::int64_t> EqualBlocks(const TBlockList& box) {
    // Must come before front() below, which needs at least one position.
    if (box.empty()) throw EArithmeticError(kNoBlocksText);
    const std::vector<std::int64_t> positions = TakingPart(box);
    const TBlock& first = At(box, positions.front());
    for (const std::int64_t k : positions) CheckLikeFirst(first, At(box, k), k);
    return positions;
}

} // namespace

// The blocks are checked before the meter run starts, and then each is added and counted as one
// step. The result holds the average first and, when asked for, the deviation second.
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
    // Called once the list is complete, so that it is handed all the results together.
    ShareDisplayScale(results);
    return results;
}

TBlockList SubtractBaselines(const TBlockList& box, TFrameSpan baseWindow,
                             const TExportMeter& meter) {
    // EqualBlocks is not used here, since each block is set against its own baseline and their
    // sizes need not match; the check for an empty box is therefore made directly.
    if (box.empty()) throw EArithmeticError(kNoBlocksText);
    const std::vector<std::int64_t> positions = TakingPart(box);
    TMeterRun run(meter, "SUBTRACT", static_cast<std::int64_t>(positions.size()));
    TBlockList results;
    results.reserve(positions.size());
    for (const std::int64_t k : positions) {
        // The box itself is not changed. If a block throws, the results made so far are freed with
        // the local list and the caller gets none of them.
        results.push_back(std::make_unique<TBlock>(SubtractBaseline(At(box, k), baseWindow, k)));
        run.Step();
    }
    ShareDisplayScale(results);
    return results;
}

TBlockList SubtractReferenceFrom(const TBlockList& box, const TBlock& reference,
                                 std::int64_t referencePosition, const TExportMeter& meter) {
    const std::vector<std::int64_t> positions = EqualBlocks(box);
    // One check against the first block is enough here, because EqualBlocks has already compared
    // the others with that block.
    CheckReference(At(box, positions.front()), reference);
    TMeterRun run(meter, "SUBTRACT", static_cast<std::int64_t>(positions.size()));
    TBlockList results;
    results.reserve(positions.size());
    for (const std::int64_t k : positions) {
        results.push_back(
            std::make_unique<TBlock>(SubtractReference(At(box, k), reference, referencePosition)));
        run.Step();
    }
    ShareDisplayScale(results);
    return results;
}

// Takes the same flag as AverageBlocks, so the mark fits the list made there.
std::string_view AverageBoxMark(bool withDeviation) {
    return withDeviation ? kDeviationBoxMark : kAverageBoxMark;
}

// One blank separates the two parts: the mark "M" and the box "B" give "M B".
std::string ResultBoxName(std::string_view mark, std::string_view sourceBox) {
    std::string name(mark);
    name += ' ';
    name += sourceBox;
    return name;
}
