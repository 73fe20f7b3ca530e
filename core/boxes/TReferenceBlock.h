// TReferenceBlock: the block that the user marked as the reference of Subtract Reference.
#pragma once

#include "core/model/TBlock.h"

#include <cstdint>
#include <memory>
#include <vector>

// Remembers where the marked block stands (its box's list and the block) and keeps a copy of it.
// The remembered pointers are only ever compared, never followed: Refresh looks the list up among
// the lists of the boxes there are and the block up in that list, and forgets the mark when either
// is gone (the block deleted, cut or moved away, its box closed, all boxes discarded). A block
// that now stands at the old address but is not the marked one (a new block in the memory of the
// old) differs from the copy and is not taken for it. What is subtracted is the copy, so a mark
// never refers to freed memory.
class TReferenceBlock {
public:
    // Marks the block at 0-based index of list. Returns false (and keeps the mark as it was) when
    // index is not a block of list.
    bool Mark(const TBlockList& list, std::int64_t index);
    void Forget();

    // Forgets the mark unless its block still stands in its list and its list is one of lists;
    // then updates Position(). Returns IsMarked().
    bool Refresh(const std::vector<const TBlockList*>& lists);

    bool IsMarked() const { return m_Copy != nullptr; }
    // The marked block's list (compare only), nullptr when there is no mark.
    const TBlockList* List() const { return m_List; }
    // The copy of the marked block. Only while IsMarked().
    const TBlock& Block() const { return *m_Copy; }
    // The marked block's 1-based position in its list at the last Mark or Refresh; 0 without a
    // mark.
    std::int64_t Position() const { return m_Position; }

private:
    const TBlockList* m_List = nullptr;
    const TBlock* m_Block = nullptr;
    std::unique_ptr<TBlock> m_Copy;
    std::int64_t m_Position = 0;
};
