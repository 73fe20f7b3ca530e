// TSessionEvent: what changed in the session, and the list of those who want to hear of it.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

enum class TSessionChange {
    BoxAdded,   // Box: the index of the new box (boxes are only ever appended)
    BoxRemoved, // Box: the index the box had; the boxes after it moved down by one
    BoxRenamed, // Box: the box whose name changed
    CurrentBox, // Box: the new current box (-1 for none); also when the same box is chosen again
    Blocks,     // Box: blocks were added to or removed from the box, or moved inside it
    Selection,  // Box: the selection marks of its blocks changed, nothing else
    Frames,     // the frame set changed (frames, counts, types, or a frames file read)
    Title,      // the title changed
    // Box: the box's events were found, put, removed or forgotten (TBoxEvents); a Blocks change
    // also moves the box's events, without news of its own
    Events,
};

struct TSessionEvent {
    TSessionChange Change = TSessionChange::Blocks;
    int Box = -1;
};

// Observers are called in the order they subscribed, synchronously, after the change is made. A
// subscription ends with its TSubscription (or with the list); an observer may end its own or
// another's subscription while it is called.
class TSessionObservers {
public:
    using TObserver = std::function<void(const TSessionEvent&)>;

    class TSubscription {
    public:
        TSubscription() = default;
        TSubscription(TSubscription&& other) noexcept
            : m_List(std::exchange(other.m_List, nullptr)), m_Id(other.m_Id) {}
        TSubscription& operator=(TSubscription&& other) noexcept {
            if (this != &other) {
                Reset();
                m_List = std::exchange(other.m_List, nullptr);
                m_Id = other.m_Id;
            }
            return *this;
        }
        TSubscription(const TSubscription&) = delete;
        TSubscription& operator=(const TSubscription&) = delete;
        ~TSubscription() { Reset(); }
        void Reset() {
            if (m_List) m_List->Remove(m_Id);
            m_List = nullptr;
        }

    private:
        friend class TSessionObservers;
        TSubscription(TSessionObservers* list, std::size_t id) : m_List(list), m_Id(id) {}
        TSessionObservers* m_List = nullptr;
        std::size_t m_Id = 0;
    };

    TSessionObservers() = default;
    TSessionObservers(const TSessionObservers&) = delete;
    TSessionObservers& operator=(const TSessionObservers&) = delete;

    [[nodiscard]] TSubscription Subscribe(TObserver observer) {
        m_Entries.push_back({++m_LastId, std::move(observer)});
        return TSubscription(this, m_LastId);
    }

    void Notify(const TSessionEvent& event) const {
        // The observers of now, each looked up again before its call: one that subscribes while
        // another is called hears the next change, one that is unsubscribed is not called.
        std::vector<std::size_t> ids;
        ids.reserve(m_Entries.size());
        for (const TEntry& entry : m_Entries) ids.push_back(entry.Id);
        for (const std::size_t id : ids)
            for (const TEntry& entry : m_Entries)
                if (entry.Id == id) {
                    const TObserver observer = entry.Observer; // the entry may go while it runs
                    if (observer) observer(event);
                    break;
                }
    }
    void Notify(TSessionChange change, int box = -1) const { Notify(TSessionEvent{change, box}); }

private:
    struct TEntry {
        std::size_t Id;
        TObserver Observer;
    };
    void Remove(std::size_t id) {
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
            if (it->Id == id) {
                m_Entries.erase(it);
                return;
            }
    }

    std::vector<TEntry> m_Entries;
    std::size_t m_LastId = 0;
};
