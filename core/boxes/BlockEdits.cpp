// The edit, selection and drag commands on block lists.
#include "core/boxes/BlockEdits.h"

#include "core/base/Utils.h"

#include <algorithm>

namespace {

// Takes the selected blocks out of list, keeping the order of both parts.
TBlockList TakeSelected(TBlockList& list) {
    TBlockList kept, taken;
    kept.reserve(list.size());
    // One pass fills both lists, so each keeps the order of the original. The mark chooses the
    // list before the block's pointer is moved out.
    for (auto& block : list) (block->Selected ? taken : kept).push_back(std::move(block));
    // The moves left empty pointers in list, so it is replaced whole by the blocks kept.
    list = std::move(kept);
    return taken;
}

// blocks must not be target itself, since the loop would walk a list that grows under it; the
// callers pass a local list.
void Append(TBlockList& target, TBlockList&& blocks) {
    target.reserve(target.size() + blocks.size());
    for (auto& block : blocks) target.push_back(std::move(block));
}

} // namespace

int SelectedCount(const TBlockList& list) {
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const auto& b) { return b->Selected; }));
}

std::unique_ptr<TBlock> CopyOf(const TBlock& block) {
    auto copy = std::make_unique<TBlock>();
    copy->Assign(block);
    return copy;
}

bool CopyBlocks(const TBlockList& current, TBlockList& clipboard) {
    // This test comes before the clear, so a Copy with nothing selected leaves the clipboard as it
    // was.
    if (SelectedCount(current) == 0) return false;
    clipboard.clear();
    for (const auto& block : current)
        if (block->Selected) clipboard.push_back(CopyOf(*block));
    return true;
}

bool DeleteBlocks(TBlockList& current, TBlockList& trash, bool currentIsTrash) {
    if (SelectedCount(current) == 0) return false;
    // One list as both would otherwise take the blocks out and put them back at its end.
    const bool discard = currentIsTrash || &current == &trash;
    TBlockList taken = TakeSelected(current);
    // When the blocks are discarded, taken still owns them and frees them on return.
    if (!discard) Append(trash, std::move(taken));
    return true;
}

bool CutBlocks(TBlockList& current, TBlockList& clipboard, TBlockList& trash, bool currentIsTrash) {
    // Copy has to come first, because after Delete no selected block is left in current to copy.
    if (!CopyBlocks(current, clipboard)) return false;
    return DeleteBlocks(current, trash, currentIsTrash);
}

bool PasteBlocks(TBlockList& current, const TBlockList& clipboard, int blockIndex) {
    if (clipboard.empty()) return false;
    // Limits the position to 0 .. size: with 5 blocks, 9 becomes 5 (the end) and -1 becomes 0.
    const int pos = std::max(0, MinOf({blockIndex, static_cast<int>(current.size())}));
    TBlockList copies;
    copies.reserve(clipboard.size());
    // All copies are made before current is touched, so a failure while copying leaves it
    // unchanged.
    for (const auto& block : clipboard) copies.push_back(CopyOf(*block));
    current.insert(current.begin() + pos, std::make_move_iterator(copies.begin()),
                   std::make_move_iterator(copies.end()));
    return true;
}

bool SelectAllBlocks(TBlockList& current) {
    if (current.empty()) return false;
    // A partial selection is completed first: with 3 of 5 selected all 5 become selected, and only
    // with 5 of 5 are the marks cleared.
    const bool select = SelectedCount(current) != static_cast<int>(current.size());
    for (auto& block : current) block->Selected = select;
    return true;
}

bool InvertSelection(TBlockList& current) {
    if (current.empty()) return false;
    for (auto& block : current) block->Selected = !block->Selected;
    return true;
}

TBlockList SetFramesBlocks(const TBlockList& current, int maxCount) {
    const bool all = SelectedCount(current) == 0;
    TBlockList copies;
    for (const auto& block : current) {
        // Tested before each copy, so a maxCount of 0 or less gives an empty list.
        if (static_cast<int>(copies.size()) >= maxCount) break;
        if (all || block->Selected) copies.push_back(CopyOf(*block));
    }
    return copies;
}

bool MoveBlocksTo(TBlockList& current, TBlockList& target, int blockIndex) {
    TBlockList moved;
    if (SelectedCount(current) > 0) {
        moved = TakeSelected(current);
    } else {
        // blockIndex counts only when nothing is selected, and it is checked before anything is
        // moved.
        if (blockIndex < 0 || blockIndex >= static_cast<int>(current.size())) return false;
        moved.push_back(std::move(current[static_cast<std::size_t>(blockIndex)]));
        // Erases the slot the move emptied. Both branches take the blocks out of current before
        // Append runs, which is what lets target be current.
        current.erase(current.begin() + blockIndex);
    }
    for (auto& block : moved) block->Selected = false;
    Append(target, std::move(moved));
    return true;
}
