// The main window's count of selected blocks: kept right through every kind of change of the
// selection (the right button, Select All and Invert, the clipboard commands, drops, changes of
// box), so that the idle work reads it without counting.
#include "app/TMainForm.h"

#include "core/boxes/BoxNames.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "support/MainFormTest.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

int CountSelected(const TBlockList* list) {
    if (!list) return 0;
    return static_cast<int>(
        std::count_if(list->begin(), list->end(), [](const auto& b) { return b->Selected; }));
}

} // namespace

TEST_F(MainFormTest, SelectedCountFollowsEveryChangeOfTheSelection) {
    auto form = Make({Q(Recording("s.dat", 30))});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TBoxer* boxes = form->Boxes();
    const auto cell = [&](int c, int r) {
        const TGridPoint o = boxes->CellOrigin({c, r});
        return QPoint(o.X + 5, o.Y + 5);
    };
    // The grid's count, and the status panel's after the idle work, against a count of the
    // blocks on show.
    const auto check = [&](const std::string& step, int expected) {
        const TBlockList* list = boxes->Blocks();
        EXPECT_EQ(CountSelected(list), expected) << step;
        EXPECT_EQ(boxes->SelectedCount(), expected) << step;
        form->AppIdle();
        const int size = list ? static_cast<int>(list->size()) : 0;
        EXPECT_EQ(form->SPKolvo()->text().toStdString(), BlockCounterText(expected, size)) << step;
    };
    check("opened", 0);

    QTest::mouseClick(boxes, Qt::RightButton, {}, cell(0, 0));
    check("right click", 1);
    QTest::mousePress(boxes, Qt::RightButton, {}, cell(0, 0));
    QTest::mouseRelease(boxes, Qt::RightButton, {}, cell(2, 1));
    check("right drag over six cells, one of them selected", 5);
    form->Run(TCommand::EditInvertSelection);
    check("Invert Selection", 25);
    form->Run(TCommand::EditSelectAll);
    check("Select All", 30);
    form->Run(TCommand::EditSelectAll);
    check("Select All of a box all selected", 0);
    QTest::mouseClick(boxes, Qt::RightButton, {}, cell(1, 0));
    QTest::mouseClick(boxes, Qt::RightButton, {}, cell(2, 0));
    check("two clicks", 2);

    form->Run(TCommand::EditCopy);
    check("Copy", 2);
    form->Run(TCommand::EditCut);
    check("Cut", 0);
    form->Run(TCommand::EditPaste);
    check("Paste keeps the copies' marks", 2);
    form->Run(TCommand::EditDelete);
    check("Delete", 0);
    ASSERT_EQ(boxes->Blocks()->size(), 28u);

    QTest::mouseClick(boxes, Qt::RightButton, {}, cell(0, 0));
    QTest::mouseClick(boxes, Qt::RightButton, {}, cell(3, 0));
    form->DropBlocksOn(0);
    check("drop on Trash", 0);
    ASSERT_EQ(boxes->Blocks()->size(), 26u);

    form->SBPanel()->SetItemIndex(0);
    check("Trash on show: four cut or deleted and still selected, two dropped unselected", 4);
    form->Run(TCommand::EditPasteSpecial);
    check("Paste Special into a new box", 2);
    form->SBPanel()->SetItemIndex(1);
    check("back to the file's box", 0);
    form->Run(TCommand::EditSelectAll);
    form->Run(TCommand::FileCloseBox); // Close > Box: the box goes, the last box shows
    check("after Close Box", CountSelected(boxes->Blocks()));
    form->Run(TCommand::FileNewFile); // New > File
    check("New File", 0);
}
