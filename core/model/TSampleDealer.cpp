// TSampleDealer: slabs of samples from the system's pages, shared by the blocks that hold them.
#include "core/model/TSampleDealer.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The mappings of slabs gone, kept up to kKeptBytes in all, so that reading file after file (a
// batch, a script) takes its pages from them instead of mapping and clearing new ones each time.
// A slab is filled by its readers before it is read, so what a kept mapping still holds is never
// seen.
class TSlabPool {
public:
    static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

    // A mapping of at least bytes (rounded up to whole pages) with its pages present, and its
    // size: the last kept one of at most half as much again, else a new one.
    std::pair<void*, std::size_t> Take(std::size_t bytes) {
        const std::size_t page = PageSize();
        bytes = (bytes + page - 1) / page * page;
        {
            const std::lock_guard hold(m_Lock);
            // The last one given back first: its pages are the likeliest still in the caches.
            for (auto it = m_Kept.rbegin(); it != m_Kept.rend(); ++it)
                if (it->second >= bytes && it->second <= bytes + bytes / 2) {
                    const auto taken = *it;
                    m_Kept.erase(std::next(it).base());
                    m_KeptBytes -= taken.second;
                    return taken;
                }
        }
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return {p, bytes};
    }

    void Give(void* p, std::size_t bytes) {
        {
            const std::lock_guard hold(m_Lock);
            if (m_KeptBytes + bytes <= kKeptBytes) {
                m_Kept.emplace_back(p, bytes);
                m_KeptBytes += bytes;
                return;
            }
        }
        ::munmap(p, bytes);
    }

private:
    static std::size_t PageSize() {
        static const std::size_t page = [] {
            const long n = ::sysconf(_SC_PAGESIZE);
            return n > 0 ? static_cast<std::size_t>(n) : std::size_t{4096};
        }();
        return page;
    }

    std::mutex m_Lock;
    std::vector<std::pair<void*, std::size_t>> m_Kept;
    std::size_t m_KeptBytes = 0;
};

// Never destroyed: slabs may go back after the statics of the program are gone.
TSlabPool& Pool() {
    static TSlabPool* pool = new TSlabPool;
    return *pool;
}

} // namespace

// One mapping of anonymous memory, its pages present from the start.
class TSampleSlab final : public TSharedStorage {
public:
    explicit TSampleSlab(std::size_t capacity) : m_Capacity(capacity) {
        const auto [p, bytes] =
            Pool().Take(std::max<std::size_t>(capacity * sizeof(std::int16_t), 1));
        m_Samples = static_cast<std::int16_t*>(p);
        m_Bytes = bytes;
    }

    std::size_t Room() const { return m_Capacity - m_Used; }
    std::int16_t* Take(std::size_t n) {
        std::int16_t* part = m_Samples + m_Used;
        m_Used += n;
        return part;
    }

private:
    ~TSampleSlab() override { Pool().Give(m_Samples, m_Bytes); }

    std::int16_t* m_Samples = nullptr;
    std::size_t m_Bytes = 0;
    std::size_t m_Capacity;
    std::size_t m_Used = 0;
};

TSampleDealer::TSampleDealer(std::int64_t expectedSamples)
    : m_Expected(std::max<std::int64_t>(expectedSamples, 0)) {}

TSampleDealer::~TSampleDealer() {
    if (m_Slab) m_Slab->Release();
}

std::int16_t* TSampleDealer::Deal(TData& list, int n) {
    const auto need = static_cast<std::size_t>(std::max(n, 0));
    if (!m_Slab || m_Slab->Room() < need) {
        // What remains expected, within one slab's size, and at least this block.
        const auto expected = static_cast<std::size_t>(m_Expected);
        auto* slab = new TSampleSlab(std::max(need, std::min(expected, kSlabSamples)));
        if (m_Slab) m_Slab->Release();
        m_Slab = slab;
    }
    m_Expected = std::max<std::int64_t>(m_Expected - static_cast<std::int64_t>(need), 0);
    return list.UseSharedItems(*m_Slab, m_Slab->Take(need), n);
}
