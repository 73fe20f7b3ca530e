// ExtractEventBlocks: the window of each event copied out of its block.
#include "core/boxes/EventBlocks.h"

#include <cmath>
#include <stdexcept>

namespace {

// Cuts a window of raw samples around each event's onset out of its source block and makes it a
// block of its own. The window is checked once; then each event's times are turned into samples
// with the interval of its own block. An event that does not fit is counted as skipped, while a
// bad window or block index throws and the caller gets no partial result.
constexpr double kMsPerDay = 86400000.0;

} // namespace

std::string EventBlockComment(int number, std::int64_t position) {
    return "event " + std::to_string(number) + " of " + std::to_string(position);
}

TEventBlocks ExtractEventBlocks(const TBlockList& box, std::span<const TEvent> events,
                                const TEventExtract& extract) {
    if (!IsEventWindow(extract.BeforeMs) || !IsEventWindow(extract.AfterMs))
        throw std::invalid_argument("Extract: the times before and after the onset must be 0 to " +
                                    std::to_string(static_cast<int>(kMaxEventMs)) + " ms");
    TEventBlocks result;
    for (const TEvent& e : events) {
        // Must precede the indexing of box below, which does no check itself.
        if (e.Block >= box.size())
            throw std::out_of_range("Extract: event " + std::to_string(e.Number) +
                                    " is of no block of the box");
        const TBlock& source = *box[e.Block];
        const double dt = source.SampleInterval();
        // Written as a negation so that a NaN interval is skipped too, before it is divided by.
        if (!(dt > 0)) {
            ++result.Skipped;
            continue;
        }
        // At 0.1 ms per sample, 2 ms before and 5 ms after give 20 and 50 samples.
        const std::int64_t before = std::llround(extract.BeforeMs / dt);
        const std::int64_t after = std::llround(extract.AfterMs / dt);
        const std::int64_t first = e.OnsetSample - before;
        const std::int64_t last = e.OnsetSample + after;
        if (first < 0 || last >= source.Count()) {
            ++result.Skipped;
            continue;
        }
        auto block = std::make_unique<TBlock>();
        // Both ends belong to the window: 20 before, the onset and 50 after make 71 samples, whose
        // Duration below is 70 intervals, 7 ms.
        const auto count = static_cast<int>(last - first + 1);
        block->AssignValues(source.Values().subspan(static_cast<std::size_t>(first),
                                                    static_cast<std::size_t>(count)));
        const double startMs = static_cast<double>(first) * dt;
        // Time counts in days, so the shift in milliseconds is divided down first.
        block->Time = source.Time + startMs / kMsPerDay;
        block->StartMs = source.StartMs + startMs;
        block->Duration = static_cast<double>(count - 1) * dt;
        block->Scale = source.Scale;
        block->Offset = source.Offset;
        block->DisplayCounts = source.DisplayCounts;
        block->Display = source.Display;
        block->Channel = source.Channel;
        block->Comment = EventBlockComment(e.Number, static_cast<std::int64_t>(e.Block) + 1);
        result.Blocks.push_back(std::move(block));
    }
    return result;
}
