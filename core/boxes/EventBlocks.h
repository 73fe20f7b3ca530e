// The blocks of a box's events aligned at their onsets, which Events > Extract makes into a box of
// its own, so that the average and every export work on events as on sweeps.
#pragma once

#include "core/measure/events/TEvent.h"
#include "core/measure/events/TEventOptions.h"
#include "core/model/TBlock.h"

#include <cstdint>
#include <span>
#include <string>

struct TEventBlocks {
    // One block per event taken, in the order of the events.
    TBlockList Blocks;
    // The events whose window runs past the first or the last sample of their block.
    std::int64_t Skipped = 0;
};

// One block per event of events (TEvent::Block the event's 0-based position in box): the raw
// samples of its block from the onset sample less extract.BeforeMs to the onset sample plus
// extract.AfterMs, each rounded to whole samples of the block's interval, so that the onset lies
// on the same sample of every block of one interval. A block keeps its source's Scale, Offset,
// channel (and so its unit) and display range; its Duration spans its samples, its StartMs and
// time of day move to its first sample, its comment is EventBlockComment and it is not selected.
// An event whose window runs past its block's first or last sample is skipped and counted, as is
// one of a block of fewer than two samples. Throws std::invalid_argument for a window outside 0
// to 10000 ms and std::out_of_range for an event of no block of box.
TEventBlocks ExtractEventBlocks(const TBlockList& box, std::span<const TEvent> events,
                                const TEventExtract& extract);

// "event <number> of <position>": the event's number in its block and the block's 1-based
// position in its box.
std::string EventBlockComment(int number, std::int64_t position);
