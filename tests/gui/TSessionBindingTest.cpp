// The grid shows each box of the session with the view, gains and offset the box keeps: fitted when
// a box of a recording is first shown, gain 1 for an Oskan box, and as the user left it when the
// box is chosen again.
#include "gui/view/TSessionBinding.h"
#include "BoxerTestBlocks.h"
#include "core/boxes/BlockEdits.h"
#include "core/session/TSession.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct SessionBinding : ::testing::Test {
    TSession session;
    TListBtnPanel bar;
    TBoxer grid;
    std::unique_ptr<TSessionBinding> binding;

    void SetUp() override {
        grid.resize(400, 300);
        bar.SetItems({"Trash"});
        binding = std::make_unique<TSessionBinding>(session, &bar, &grid);
    }
    TBoxSet& Boxes() { return session.Boxes(); }
    // A box of the -71 mV trace with spikes, and one of Oskan blocks; the second is current.
    void AddBoxes() {
        TBlockList recorded;
        recorded.push_back(RestingWithSpikes());
        Boxes().AddResultBox("REC", std::move(recorded));
        Boxes().AddResultBox("OSKAN", FlatBlocks(3, 1024));
    }
};

} // namespace

TEST_F(SessionBinding, EachBoxKeepsItsOwnGainViewAndOffset) {
    AddBoxes();
    ASSERT_EQ(Boxes().ItemIndex(), 2);
    // An Oskan box at gain 1, as its raw counts draw; fitted all the same, so kept from now on.
    EXPECT_EQ(grid.ViewState(), (TBoxView{dvReal, 1, 0, 1, 1, true}));
    QTest::keyClick(&grid, Qt::Key_Plus, Qt::KeypadModifier);
    grid.SetView(dvLine);

    // The recording opens fitted to its blocks.
    Boxes().SetItemIndex(1);
    EXPECT_EQ(grid.Blocks(), &Boxes().List(1));
    EXPECT_EQ(grid.View(), dvReal);
    EXPECT_EQ(grid.Gain(), 17);
    EXPECT_NEAR(grid.Offset(), -20.5, 0.05);
    EXPECT_EQ(Boxes().View(1), grid.ViewState());
    QTest::keyClick(&grid, Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(grid.Gain(), 20);

    // Each comes back as it was left, and the box holds what the grid shows.
    Boxes().SetItemIndex(2);
    EXPECT_EQ(grid.View(), dvLine);
    EXPECT_EQ(grid.ViewState().RealGain, 1.5);
    Boxes().SetItemIndex(1);
    EXPECT_EQ(grid.Gain(), 20);
    EXPECT_EQ(Boxes().View(1).RealGain, 20);
    EXPECT_NEAR(Boxes().View(1).Offset, -20.5, 0.05);
    // Trash, never fitted and empty, shows at gain 1.
    Boxes().SetItemIndex(0);
    EXPECT_EQ(grid.ViewState(), TBoxView{});
}

TEST_F(SessionBinding, ABoxIsFittedWhenItGetsItsFirstBlocksAndThenKept) {
    Boxes().NewBox();
    const int box = Boxes().ItemIndex();
    EXPECT_FALSE(Boxes().View(box).Fitted);
    // Blocks pasted into the empty box on show.
    TBlockList clipboard;
    clipboard.push_back(RestingWithSpikes());
    ASSERT_TRUE(PasteBlocks(Boxes().List(box), clipboard, 0));
    Boxes().BlocksChanged(box);
    EXPECT_TRUE(Boxes().View(box).Fitted);
    EXPECT_EQ(grid.Gain(), 17);
    // The user's gain stays when more blocks come.
    QTest::keyClick(&grid, Qt::Key_Asterisk, Qt::KeypadModifier);
    ASSERT_TRUE(PasteBlocks(Boxes().List(box), clipboard, 0));
    Boxes().BlocksChanged(box);
    EXPECT_EQ(grid.Gain(), 1);
    EXPECT_EQ(grid.Offset(), 0);
}
