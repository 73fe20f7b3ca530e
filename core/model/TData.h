// TData and TRData: growable lists of signed 16-bit samples and of reals, with checked indices.
#pragma once

#include "core/model/TSharedStorage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>

class EDataListError : public std::runtime_error {
public:
    EDataListError() : std::runtime_error("Data index out of bounds") {}
};

class ERDataListError : public std::runtime_error {
public:
    ERDataListError() : std::runtime_error("RData index out of bounds") {}
};

// One contiguous array that grows in steps of 4, 8, then 16 items. Every bad index or size throws
// the list's own exception before anything changes. Copies are deep. The limit is what a 32-bit
// index reaches: callers that build long lists set the capacity first, since growth by steps of 16
// would copy a long list over and over. The array is the list's own, or a part of storage shared
// with other lists (UseSharedItems), which the list then holds alone; either way the list reads
// and writes it the same way.
template <typename T, int kLimitItems, typename TError> class TNumberList {
public:
    using value_type = T;
    static constexpr int kLimit = kLimitItems;

    TNumberList() = default;
    TNumberList(const TNumberList& other) { CopyFrom(other); }
    TNumberList& operator=(const TNumberList& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    TNumberList(TNumberList&& other) noexcept
        : m_Items(other.m_Items), m_Count(other.m_Count), m_Capacity(other.m_Capacity),
          m_Shared(other.m_Shared) {
        other.m_Items = nullptr;
        other.m_Shared = nullptr;
        other.m_Count = other.m_Capacity = 0;
    }
    TNumberList& operator=(TNumberList&& other) noexcept {
        if (this == &other) return *this;
        ReleaseItems();
        m_Items = other.m_Items;
        m_Shared = other.m_Shared;
        m_Count = other.m_Count;
        m_Capacity = other.m_Capacity;
        other.m_Items = nullptr;
        other.m_Shared = nullptr;
        other.m_Count = other.m_Capacity = 0;
        return *this;
    }
    virtual ~TNumberList() { ReleaseItems(); }

    int Count() const { return m_Count; }
    int Capacity() const { return m_Capacity; }

    // Appends Value and returns its index.
    int Add(T value) {
        if (m_Count == m_Capacity) Grow();
        m_Items[m_Count] = value;
        return m_Count++;
    }

    T Get(int index) const {
        if (index < 0 || index >= m_Count) RangeError();
        return m_Items[index];
    }

    // SetCount(0), then SetCapacity(0): the storage is released.
    void Clear() {
        m_Count = 0;
        SetCapacity(0);
    }

    // New items past the old count are zero.
    void SetCount(int n) {
        if (n < 0 || n > kLimit) RangeError();
        if (n > m_Capacity) SetCapacity(n);
        if (n > m_Count) std::fill(m_Items + m_Count, m_Items + n, T{});
        m_Count = n;
    }

    void SetCapacity(int n) {
        if (n < m_Count || n > kLimit) RangeError();
        if (n == m_Capacity) return;
        T* items = nullptr;
        if (n > 0) {
            items = new T[n];
            if (m_Count > 0) std::memcpy(items, m_Items, sizeof(T) * m_Count);
        }
        ReplaceItems(items, n);
    }

    // Replaces the items by n items at items, a part of storage that other lists share parts of:
    // one allocation for many lists (the samples of the blocks a reader makes). This list then
    // holds that part alone, and a reference to the storage. Count and capacity become n; the
    // items are as the caller leaves them, so the caller fills them.
    T* UseSharedItems(TSharedStorage& storage, T* items, int n) {
        if (n < 0 || n > kLimit) RangeError();
        storage.Acquire();
        ReleaseItems();
        m_Items = items;
        m_Shared = &storage;
        m_Count = m_Capacity = n;
        return items;
    }
    // Whether the items lie in shared storage.
    bool SharesItems() const { return m_Shared != nullptr; }

    // The items in use, for loops that have already checked their range.
    std::span<const T> Values() const { return {m_Items, static_cast<std::size_t>(m_Count)}; }
    const T* Items() const { return m_Items; }

    // The capacity that Add alone reaches from an empty list once it holds n items, or -1 when
    // growth would pass the limit on the way.
    static int GrownCapacity(int n) {
        int capacity = 0;
        while (capacity < n) {
            const int step = GrowthStep(capacity);
            if (capacity > kLimit - step) return -1;
            capacity += step;
        }
        return capacity;
    }

protected:
    virtual void Grow() {
        const int step = GrowthStep(m_Capacity);
        if (m_Capacity > kLimit - step) RangeError();
        SetCapacity(m_Capacity + step);
    }
    [[noreturn]] virtual void RangeError() const { throw TError(); }

    static int GrowthStep(int capacity) { return capacity > 8 ? 16 : (capacity > 4 ? 8 : 4); }

    // Appends n values with a single allocation: the capacity grows by n even when spare room
    // exists. The values are copied into the new storage before the old one is released, so they
    // may come from this very list.
    void AppendGrowingBy(const T* values, int n) {
        if (n < 0 || n > kLimit - m_Capacity) RangeError();
        if (n == 0) {
            SetCapacity(m_Capacity);
            return;
        }
        T* items = new T[m_Capacity + n];
        if (m_Count > 0) std::memcpy(items, m_Items, sizeof(T) * m_Count);
        std::memcpy(items + m_Count, values, sizeof(T) * n);
        const int count = m_Count + n;
        ReplaceItems(items, m_Capacity + n);
        m_Count = count;
    }

    // Replaces the items by n values; the storage is kept when it has room for them (its part of
    // a shared storage included), else it is replaced by an own array of exactly n items.
    void AssignItems(const T* values, int n) {
        if (n < 0 || n > kLimit) RangeError();
        if (n > m_Capacity) {
            m_Count = 0;
            ReplaceItems(new T[n], n);
        }
        if (n > 0) std::memcpy(m_Items, values, sizeof(T) * n);
        m_Count = n;
    }

    // Replaces the items by those of other as a run of Add calls would, with the capacity that run
    // reaches, but with one allocation.
    void CopyItemsByAdding(const TNumberList& other) {
        const int capacity = GrownCapacity(other.m_Count);
        if (capacity < 0) {
            for (int i = 0; i < other.m_Count; ++i) Add(other.m_Items[i]);
            return;
        }
        T* items = nullptr;
        if (capacity > 0) {
            items = new T[capacity];
            if (other.m_Count > 0) std::memcpy(items, other.m_Items, sizeof(T) * other.m_Count);
        }
        ReplaceItems(items, capacity);
        m_Count = other.m_Count;
    }

private:
    void CopyFrom(const TNumberList& other) {
        T* items = nullptr;
        if (other.m_Capacity > 0) {
            items = new T[other.m_Capacity];
            if (other.m_Count > 0) std::memcpy(items, other.m_Items, sizeof(T) * other.m_Count);
        }
        ReplaceItems(items, other.m_Capacity);
        m_Count = other.m_Count;
    }

    // Lets go of the items: frees the list's own array, or lets go of its share.
    void ReleaseItems() noexcept {
        if (m_Shared) {
            m_Shared->Release();
        } else {
            delete[] m_Items;
        }
        m_Items = nullptr;
        m_Shared = nullptr;
    }
    // The list's own array of capacity items, in place of the old items (the count stays).
    void ReplaceItems(T* items, int capacity) noexcept {
        ReleaseItems();
        m_Items = items;
        m_Capacity = capacity;
    }

    T* m_Items = nullptr; // the list's own array (new[]) unless m_Shared is set
    int m_Count = 0;
    int m_Capacity = 0;
    TSharedStorage* m_Shared = nullptr; // the storage m_Items lies in, when shared
};

// The most items a list holds.
inline constexpr int kListLimit = std::numeric_limits<int>::max();

// Signed 16-bit items: the samples of a block and the pixel rows of a curve.
class TData : public TNumberList<std::int16_t, kListLimit, EDataListError> {
public:
    using TNumberList::TNumberList;

    void AddValues(std::span<const std::int16_t> values) {
        if (values.size() > static_cast<std::size_t>(kLimit)) RangeError();
        AppendGrowingBy(values.data(), static_cast<int>(values.size()));
    }
    void AddValues(std::initializer_list<std::int16_t> values) {
        AddValues(std::span<const std::int16_t>(values.begin(), values.size()));
    }
    // Makes the items exactly values, keeping the storage when it has room (for a block that is
    // filled again and again); an empty list gets a capacity of exactly their number.
    void AssignValues(std::span<const std::int16_t> values) {
        if (values.size() > static_cast<std::size_t>(kLimit)) RangeError();
        AssignItems(values.data(), static_cast<int>(values.size()));
    }
};

// Real items: the x and y series of a plot.
class TRData : public TNumberList<double, kListLimit, ERDataListError> {
public:
    using TNumberList::TNumberList;
};
