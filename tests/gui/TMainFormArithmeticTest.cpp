// The Blocks menu of the main window: result boxes, the refusal of blocks of mixed sizes, the
// reference mark through deletes and box closes, the items' enabling and the keys.
#include "app/TMainForm.h"

#include "core/boxes/BlockArithmetic.h"
#include "core/frames/TFrameSet.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "support/MainFormTest.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Records whose samples rise with their number, so that each block differs.
std::vector<TOskanRecord> Rising(int count) {
    // The size constructor value-initialises the records, so fields not set here keep their
    // defaults. The factor k + 1 keeps record 0 from being flat: sample 0 is -250 in record 0,
    // -500 in record 1 and -750 in record 2.
    std::vector<TOskanRecord> records(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < kRecordSamples; ++i)
            records[static_cast<std::size_t>(k)].Samples[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>((k + 1) * (i - 250));
    return records;
}

// Presses the cell of the block at index (in the first rows), which makes it the current cell.
void PressBlock(TMainForm& form, int index) {
    // The index runs along the rows: with 3 columns, index 4 is column 1 of row 1. The 3 pixels
    // added to the origin put the click inside the cell instead of on its corner.
    const int columns = form.Boxes()->Columns();
    const TGridPoint origin = form.Boxes()->CellOrigin({index % columns, index / columns});
    QTest::mouseClick(form.Boxes(), Qt::MiddleButton, {}, QPoint(origin.X + 3, origin.Y + 3));
}

bool Enabled(TMainForm& form, const char* item) {
    // The items' enabling is brought up to date in the idle pass, so without this call the answer
    // could belong to an earlier state of the boxes.
    form.AppIdle();
    return form.MenuItem(item)->isEnabled();
}

bool SameSamples(const TBlock& a, const TBlock& b) {
    // The four-iterator form of std::equal also compares the lengths, so blocks of different sizes
    // are unequal and nothing is read past an end. Comments and selection are not compared.
    return a.Scale == b.Scale && a.Offset == b.Offset &&
           std::equal(a.Values().begin(), a.Values().end(), b.Values().begin(), b.Values().end());
}

} // namespace

TEST_F(MainFormTest, AverageMakesANewCurrentBoxOfTheSelectedBlocks) {
    WriteRecords(m_Dir / "a200.dat", Rising(4));
    auto form = Make({Q(m_Dir / "a200.dat")});
    // This stays bound to the list of box 1 when a result box becomes current, which is why it can
    // serve again for the baseline below.
    TBlockList& source = *form->CurrentList();
    source[1]->Selected = source[3]->Selected = true;
    const TBlockList expected = AverageBlocks(source, true);

    ASSERT_TRUE(Enabled(*form, "MMBlocksAverageSD"));
    form->MenuItem("MMBlocksAverageSD")->trigger();
    ASSERT_EQ(form->SBPanel()->Count(), 3);
    EXPECT_EQ(form->SBPanel()->Button(2)->text(), "SD A200.DAT");
    EXPECT_EQ(form->SBPanel()->ItemIndex(), 2);
    EXPECT_EQ(form->Boxes()->Blocks(), &form->Session().Boxes().List(2));
    const TBlockList& result = *form->CurrentList();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0]->Comment, "avg of 2");
    EXPECT_EQ(result[1]->Comment, "sd of 2");
    EXPECT_TRUE(SameSamples(*result[0], *expected[0]));
    EXPECT_TRUE(SameSamples(*result[1], *expected[1]));
    EXPECT_EQ(form->SPStatus()->text(), "2 BLOCKS AVERAGED IN SD A200.DAT");
    // The source box is as it was.
    EXPECT_EQ(form->Session().Boxes().List(1).size(), 4u);

    // Subtract Baseline takes frame 0 of the frames dialog's set.
    form->SBPanel()->SetItemIndex(1);
    form->DlgFrames()->Frames().Frame(0).Span = MakeFrameSpan(60, 80);
    // Blocks 1 and 3 are still selected from the averaging, so this result holds two blocks as
    // well, one for each.
    const TBlockList based = SubtractBaselines(source, MakeFrameSpan(60, 80));
    form->MenuItem("MMBlocksSubtractBaseline")->trigger();
    ASSERT_EQ(form->CurrentList()->size(), 2u);
    // Button texts stop at 12 characters: "BASE A200.DAT" has 13 and loses its last letter, while
    // "SD A200.DAT" has 11 and fits.
    EXPECT_EQ(form->SBPanel()->Button(3)->text(), "BASE A200.DA");
    EXPECT_TRUE(SameSamples(*form->CurrentList()->back(), *based.back()));
}

TEST_F(MainFormTest, BlocksOfMixedSizesAreRefusedAndNoBoxAppears) {
    std::vector<TOskanRecord> records = Rising(3);
    // A different duration gives the second block another size. The test selects no block, yet the
    // message names this one, so without a selection the commands look at the unselected blocks
    // too.
    records[1].Duration2 = 300;
    WriteRecords(m_Dir / "mixed.dat", records);
    auto form = Make({Q(m_Dir / "mixed.dat")});
    for (const char* item : {"MMBlocksAverage", "MMBlocksAverageSD"}) {
        ASSERT_TRUE(Enabled(*form, item));
        form->MenuItem(item)->trigger();
        // Calling back() on an empty list is undefined, so the test must stop here if no message
        // came.
        ASSERT_FALSE(m_Ask.Asked.empty());
        EXPECT_EQ(m_Ask.Asked.back().Text, "2nd block have a different Size from others");
        EXPECT_EQ(form->SBPanel()->Count(), 2);
        EXPECT_EQ(form->SBPanel()->ItemIndex(), 1);
    }
}

TEST_F(MainFormTest, TheReferenceComesFromAnyBoxAndIsForgottenWithItsBlock) {
    WriteRecords(m_Dir / "ref.dat", Rising(3));
    WriteRecords(m_Dir / "data.dat", Rising(5));
    auto form = Make({Q(m_Dir / "ref.dat")});
    form->show();
    // PressBlock reads the cells' places from the grid, so the window has to be on the screen
    // before the first press.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    m_Ask.FileAnswers.push_back(Q(m_Dir / "data.dat"));
    form->Run(TCommand::FileAppend); // Append: DATA.DAT, current

    EXPECT_FALSE(Enabled(*form, "MMBlocksSubtractReference"));
    form->SBPanel()->SetItemIndex(1);
    PressBlock(*form, 2);
    ASSERT_TRUE(Enabled(*form, "MMBlocksSetReference"));
    form->MenuItem("MMBlocksSetReference")->trigger();
    EXPECT_EQ(form->SPStatus()->text(), "REFERENCE: BLOCK 3 OF REF.DAT");

    // Subtracted from the other box's blocks 1 and 2.
    form->SBPanel()->SetItemIndex(2);
    TBlockList& data = *form->CurrentList();
    data[0]->Selected = data[1]->Selected = true;
    // The last argument is the block's number counted from one, so index 2 goes with 3, and it is
    // the number in the comment "- ref 3".
    const TBlockList expected =
        SubtractReferenceFrom(data, *(form->Session().Boxes().List(1))[2], 3);
    ASSERT_TRUE(Enabled(*form, "MMBlocksSubtractReference"));
    form->MenuItem("MMBlocksSubtractReference")->trigger();
    EXPECT_EQ(form->SBPanel()->Button(3)->text(), "SUB DATA.DAT");
    ASSERT_EQ(form->CurrentList()->size(), 2u);
    EXPECT_EQ(form->CurrentList()->front()->Comment, "- ref 3");
    EXPECT_TRUE(SameSamples(*form->CurrentList()->back(), *expected.back()));

    // Deleting a block before it keeps the mark; deleting it forgets it.
    form->SBPanel()->SetItemIndex(1);
    (*form->CurrentList())[0]->Selected = true;
    form->Run(TCommand::EditDelete);
    EXPECT_TRUE(form->Session().Reference().IsMarked());
    // Position counts from one: the mark was on block 3, and with the first block gone the same
    // block is number 2, at index 1 of the list.
    EXPECT_EQ(form->Session().Reference().Position(), 2);
    (*form->CurrentList())[1]->Selected = true;
    form->Run(TCommand::EditDelete);
    EXPECT_FALSE(Enabled(*form, "MMBlocksSubtractReference"));
    form->Run(
        TCommand::BlocksSubtractReference); // by its key before the menu's update: nothing happens
    // Trash, REF.DAT, DATA.DAT and SUB DATA.DAT; a fifth box would mean that the command ran
    // without a reference.
    EXPECT_EQ(form->SBPanel()->Count(), 4);

    // Closing the box of the reference forgets it too.
    PressBlock(*form, 0);
    // The two deletes left one block in REF.DAT, and it becomes the new reference.
    form->Run(TCommand::BlocksSetReference);
    ASSERT_TRUE(form->Session().Reference().IsMarked());
    m_Ask.MessageAnswers.push_back(mbYes);
    form->Run(TCommand::FileCloseBox);
    EXPECT_FALSE(form->Session().Reference().IsMarked());
    EXPECT_EQ(form->Session().Reference().List(), nullptr);
}

TEST_F(MainFormTest, BlocksCommandsWaitForBlocksAndTheirKeysClashWithNone) {
    auto form = Make();
    for (const char* item : {"MMBlocksAverage", "MMBlocksAverageSD", "MMBlocksSubtractBaseline",
                             "MMBlocksSetReference", "MMBlocksSubtractReference"})
        EXPECT_FALSE(Enabled(*form, item)) << item; // "Trash", empty
    // Run does not go through the menu item, so the command itself has to do nothing when there
    // are no blocks.
    form->Run(TCommand::BlocksAverage);
    EXPECT_EQ(form->SBPanel()->Count(), 1);

    QStringList keys;
    // The search goes down into the submenus as well. Items without a key are passed over, since
    // their empty texts would count as duplicates of each other.
    for (const QAction* action : form->MM()->findChildren<QAction*>())
        if (!action->shortcut().isEmpty() && action->isVisible())
            keys << action->shortcut().toString();
    keys << "F1"; // the help key of every window
    QStringList unique = keys;
    // Duplicates are removed in place, hence the copy: F5, F7, F5 would leave 2 of 3 keys and fail
    // the comparison.
    unique.removeDuplicates();
    EXPECT_EQ(keys.size(), unique.size()) << keys.join(' ').toStdString();
    EXPECT_TRUE(keys.contains("F5") && keys.contains("F7") && keys.contains("Shift+F7"));

    // The menus' letters (Alt with the letter) differ too, and so do the items' of the Events
    // menu.
    const auto letters = [](const QList<QAction*>& actions) {
        QStringList found;
        for (const QAction* a : actions) {
            // The letter is the one after the ampersand, so "E&xit" gives X. Without an ampersand
            // indexOf returns -1, and one at the very end has no letter after it; both are
            // skipped.
            const qsizetype at = a->text().indexOf('&');
            if (a->isVisible() && at >= 0 && at + 1 < a->text().size())
                found << a->text().mid(at + 1, 1).toUpper();
        }
        return found;
    };
    for (const QList<QAction*>& actions :
         {form->MM()->actions(), form->MM()->findChild<QMenu*>("MMEvents")->actions()}) {
        // Each set is checked by itself, because a letter may be used both in the menu bar and
        // inside a menu.
        const QStringList found = letters(actions);
        QStringList once = found;
        once.removeDuplicates();
        EXPECT_EQ(found.size(), once.size()) << found.join(' ').toStdString();
    }
}
