// TBoxEvents: the boxes' event tables, measured again whenever their blocks or events change.
#include "core/session/TBoxEvents.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The pointers keep the list's order, so an index into the result is a block's position in the
// box, as TEvent::Block uses it. They own nothing.
std::vector<const TBlock*> BlocksOf(const TBlockList& list) {
    std::vector<const TBlock*> blocks;
    blocks.reserve(list.size());
    for (const auto& b : list) blocks.push_back(b.get());
    return blocks;
}

// The table of search, the events of blocks.
void Take(TBoxEventTable& table, const std::vector<const TBlock*>& blocks, TEventSearch search) {
    // The table's Options are left alone; callers set them beforehand.
    table.Events = std::move(search.Events);
    table.Places = std::move(search.Places);
    // The table may be a copy of an older one, with that one's blocks still in it.
    table.Blocks.clear();
    table.Blocks.reserve(table.Events.size());
    // blocks must be the very vector the search was made on, since each event's Block indexes it.
    for (const TEvent& e : table.Events) table.Blocks.push_back(blocks[e.Block]);
}

} // namespace

TBoxEvents::TBoxEvents(TBoxSet& boxes, TSessionObservers& observers)
    : m_Boxes(boxes), m_Observers(observers), m_Tables(static_cast<std::size_t>(boxes.Count())) {
    // Subscribing comes after m_Tables has its entry for each existing box, so the first news
    // already finds the tables in step with the set.
    m_Subscription = observers.Subscribe([this](const TSessionEvent& e) { Changed(e); });
}

// The pointer leads into m_Tables: it must not be kept across a command or a change of the boxes,
// which may replace or move the table.
const TBoxEventTable* TBoxEvents::Table(int box) const {
    if (box < 0 || box >= static_cast<int>(m_Tables.size())) return nullptr;
    const auto& table = m_Tables[static_cast<std::size_t>(box)];
    return table ? &*table : nullptr;
}

bool TBoxEvents::HasEvents(int box) const {
    const TBoxEventTable* table = Table(box);
    return table && !table->Events.empty();
}

// Two binary searches, which rely on the events being ordered by block. With events in blocks 0,
// 0, 2, 2, 2, position 2 gives {2, 5} and position 1 the empty range {2, 2}.
std::pair<std::size_t, std::size_t> TBoxEvents::EventsOfBlock(int box, std::size_t position) const {
    const TBoxEventTable* table = Table(box);
    if (!table) return {0, 0};
    const auto& events = table->Events;
    const auto first = std::lower_bound(events.begin(), events.end(), position,
                                        [](const TEvent& e, std::size_t p) { return e.Block < p; });
    const auto last = std::upper_bound(first, events.end(), position,
                                       [](std::size_t p, const TEvent& e) { return p < e.Block; });
    return {static_cast<std::size_t>(first - events.begin()),
            static_cast<std::size_t>(last - events.begin())};
}

void TBoxEvents::Notify(int box) const {
    m_Observers.Notify(TSessionChange::Events, box);
}

std::size_t TBoxEvents::Detect(int box, const TEventOptions& options,
                               const TEventProgress& progress) {
    // List throws for a box that does not exist, before m_Tables is indexed with it below.
    const std::vector<const TBlock*> blocks = BlocksOf(m_Boxes.List(box));
    TBoxEventTable table;
    table.Options = options;
    // The search fills a local table, so an exception from it leaves the box's old table in place.
    Take(table, blocks, DetectEvents(blocks, options, progress));
    const std::size_t count = table.Events.size();
    m_Tables[static_cast<std::size_t>(box)] = std::move(table);
    Notify(box);
    return count;
}

std::optional<std::size_t> TBoxEvents::Add(int box, std::size_t position, std::int64_t sample,
                                           const TEventOptions& options) {
    const TBlockList& list = m_Boxes.List(box);
    if (position >= list.size()) return std::nullopt;
    const TBoxEventTable* old = Table(box);
    // An existing table's own options win over the argument, so that all its events are measured
    // alike. The work is done on a copy, and each early return leaves the box as it was.
    TBoxEventTable table = old ? *old : TBoxEventTable{options, {}, {}, {}};
    const std::vector<const TBlock*> blocks = BlocksOf(list);
    const std::optional<TEventPlace> place = PlaceEventAt(blocks, table.Options, position, sample);
    if (!place) return std::nullopt;
    std::vector<TEventPlace> places = table.Places;
    places.push_back(*place);
    // All places are measured again, not just the new one, because an added event also affects its
    // neighbours' numbers and intervals.
    TEventSearch search = MeasureEvents(blocks, table.Options, std::move(places));
    // An event that starts where one is already is not put.
    if (search.Events.size() == table.Events.size()) return std::nullopt;
    // The new place was appended last, but the result is in block and onset order, so its index
    // has to be looked up. This must precede Take, which moves the places away.
    std::size_t index = 0;
    for (std::size_t k = 0; k < search.Places.size(); ++k) {
        const TEventPlace& p = search.Places[k];
        if (p.ByHand && p.Block == position && p.Sample == sample) index = k;
    }
    Take(table, blocks, std::move(search));
    m_Tables[static_cast<std::size_t>(box)] = std::move(table);
    // The box is marked before the news goes out, so an observer that asks HasWork gets the new
    // answer.
    m_Boxes.MarkChanged(box);
    Notify(box);
    return index;
}

bool TBoxEvents::Remove(int box, const std::vector<std::size_t>& indices) {
    const TBoxEventTable* old = Table(box);
    if (!old) return false;
    // One flag per event makes the order of indices and repeats in them irrelevant: {3, 1, 3}
    // removes two events.
    std::vector<bool> gone(old->Places.size());
    bool any = false;
    for (const std::size_t i : indices)
        if (i < gone.size()) any = gone[i] = true;
    // Nothing to remove means no work mark and no news.
    if (!any) return false;
    TBoxEventTable table = *old;
    std::vector<TEventPlace> places;
    for (std::size_t k = 0; k < table.Places.size(); ++k)
        if (!gone[k]) places.push_back(table.Places[k]);
    const std::vector<const TBlock*> blocks = BlocksOf(m_Boxes.List(box));
    // Removing the last event does not drop the table: its options stay for events put later,
    // while HasEvents turns false.
    Take(table, blocks, MeasureEvents(blocks, table.Options, std::move(places)));
    m_Tables[static_cast<std::size_t>(box)] = std::move(table);
    m_Boxes.MarkChanged(box);
    Notify(box);
    return true;
}

bool TBoxEvents::Clear(int box) {
    // Table also returns null for an index outside the boxes, which guards the access below.
    if (!Table(box)) return false;
    m_Tables[static_cast<std::size_t>(box)].reset();
    Notify(box);
    return true;
}

// The box must have a table; Changed checks that before calling. No news is sent from here, as the
// Blocks change under way already tells the observers.
void TBoxEvents::Remeasure(int box) {
    TBoxEventTable& table = *m_Tables[static_cast<std::size_t>(box)];
    const std::vector<const TBlock*> blocks = BlocksOf(m_Boxes.List(box));
    std::unordered_map<const TBlock*, std::size_t> positions;
    for (std::size_t i = 0; i < blocks.size(); ++i) positions.emplace(blocks[i], i);
    // The events of blocks still in the box, at their blocks' new places.
    std::vector<TEventPlace> places;
    for (std::size_t k = 0; k < table.Places.size(); ++k) {
        // The stored pointer serves only as a key, as its block may be gone. If B is cut from A,
        // B, C, an event of C is found again at position 1 instead of 2.
        const auto at = positions.find(table.Blocks[k]);
        if (at == positions.end()) continue;
        places.push_back(table.Places[k]);
        places.back().Block = at->second;
    }
    Take(table, blocks, MeasureEvents(blocks, table.Options, std::move(places)));
}

void TBoxEvents::Changed(const TSessionEvent& event) {
    // Changes that concern no box carry -1; clamping keeps the conversion to an unsigned index
    // from wrapping.
    const auto index = static_cast<std::size_t>(std::max(event.Box, 0));
    switch (event.Change) {
    case TSessionChange::BoxAdded:
        // Later boxes' tables shift along with their boxes; the new box starts without a table.
        m_Tables.insert(m_Tables.begin() +
                            static_cast<std::ptrdiff_t>(std::min(index, m_Tables.size())),
                        std::nullopt);
        break;
    case TSessionChange::BoxRemoved:
        if (index < m_Tables.size())
            m_Tables.erase(m_Tables.begin() + static_cast<std::ptrdiff_t>(index));
        break;
    case TSessionChange::Blocks:
        // The unclamped number is tested, so that -1 finds no table rather than that of box 0.
        if (Table(event.Box)) Remeasure(event.Box);
        break;
    default:
        break;
    }
    // Kept one per box whatever news was missed.
    m_Tables.resize(static_cast<std::size_t>(m_Boxes.Count()));
}
