// The edit, selection and drag commands on block lists: the internal block clipboard (Copy, Cut,
// Paste, Delete), Select All, Invert Selection, the sample copies for the frames editor and the
// move of blocks dropped on a box.
//
// Every command that returns bool returns true when it changed the list, so that the caller shows
// it again (SetBlocks or a repaint), and false when its precondition was unmet: then nothing
// changed and nothing is to be shown. A block always belongs to one list; the clipboard holds
// copies, never the blocks of a box.
#pragma once

#include "core/model/TBlock.h"

// Number of blocks whose Selected mark is set.
int SelectedCount(const TBlockList& list);

// A copy of block (Assign), selection mark included.
std::unique_ptr<TBlock> CopyOf(const TBlock& block);

// Copy: only when a block of current is selected, clipboard becomes copies of the selected
// blocks in their order (the copies selected). Otherwise the clipboard keeps its content.
[[nodiscard]] bool CopyBlocks(const TBlockList& current, TBlockList& clipboard);

// Delete: only when a block of current is selected, removes the selected blocks from current.
// Unless current is the "Trash" box (currentIsTrash, or current and trash are one list) they go
// to the end of trash in their order, still selected; inside "Trash" they are discarded.
[[nodiscard]] bool DeleteBlocks(TBlockList& current, TBlockList& trash, bool currentIsTrash);

// Cut: only when a block is selected, Copy then Delete.
[[nodiscard]] bool CutBlocks(TBlockList& current, TBlockList& clipboard, TBlockList& trash,
                             bool currentIsTrash);

// Paste: only when the clipboard holds a block, inserts copies of all clipboard blocks, in
// clipboard order, at MinOf(blockIndex, number of blocks) of current: before the block that stood
// there, or at the end when blockIndex is past it. blockIndex is BlockIndex(CurrentCell) of the
// grid; a negative one counts as 0. The copies keep their selection marks; the clipboard keeps its
// content, so Paste can be repeated.
[[nodiscard]] bool PasteBlocks(TBlockList& current, const TBlockList& clipboard, int blockIndex);

// Select All: when not every block is selected every block becomes selected, otherwise every block
// becomes unselected. False only for an empty list.
[[nodiscard]] bool SelectAllBlocks(TBlockList& current);

// Invert Selection: every block's mark is reversed. False only for an empty list.
[[nodiscard]] bool InvertSelection(TBlockList& current);

// The sample blocks of the frames editor: copies of the first maxCount selected blocks of
// current, or of its first maxCount blocks when none is selected.
constexpr int kSetFramesBlocks = 5;
TBlockList SetFramesBlocks(const TBlockList& current, int maxCount = kSetFramesBlocks);

// The drop of blocks dragged from the grid onto a box: when a block of current is selected, every
// selected block moves, in its order, to the end of target and becomes unselected; otherwise the
// block at blockIndex (BlockIndex(CurrentCell)) moves the same way, and nothing moves when that
// index is not a block of current. target may be current itself: the blocks then move to its end.
[[nodiscard]] bool MoveBlocksTo(TBlockList& current, TBlockList& target, int blockIndex);
