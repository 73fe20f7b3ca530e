// TActivationOrder: the program's top-level windows in activation order, the last activated first.
#pragma once

#include <cstdint>
#include <vector>

// The windows are known by ids that the caller hands out; the list never looks inside them.
class TActivationOrder {
public:
    using TId = std::uint64_t;

    // Puts id first; a new id is added there.
    void Activated(TId id);
    // Adds id last (a window created but not yet activated); nothing if it is already listed.
    void Added(TId id);
    void Removed(TId id);
    bool Contains(TId id) const;

    const std::vector<TId>& Ids() const { return m_Ids; }

private:
    std::vector<TId> m_Ids;
};
