// TSampleDealer: slabs of samples from the system's pages, shared by the blocks that hold them.
#include "core/model/TSampleDealer.h"

#include <algorithm>
#include <new>

#include <sys/mman.h>

// One mapping of anonymous memory, its pages present from the start.
class TSampleSlab final : public TSharedStorage {
public:
    explicit TSampleSlab(std::size_t capacity) : m_Capacity(capacity) {
        m_Bytes = std::max<std::size_t>(capacity * sizeof(std::int16_t), 1);
        void* p = ::mmap(nullptr, m_Bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        m_Samples = static_cast<std::int16_t*>(p);
    }

    std::size_t Room() const { return m_Capacity - m_Used; }
    std::int16_t* Take(std::size_t n) {
        std::int16_t* part = m_Samples + m_Used;
        m_Used += n;
        return part;
    }

private:
    ~TSampleSlab() override { ::munmap(m_Samples, m_Bytes); }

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
