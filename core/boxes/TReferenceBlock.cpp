// TReferenceBlock: marking, forgetting and finding again the reference block.
#include "core/boxes/TReferenceBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Whether block is the marked block as copied: everything but the selection mark, which the user
// changes freely. Times compare as bits, so that two blocks without a time (NaN) are equal.
bool SameBlock(const TBlock& block, const TBlock& copy) {
    if (block.Count() != copy.Count() || block.Duration != copy.Duration ||
        block.Scale != copy.Scale || block.Offset != copy.Offset || block.Channel != copy.Channel ||
        block.Comment != copy.Comment || std::memcmp(&block.Time, &copy.Time, sizeof(double)) != 0)
        return false;
    const auto a = block.Values();
    const auto b = copy.Values();
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

bool TReferenceBlock::Mark(const TBlockList& list, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return false;
    const TBlock& block = *list[static_cast<std::size_t>(index)];
    auto copy = std::make_unique<TBlock>();
    copy->Assign(block);
    copy->Selected = false;
    m_Copy = std::move(copy);
    m_List = &list;
    m_Block = &block;
    m_Position = index + 1;
    return true;
}

void TReferenceBlock::Forget() {
    m_List = nullptr;
    m_Block = nullptr;
    m_Copy.reset();
    m_Position = 0;
}

bool TReferenceBlock::Refresh(const std::vector<const TBlockList*>& lists) {
    if (!IsMarked()) return false;
    if (std::find(lists.begin(), lists.end(), m_List) == lists.end()) {
        Forget();
        return false;
    }
    // The list is one of the boxes' own, so it may be read.
    const TBlockList& list = *m_List;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == m_Block) {
            if (!SameBlock(*list[i], *m_Copy)) break;
            m_Position = static_cast<std::int64_t>(i) + 1;
            return true;
        }
    Forget();
    return false;
}
