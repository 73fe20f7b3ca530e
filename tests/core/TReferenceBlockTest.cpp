// The reference mark: kept while its block stands in its box, forgotten when the block or the box
// goes, never taken for another block.
#include "core/boxes/TReferenceBlock.h"
#include "core/boxes/BlockEdits.h"

#include <gtest/gtest.h>

namespace {

TBlockList Numbered(int n) {
    TBlockList list;
    for (int i = 0; i < n; ++i) {
        list.push_back(std::make_unique<TBlock>());
        list.back()->AddValues({static_cast<std::int16_t>(i), 7});
        list.back()->Comment = "b" + std::to_string(i);
    }
    return list;
}

} // namespace

TEST(TReferenceBlock, FollowsItsBlockAndForgetsItWhenItGoes) {
    TBlockList box = Numbered(5);
    TBlockList trash;
    TBlockList clipboard;
    TReferenceBlock reference;
    const std::vector<const TBlockList*> lists = {&trash, &box};

    EXPECT_FALSE(reference.Mark(box, 5));
    EXPECT_FALSE(reference.IsMarked());
    ASSERT_TRUE(reference.Mark(box, 3));
    EXPECT_EQ(reference.Position(), 4);
    EXPECT_EQ(reference.Block().Comment, "b3");

    // Selecting it keeps the mark; so does deleting a block before it, and its position follows.
    box[3]->Selected = true;
    EXPECT_TRUE(reference.Refresh(lists));
    box[3]->Selected = false;
    box[1]->Selected = true;
    ASSERT_TRUE(DeleteBlocks(box, trash, false));
    EXPECT_TRUE(reference.Refresh(lists));
    EXPECT_EQ(reference.Position(), 3);

    // Cut it: the copy in the clipboard and in "Trash" is another block.
    box[2]->Selected = true;
    ASSERT_TRUE(CutBlocks(box, clipboard, trash, false));
    EXPECT_FALSE(reference.Refresh(lists));
    EXPECT_FALSE(reference.IsMarked());
    EXPECT_EQ(reference.Position(), 0);
}

TEST(TReferenceBlock, MovedOrClosedBoxesForgetTheMark) {
    TBlockList box = Numbered(3);
    TBlockList other = Numbered(2);
    TReferenceBlock reference;

    // Moved away to another box: the copy there is another block.
    ASSERT_TRUE(reference.Mark(box, 0));
    ASSERT_TRUE(MoveBlocksTo(box, other, 0));
    EXPECT_FALSE(reference.Refresh({&box, &other}));

    // Moved to the end of its own box: the copy there may take the old block's memory; then it
    // is found there, as the same block, and never as another one.
    ASSERT_TRUE(reference.Mark(box, 0));
    ASSERT_TRUE(MoveBlocksTo(box, box, 0));
    if (reference.Refresh({&box, &other})) {
        EXPECT_EQ(reference.Position(), 2);
        EXPECT_EQ(box[1]->Comment, "b1");
        EXPECT_EQ(reference.Block().Comment, "b1");
    }

    // The box closed: its list is not among the boxes' lists any more.
    ASSERT_TRUE(reference.Mark(other, 1));
    EXPECT_FALSE(reference.Refresh({&box}));
    EXPECT_FALSE(reference.IsMarked());
}

TEST(TReferenceBlock, ANewBlockAtTheOldPlaceIsNotTheReference) {
    TBlockList box = Numbered(2);
    TReferenceBlock reference;
    ASSERT_TRUE(reference.Mark(box, 1));
    // What a new block in the freed memory of the old one looks like: same address, other data.
    box[1]->Clear();
    box[1]->AddValues({9, 9});
    EXPECT_FALSE(reference.Refresh({&box}));
    // The copy is what was marked, whatever became of the block.
    ASSERT_TRUE(reference.Mark(box, 0));
    box.clear();
    EXPECT_EQ(reference.Block().Get(1), 7);
    EXPECT_FALSE(reference.Refresh({&box}));
}
