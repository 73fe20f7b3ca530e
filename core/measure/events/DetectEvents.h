// The events of a box's blocks by one of the three methods, each with its measures, and the
// summary of every block: what the events table, the marks and the batch tool show.
#pragma once

#include "core/measure/events/TEvent.h"
#include "core/measure/events/TEventOptions.h"
#include "core/model/TBlock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// Options that cannot be used; the message says which (EventOptionsFault).
class EEventOptionsError : public std::invalid_argument {
public:
    explicit EEventOptionsError(const std::string& message) : std::invalid_argument(message) {}
};

// Where an event lies, as the search found it or the user put it: what measuring it again needs.
struct TEventPlace {
    // The block of its onset, as an index of the blocks given.
    std::size_t Block = 0;
    // Its onset sample from the block's first sample: for a spike the first sample at or above its
    // level (which may lie in the next block of a gap-free recording), else the onset itself.
    std::int64_t Sample = 0;
    // Its onset in samples from the block's first sample: a spike's crossing, interpolated between
    // Sample - 1 and Sample; Sample for the other methods.
    double Position = 0;
    // +1 up, -1 down.
    int Sign = 1;
    // Template and deconvolution: the detection's value at the onset (TEvent::Criterion); NaN for
    // an event put by hand.
    double Value = TEvent::kNaN;
    // Threshold: the level the spike crosses (for a spike put by hand, the value where it starts).
    double Level = TEvent::kNaN;
    // Put by the user rather than found: its criterion is empty.
    bool ByHand = false;
};

struct TEventSearch {
    // In the order of the blocks, then of their onsets; TEvent::Block indexes the blocks given.
    std::vector<TEvent> Events;
    // One per block given.
    std::vector<TEventBlockSummary> Blocks;
    // Where each event of Events lies, in the same order.
    std::vector<TEventPlace> Places;
};

// How far a search has come: the samples searched and the samples of all the blocks' traces.
using TEventProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Searches blocks (a box's, in order, or the selected ones among them) with options. The blocks
// that make one gap-free trace (TEventTrace: the segments of a continuous recording, read one
// after another) are searched as one, so that an event across a segment's end is found once, in
// the block of its onset, and its measures run on into the next segment; every other block is
// searched alone. Intervals run from event to event within one such trace. Throws
// EEventOptionsError for options that cannot be used, and for a template that spans fewer than 3
// samples of a trace's sample interval.
// progress, when given, hears of each stretch searched, from (0, total) to (total, total).
TEventSearch DetectEvents(std::span<const TBlock* const> blocks, const TEventOptions& options,
                          const TEventProgress& progress = {});
TEventSearch DetectEvents(const TBlockList& blocks, const TEventOptions& options,
                          const TEventProgress& progress = {});

// The events at places (in any order; Block an index of blocks) measured as DetectEvents measures
// what it finds with options, with their numbers, intervals and the blocks' summaries from these
// events alone: a place of a block that makes no trace (fewer than two samples), a spike's place
// off its trace's samples 1 .. Count - 1, or a place on the onset sample of another is left out.
// The events of DetectEvents's places come out as it gave them; so an event removed, put by hand
// or in blocks that moved is measured as a search would measure it there. An event put by hand
// has an empty criterion. Throws EEventOptionsError for options that cannot be used.
TEventSearch MeasureEvents(std::span<const TBlock* const> blocks, const TEventOptions& options,
                           std::vector<TEventPlace> places);

// The place of an event the user puts at sample (0-based) of block (an index of blocks), for
// MeasureEvents: a spike starting at that sample with the level of its value there, or an event
// of the options' polarity (with Auto, of the direction in which the trace departs furthest from
// the baseline window before it within one template length). None when the sample is not in the
// block, the block makes no trace, or a spike would start on its trace's first sample.
std::optional<TEventPlace> PlaceEventAt(std::span<const TBlock* const> blocks,
                                        const TEventOptions& options, std::size_t block,
                                        std::int64_t sample);
