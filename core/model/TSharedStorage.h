// TSharedStorage: memory that many lists hold parts of, freed with the last one.
#pragma once

#include <atomic>
#include <cstddef>

// The base of storage that lists share: a count of its holders, safe across threads. A list that
// holds a part of it holds that part alone (no other list reads or writes it) and one reference.
class TSharedStorage {
public:
    TSharedStorage(const TSharedStorage&) = delete;
    TSharedStorage& operator=(const TSharedStorage&) = delete;

    void Acquire() { m_Holders.fetch_add(1, std::memory_order_relaxed); }
    // The last holder's release frees the storage.
    void Release() {
        if (m_Holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

protected:
    TSharedStorage() = default; // one holder: the maker
    virtual ~TSharedStorage() = default;

private:
    std::atomic<long> m_Holders{1};
};
