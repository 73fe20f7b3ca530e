// TMinMaxPyramid: the smallest and largest value of runs of 64, 128, 256 ... values of a list, so
// that the extremes of any stretch of a long list come from a few runs instead of every value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T> struct TMinMax {
    T Min{};
    T Max{};
    bool operator==(const TMinMax&) const = default;
};

// Level 0 holds one pair per whole run of kRun values (a shorter run at the end is left to the
// values themselves); each further level pairs two runs of the level below. The pairs take about
// 2 x sizeof(T) x 2 / kRun bytes per value: 1/16 of 16-bit samples. It keeps no pointer to the
// values: a query is handed the same values the pyramid was built from.
template <typename T> class TMinMaxPyramid {
public:
    static constexpr int kRunShift = 6;
    static constexpr int kRun = 1 << kRunShift; // values per run of level 0

    TMinMaxPyramid() = default;
    TMinMaxPyramid(const T* values, int count) { Build(values, count); }

    void Build(const T* values, int count) {
        m_Count = count;
        m_Pairs.clear();
        m_LevelStart.clear();
        int runs = count >> kRunShift;
        m_Pairs.reserve(static_cast<std::size_t>(2 * runs));
        m_LevelStart.push_back(0);
        for (int r = 0; r < runs; ++r) m_Pairs.push_back(Scan(values, r * kRun, (r + 1) * kRun));
        while (runs >= 2) {
            const std::size_t below = m_LevelStart.back();
            m_LevelStart.push_back(m_Pairs.size());
            runs /= 2;
            for (int r = 0; r < runs; ++r) {
                const TMinMax<T> a = m_Pairs[below + 2 * static_cast<std::size_t>(r)];
                const TMinMax<T> b = m_Pairs[below + 2 * static_cast<std::size_t>(r) + 1];
                m_Pairs.push_back({std::min(a.Min, b.Min), std::max(a.Max, b.Max)});
            }
        }
    }

    // The number of values the pyramid was built from.
    int Count() const { return m_Count; }
    // Bytes held beyond the object itself.
    std::size_t Bytes() const {
        return m_Pairs.capacity() * sizeof(TMinMax<T>) +
               m_LevelStart.capacity() * sizeof(std::size_t);
    }

    // Asks the processor to fetch the pairs that Range(first, last) starts from, so that the
    // fetches of many ranges overlap.
    void Prefetch(int first, int last) const {
        const std::size_t runs = m_LevelStart.size() > 1 ? m_LevelStart[1] : m_Pairs.size();
        const auto a = static_cast<std::size_t>(first >> kRunShift);
        const auto b = static_cast<std::size_t>(last >> kRunShift);
        if (a < runs) __builtin_prefetch(m_Pairs.data() + a);
        if (b < runs) __builtin_prefetch(m_Pairs.data() + b);
    }

    // The extremes of values first .. last, both included (0 <= first <= last < Count()); values
    // must be those the pyramid was built from. The ends outside whole runs are read from the
    // values (fewer than kRun on each side), the rest from the fewest runs that cover it.
    TMinMax<T> Range(const T* values, int first, int last) const {
        const int end = last + 1;
        int a = (first + kRun - 1) >> kRunShift; // first whole run
        int b = end >> kRunShift;                // past the last whole run
        if (a >= b) return Scan(values, first, end);
        TMinMax<T> m{values[first], values[first]};
        if (first < (a << kRunShift)) Join(m, Scan(values, first, a << kRunShift));
        if ((b << kRunShift) < end) Join(m, Scan(values, b << kRunShift, end));
        for (std::size_t level = 0; a < b; ++level) {
            const std::size_t base = m_LevelStart[level];
            if (a & 1) Join(m, m_Pairs[base + static_cast<std::size_t>(a++)]);
            if (b & 1) Join(m, m_Pairs[base + static_cast<std::size_t>(--b)]);
            a >>= 1;
            b >>= 1;
        }
        return m;
    }

    // The extremes of values first .. end - 1 read one by one (first < end).
    static TMinMax<T> Scan(const T* values, int first, int end) {
        T lo = values[first];
        T hi = lo;
        for (int i = first + 1; i < end; ++i) {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
        return {lo, hi};
    }

private:
    static void Join(TMinMax<T>& m, TMinMax<T> other) {
        m.Min = std::min(m.Min, other.Min);
        m.Max = std::max(m.Max, other.Max);
    }

    int m_Count = 0;
    std::vector<TMinMax<T>> m_Pairs;       // level 0, then level 1, ...
    std::vector<std::size_t> m_LevelStart; // index in m_Pairs of each level's first pair
};
