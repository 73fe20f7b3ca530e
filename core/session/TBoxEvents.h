// TBoxEvents: the events of each box of the session: found by a search, put or removed by hand,
// following their blocks through the edits of the box and gone with it.
#pragma once

#include "core/measure/events/DetectEvents.h"
#include "core/session/TBoxSet.h"
#include "core/session/TSessionEvent.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The events of one box, in the order of their blocks, then of their onsets.
struct TBoxEventTable {
    // The options of the search; the events put by hand are measured with them too.
    TEventOptions Options;
    // TEvent::Block is the 0-based position of the event's block in the box now.
    std::vector<TEvent> Events;
    // Where each event lies (TEventPlace::Block as TEvent::Block), for measuring it again.
    std::vector<TEventPlace> Places;
    // The block of each event: compared with the box's blocks, never followed.
    std::vector<const TBlock*> Blocks;
};

// Each box has a table once its events have been searched or one was put by hand, until Clear.
// The table follows its box's blocks: when they change (cut, deleted, moved, dropped, pasted),
// the events of blocks that left the box are forgotten and the others are measured again where
// their blocks now stand (their positions, numbers and intervals follow); the table goes with its
// box. The block pointers are only compared with the blocks the box holds at the change, which
// the session reports at once, so a freed block's address is never taken for its block.
//
// The changes of the boxes reach it through the session's observers (it subscribes before any
// window); a Blocks change carries the new events without news of its own. Its own commands
// (Detect, Add, Remove, Clear) tell TSessionChange::Events for their box. An event put or removed
// by hand is work in no file: the box then holds work (TBoxSet::HasWork), as after an edit of its
// blocks; a search or Clear is not.
class TBoxEvents {
public:
    TBoxEvents(TBoxSet& boxes, TSessionObservers& observers);
    TBoxEvents(const TBoxEvents&) = delete;
    TBoxEvents& operator=(const TBoxEvents&) = delete;

    // Box index's events; null when it has none (never searched, or cleared) or no such box.
    const TBoxEventTable* Table(int box) const;
    // Whether box index has a table holding at least one event.
    bool HasEvents(int box) const;
    // The range [first, last) of box index's events whose onset lies in its block at position.
    std::pair<std::size_t, std::size_t> EventsOfBlock(int box, std::size_t position) const;

    // Searches every block of box index with options (DetectEvents) and makes the result its
    // table; returns the number of events. Throws EEventOptionsError for options that cannot be
    // used (the table is then as it was) and std::out_of_range for no such box.
    std::size_t Detect(int box, const TEventOptions& options, const TEventProgress& progress = {});
    // Puts an event at sample of the block at position of box index, measured as the search
    // measures (PlaceEventAt) with the options of its table, or with options when it has none
    // (a table is then made). Returns the new event's index in the table; none when nothing
    // could be put there (no such block or sample, or an event already starts there).
    std::optional<std::size_t> Add(int box, std::size_t position, std::int64_t sample,
                                   const TEventOptions& options);
    // Removes the events at indices of box index's table (indices out of range are ignored);
    // the others are measured again. Returns whether one was removed.
    bool Remove(int box, const std::vector<std::size_t>& indices);
    // Forgets box index's events. Returns whether it had a table.
    bool Clear(int box);

private:
    void Changed(const TSessionEvent& event);
    // The table of box index measured again from its places on the box's blocks as they are.
    void Remeasure(int box);
    void Notify(int box) const;

    TBoxSet& m_Boxes;
    TSessionObservers& m_Observers;
    // One per box of the set, in its order.
    std::vector<std::optional<TBoxEventTable>> m_Tables;
    TSessionObservers::TSubscription m_Subscription;
};
