// The events of a box's blocks by one of the three methods, each with its measures, and the
// summary of every block: what the events table, the marks and the batch tool show.
#pragma once

#include "core/measure/events/TEvent.h"
#include "core/measure/events/TEventOptions.h"
#include "core/model/TBlock.h"

#include <span>
#include <stdexcept>
#include <vector>

// Options that cannot be used; the message says which (EventOptionsFault).
class EEventOptionsError : public std::invalid_argument {
public:
    explicit EEventOptionsError(const std::string& message) : std::invalid_argument(message) {}
};

struct TEventSearch {
    // In the order of the blocks, then of their onsets; TEvent::Block indexes the blocks given.
    std::vector<TEvent> Events;
    // One per block given.
    std::vector<TEventBlockSummary> Blocks;
};

// Searches blocks (a box's, in order, or the selected ones among them) with options. The blocks
// that make one gap-free trace (TEventTrace: the segments of a continuous recording, read one
// after another) are searched as one, so that an event across a segment's end is found once, in
// the block of its onset, and its measures run on into the next segment; every other block is
// searched alone. Intervals run from event to event within one such trace. Throws
// EEventOptionsError for options that cannot be used, and for a template that spans fewer than 3
// samples of a trace's sample interval.
TEventSearch DetectEvents(std::span<const TBlock* const> blocks, const TEventOptions& options);
TEventSearch DetectEvents(const TBlockList& blocks, const TEventOptions& options);
