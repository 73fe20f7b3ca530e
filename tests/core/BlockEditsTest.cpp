// The block clipboard, selection marks, the frames editor's sample copies and dropped blocks.
#include "core/boxes/BlockEdits.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A list of blocks named by their comments; a "*" after a name marks the block selected.
TBlockList Blocks(const std::string& layout) {
    // Extraction skips blanks and never yields an empty word, so back() always has a character to
    // read and an empty layout gives an empty list.
    TBlockList list;
    std::istringstream in(layout);
    for (std::string word; in >> word;) {
        auto block = std::make_unique<TBlock>();
        block->Selected = word.back() == '*';
        block->Comment = block->Selected ? word.substr(0, word.size() - 1) : word;
        // The one sample is the length of the word with its star: "b*" holds 2, "b" holds 1. It
        // lets a test see that a copy brought its samples along.
        block->Add(static_cast<std::int16_t>(word.size()));
        list.push_back(std::move(block));
    }
    return list;
}

// Inverse of Blocks for words parted by single blanks. It shows names, order and marks but not
// which object a block is, so tests that care about copies compare pointers as well.
std::string Layout(const TBlockList& list) {
    std::string text;
    for (const auto& block : list)
        text += (text.empty() ? "" : " ") + block->Comment + (block->Selected ? "*" : "");
    return text;
}

// "b0 b1 ... b(n-1)", with the listed indices selected.
std::string Numbered(int n, std::initializer_list<int> selected = {}) {
    // Zero blocks give the empty string, and a listed index outside 0 to n-1 adds nothing.
    // Numbered(3, {1}) gives "b0 b1* b2".
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += (i ? " b" : "b") + std::to_string(i);
        for (int s : selected)
            if (s == i) text += "*";
    }
    return text;
}

} // namespace

TEST(BlockEdits, CopyTakesSelectedBlocksInOrderAsSelectedCopies) {
    const TBlockList box = Blocks("a b* c d* e*");
    // The old content shows that a copy replaces the clipboard instead of adding to it.
    TBlockList clipboard = Blocks("old*");
    ASSERT_TRUE(CopyBlocks(box, clipboard));
    EXPECT_EQ(Layout(clipboard), "b* d* e*");
    EXPECT_EQ(Layout(box), "a b* c d* e*");
    // Copies, not the box's blocks.
    EXPECT_NE(clipboard[0].get(), box[1].get());
    // 2 is the length of "b*", so the copy holds the sample of its source.
    EXPECT_EQ(clipboard[0]->Get(0), 2);
}

TEST(BlockEdits, CopyWithNothingSelectedKeepsTheClipboardForTheNextPaste) {
    const TBlockList source = Blocks("a b c");
    TBlockList clipboard = Blocks("old*");
    EXPECT_FALSE(CopyBlocks(source, clipboard));
    EXPECT_FALSE(CopyBlocks(TBlockList{}, clipboard));
    EXPECT_EQ(Layout(clipboard), "old*");
    TBlockList box = Blocks("x y");
    // Both refused copies must leave "old*" usable, so the paste at index 1 puts it between x and
    // y.
    ASSERT_TRUE(PasteBlocks(box, clipboard, 1));
    EXPECT_EQ(Layout(box), "x old* y");
}

TEST(BlockEdits, PastePositions) {
    struct TCase {
        std::string Box;
        int BlockIndex;
        std::string Result;
    };
    // The index is where the first pasted block lands, held to the range from 0 to the block
    // count: 17 in a box of three acts as 3, and -1 acts as 0.
    const std::vector<TCase> cases = {
        // Three copies at index 5: they become 5, 6, 7 and the old block 5 becomes 8.
        {Numbered(8), 5, "b0 b1 b2 b3 b4 p* q* r* b5 b6 b7"},
        {Numbered(3), 0, "p* q* r* b0 b1 b2"},
        {Numbered(3), 3, "b0 b1 b2 p* q* r*"},
        // A current cell beyond the last block appends.
        {Numbered(3), 17, "b0 b1 b2 p* q* r*"},
        {"", 4, "p* q* r*"},
        {Numbered(2), -1, "p* q* r* b0 b1"},
    };
    for (const auto& c : cases) {
        const TBlockList clipboard = Blocks("p* q* r*");
        TBlockList box = Blocks(c.Box);
        ASSERT_TRUE(PasteBlocks(box, clipboard, c.BlockIndex));
        EXPECT_EQ(Layout(box), c.Result) << c.Box << " at " << c.BlockIndex;
        // The clipboard keeps its content and its own blocks.
        EXPECT_EQ(Layout(clipboard), "p* q* r*");
    }
}

TEST(BlockEdits, PasteRepeatsAndAnEmptyClipboardDoesNothing) {
    TBlockList clipboard;
    TBlockList box = Blocks("a b");
    EXPECT_FALSE(PasteBlocks(box, clipboard, 1));
    EXPECT_EQ(Layout(box), "a b");
    clipboard = Blocks("c");
    // The second paste goes in at the same index, ahead of the first one's block. Both read "c",
    // so only the pointers can show that each paste made its own copy.
    ASSERT_TRUE(PasteBlocks(box, clipboard, 1));
    ASSERT_TRUE(PasteBlocks(box, clipboard, 1));
    EXPECT_EQ(Layout(box), "a c c b");
    EXPECT_NE(box[1].get(), box[2].get());
}

TEST(BlockEdits, DeleteInAFileBoxMovesToTheEndOfTrashStillSelected) {
    TBlockList box = Blocks("a b* c d*");
    TBlockList trash = Blocks("t");
    // The flag is false for a box that is not the trash: b and d leave in box order and go behind
    // the "t" already there.
    ASSERT_TRUE(DeleteBlocks(box, trash, false));
    EXPECT_EQ(Layout(box), "a c");
    EXPECT_EQ(Layout(trash), "t b* d*");
}

TEST(BlockEdits, DeleteInTrashDiscards) {
    TBlockList trash = Blocks("t* u v*");
    ASSERT_TRUE(DeleteBlocks(trash, trash, true));
    EXPECT_EQ(Layout(trash), "u");
    // One list passed as both is "Trash" even when the flag says otherwise.
    trash = Blocks("t* u");
    ASSERT_TRUE(DeleteBlocks(trash, trash, false));
    EXPECT_EQ(Layout(trash), "u");
}

TEST(BlockEdits, DeleteAndCutNeedASelection) {
    TBlockList box = Blocks("a b");
    TBlockList trash = Blocks("t");
    TBlockList clipboard = Blocks("old");
    EXPECT_FALSE(DeleteBlocks(box, trash, false));
    // A cut without a selection must fail before it touches the clipboard, or "old" would be lost.
    EXPECT_FALSE(CutBlocks(box, clipboard, trash, false));
    EXPECT_EQ(Layout(box), "a b");
    EXPECT_EQ(Layout(trash), "t");
    EXPECT_EQ(Layout(clipboard), "old");
}

TEST(BlockEdits, CutCopiesThenDeletes) {
    TBlockList box = Blocks("a* b c*");
    TBlockList trash;
    TBlockList clipboard = Blocks("old");
    ASSERT_TRUE(CutBlocks(box, clipboard, trash, false));
    EXPECT_EQ(Layout(box), "b");
    EXPECT_EQ(Layout(clipboard), "a* c*");
    EXPECT_EQ(Layout(trash), "a* c*");
    // Lists own their blocks through unique pointers, so the clipboard needs copies apart from the
    // blocks that went to the trash.
    EXPECT_NE(clipboard[0].get(), trash[0].get());
}

TEST(BlockEdits, SelectAllTogglesAndInvertReverses) {
    struct TCase {
        std::string Box, AfterSelectAll, AfterInvert;
    };
    // Select all clears the marks only when every block has one; a partly marked box such as "a* b
    // c*" becomes fully marked first.
    const std::vector<TCase> cases = {
        {"a* b* c*", "a b c", "a b c"},
        {"a* b c*", "a* b* c*", "a b* c"},
        {"a b c", "a* b* c*", "a* b* c*"},
    };
    for (const auto& c : cases) {
        TBlockList box = Blocks(c.Box);
        ASSERT_TRUE(SelectAllBlocks(box));
        EXPECT_EQ(Layout(box), c.AfterSelectAll) << c.Box;
        // Select all has changed the marks, so the inversion starts from a fresh box.
        box = Blocks(c.Box);
        ASSERT_TRUE(InvertSelection(box));
        EXPECT_EQ(Layout(box), c.AfterInvert) << c.Box;
    }
    TBlockList empty;
    EXPECT_FALSE(SelectAllBlocks(empty));
    EXPECT_FALSE(InvertSelection(empty));
}

TEST(BlockEdits, SetFramesCopiesAtMostFiveOfTheSelectedOrTheFirst) {
    struct TCase {
        std::string Box, Copies;
    };
    // A selection is not filled up to five: marks at 3 and 9 give two copies. Of seven marked
    // blocks the first five are taken, so 10 and 11 are left out. Copies keep their marks.
    const std::vector<TCase> cases = {
        {Numbered(12), "b0 b1 b2 b3 b4"},
        {Numbered(12, {3, 9}), "b3* b9*"},
        {Numbered(12, {0, 2, 4, 6, 8, 10, 11}), "b0* b2* b4* b6* b8*"},
        {Numbered(3), "b0 b1 b2"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const TBlockList box = Blocks(c.Box);
        const TBlockList copies = SetFramesBlocks(box);
        EXPECT_EQ(Layout(copies), c.Copies) << c.Box;
        EXPECT_EQ(Layout(box), c.Box);
        for (const auto& copy : copies)
            for (const auto& block : box) EXPECT_NE(copy.get(), block.get());
    }
}

TEST(BlockEdits, DropMovesSelectedOrCurrentBlockUnselectedToTheEndOfTheTarget) {
    struct TCase {
        std::string Box, Target;
        int BlockIndex;
        bool Moved;
        std::string BoxAfter, TargetAfter;
    };
    // With b and d marked, index 0 does not move a. Index 3 in an unmarked box of three names no
    // block, so the call returns false and both lists stay as they were.
    const std::vector<TCase> cases = {
        {"a b* c d*", "t", 0, true, "a c", "t b d"},
        // The current cell counts only when nothing is selected.
        {"a b c", "t", 1, true, "a c", "t b"},
        {"a b c", "", 2, true, "a b", "c"},
        {"a b c", "t", 3, false, "a b c", "t"},
        {"", "t", 0, false, "", "t"},
    };
    for (const auto& c : cases) {
        TBlockList box = Blocks(c.Box);
        TBlockList target = Blocks(c.Target);
        EXPECT_EQ(MoveBlocksTo(box, target, c.BlockIndex), c.Moved) << c.Box;
        EXPECT_EQ(Layout(box), c.BoxAfter) << c.Box;
        EXPECT_EQ(Layout(target), c.TargetAfter) << c.Box;
    }
}

TEST(BlockEdits, DropOnTheBoxItselfMovesTheBlocksToItsEnd) {
    TBlockList box = Blocks("a* b c* d");
    // Source and target are one list here: a and c come out, b and d close up, then a and c are
    // added behind them without marks. No block may be lost or moved twice.
    ASSERT_TRUE(MoveBlocksTo(box, box, 0));
    EXPECT_EQ(Layout(box), "b d a c");
    box = Blocks("a b c d");
    // Nothing is marked, so index 1 picks b.
    ASSERT_TRUE(MoveBlocksTo(box, box, 1));
    EXPECT_EQ(Layout(box), "a c d b");
    box = Blocks("a b");
    // Index 2 is just past the last of two blocks, so nothing moves.
    EXPECT_FALSE(MoveBlocksTo(box, box, 2));
    EXPECT_EQ(Layout(box), "a b");
}
