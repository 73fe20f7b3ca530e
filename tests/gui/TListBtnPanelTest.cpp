// The box bar: choosing, adding, deleting, captions, scrolling with the arrows, drops and the menu.
#include "gui/view/TListBtnPanel.h"
#include "core/view/BlocksMime.h"
#include "gui/view/TListButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The main window's bar: "Trash" and 41 pixels high.
struct BoxBar : ::testing::Test {
    TListBtnPanel panel;
    void SetUp() override {
        panel.resize(600, 41);
        panel.SetItems({"Trash"});
    }
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (int i = 0; i < panel.Count(); ++i) shown.push_back(!panel.Button(i)->isHidden());
        return shown;
    }
};
} // namespace

TEST_F(BoxBar, ItemsBuildTheFixedEntriesAndChooseTheLast) {
    EXPECT_EQ(panel.Count(), 1);
    EXPECT_EQ(panel.ItemIndex(), 0);
    EXPECT_EQ(panel.Button(0)->Caption(), "Trash");
    EXPECT_TRUE(panel.Button(0)->isChecked());
    // Main bar geometry: buttons 31 high at top 4.
    EXPECT_EQ(panel.Button(0)->geometry().top(), 4);
    EXPECT_EQ(panel.Button(0)->height(), 31);

    panel.AddButton("SWEEP01");
    QSignalSpy chosen(&panel, &TListBtnPanel::CurrentBoxChanged);
    panel.SetItems({"Trash", "Spare"});
    // Rebuilt from Items alone: the extra box is gone.
    EXPECT_EQ(panel.Count(), 2);
    EXPECT_EQ(panel.ItemIndex(), 1);
    EXPECT_EQ(panel.Button(1)->Caption(), "Spare");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1);

    panel.SetItems({});
    EXPECT_EQ(panel.Count(), 0);
    EXPECT_EQ(panel.ItemIndex(), -1);
}

TEST_F(BoxBar, AddingDoesNotChooseAndCaptionsAreCut) {
    QSignalSpy chosen(&panel, &TListBtnPanel::CurrentBoxChanged);
    panel.AddButton("ABCDEFGHIJKLMNOP.DAT");
    EXPECT_EQ(panel.Count(), 2);
    EXPECT_EQ(panel.ItemIndex(), 0);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(panel.Button(1)->Caption(), "ABCDEFGHIJKL");
    EXPECT_EQ(panel.Button(1)->width(),
              panel.Button(1)->fontMetrics().horizontalAdvance("ABCDEFGHIJKL") + 8);
    EXPECT_EQ(panel.Button(2), nullptr);
    EXPECT_EQ(panel.Button(-1), nullptr);

    QSignalSpy clicked(&panel, &TListBtnPanel::Clicked);
    panel.SetItemIndex(1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(panel.Button(1)->isChecked());
    EXPECT_FALSE(panel.Button(0)->isChecked());

    // An index outside the buttons: -1, nothing else changes.
    panel.SetItemIndex(5);
    EXPECT_EQ(panel.ItemIndex(), -1);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_TRUE(panel.Button(1)->isChecked());

    // A press does what SetItemIndex does.
    panel.Button(0)->click();
    EXPECT_EQ(panel.ItemIndex(), 0);
    EXPECT_EQ(chosen.count(), 2);
}

TEST(ListBtnCaptions, WidthIsTheCaptionTextWidthPlus8EvenWithAccelerators) {
    // The frames editor's number buttons: "&0" shows 0 underlined, yet is as wide as its caption.
    TListBtnPanel numbers;
    numbers.resize(600, 33);
    numbers.SetAcceleratorCaptions(true);
    numbers.AddButton("&0");
    const QFontMetrics metrics = numbers.Button(0)->fontMetrics();
    EXPECT_EQ(numbers.Button(0)->width(), metrics.horizontalAdvance("&0") + 8);
    EXPECT_GT(metrics.horizontalAdvance("&0"), metrics.horizontalAdvance("0"));
}

TEST(ListBtnCaptions, AcceleratorsAreDrawnOnlyOnThePanelsThatCarryThem) {
    // A box name "&0" is data and shows its '&'; the frames editor's "&0" shows 0 underlined.
    TListBtnPanel boxes;
    TListBtnPanel numbers;
    for (TListBtnPanel* panel : {&boxes, &numbers}) panel->resize(600, 33);
    numbers.SetAcceleratorCaptions(true);
    boxes.AddButton("&0");
    numbers.AddButton("&0");
    const QImage data = boxes.Button(0)->grab().toImage();
    const QImage accelerated = numbers.Button(0)->grab().toImage();
    ASSERT_EQ(data.size(), accelerated.size());
    EXPECT_NE(data, accelerated);

    // The setting reaches the buttons there are and those added after it.
    boxes.SetAcceleratorCaptions(true);
    boxes.AddButton("&0");
    EXPECT_EQ(boxes.Button(0)->grab().toImage(), accelerated);
    EXPECT_EQ(boxes.Button(1)->grab().toImage(), accelerated);
    boxes.SetAcceleratorCaptions(false);
    EXPECT_EQ(boxes.Button(0)->grab().toImage(), data);
}

TEST_F(BoxBar, DeletingChoosesTheBoxBefore) {
    panel.AddButton("A");
    panel.AddButton("B");
    panel.SetItemIndex(2);
    QSignalSpy chosen(&panel, &TListBtnPanel::CurrentBoxChanged);

    panel.DeleteButton(2);
    EXPECT_EQ(panel.Count(), 2);
    EXPECT_EQ(panel.ItemIndex(), 1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1);

    // The fixed entry and an index past the end are left alone.
    panel.DeleteButton(0);
    panel.DeleteButton(7);
    EXPECT_EQ(panel.Count(), 2);

    // The only extra box after "Trash": "Trash" becomes current.
    panel.DeleteButton(1);
    EXPECT_EQ(panel.Count(), 1);
    EXPECT_EQ(panel.ItemIndex(), 0);
    EXPECT_TRUE(panel.Button(0)->isChecked());
}

TEST_F(BoxBar, DeletingABoxBeforeTheCurrentKeepsTheSameBoxOnShow) {
    panel.AddButton("A");
    panel.AddButton("B");
    panel.AddButton("C");
    panel.SetItemIndex(3);
    QSignalSpy chosen(&panel, &TListBtnPanel::CurrentBoxChanged);
    panel.DeleteButton(1);
    // ItemIndex - 1 is now box C's position: C stays current and is chosen again.
    EXPECT_EQ(panel.ItemIndex(), 2);
    EXPECT_EQ(panel.Button(2)->Caption(), "C");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 2);
    EXPECT_EQ(panel.Button(2)->Tag(), 2);
}

TEST_F(BoxBar, RemovingFollowsEntriesKeptElsewhereAndChoosesNothing) {
    panel.AddButton("A");
    panel.AddButton("B");
    panel.AddButton("C");
    panel.SetItemIndex(3);
    QSignalSpy chosen(&panel, &TListBtnPanel::CurrentBoxChanged);
    panel.RemoveButton(1); // before the current one: C stays down, one place on
    EXPECT_EQ(panel.ItemIndex(), 2);
    EXPECT_TRUE(panel.Button(2)->isChecked());
    panel.RemoveButton(2); // the current one: none
    EXPECT_EQ(panel.ItemIndex(), -1);
    panel.RemoveButton(0); // the fixed entry stays
    EXPECT_EQ(panel.Count(), 2);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(panel.Button(1)->Tag(), 1);
}

TEST_F(BoxBar, DeleteExtraButtonsKeepsTheFixedEntries) {
    panel.AddButton("A");
    panel.AddButton("B");
    panel.SetItemIndex(2);
    panel.DeleteExtraButtons();
    EXPECT_EQ(panel.Count(), 1);
    EXPECT_EQ(panel.ItemIndex(), 2); // kept: the caller chooses anew
}

TEST_F(BoxBar, CaptionsAreCutToTwelveAndTheWidthFollows) {
    panel.AddButton("SWEEP01.DAT");
    panel.SetCaption(1, "A much longer box name");
    EXPECT_EQ(panel.Button(1)->Caption(), "A much longe");
    EXPECT_EQ(panel.Button(1)->width(), panel.Button(1)->CaptionWidth());
    panel.SetCaption(5, "nothing there");
    EXPECT_EQ(panel.Count(), 2);
}

TEST_F(BoxBar, ArrowsHideAndShowButtons) {
    panel.resize(300, 41);
    for (int i = 1; i <= 8; ++i) panel.AddButton(QString("BOX%1").arg(i));
    const int w = panel.Button(1)->width();
    // Buttons start after the left arrow (4 + 20 + 3); the right arrow stands at 300 - 4 - 20.
    const int fit = [&] {
        int x = 27 + panel.Button(0)->width() + 3, n = 1;
        while (x + w < 276) x += w + 3, ++n;
        return n;
    }();
    ASSERT_LT(fit, 9);
    std::vector<bool> expected(9, false);
    for (int i = 0; i < fit; ++i) expected[i] = true;
    EXPECT_EQ(Shown(), expected);
    EXPECT_FALSE(panel.LeftButton()->isEnabled());
    EXPECT_TRUE(panel.RightButton()->isEnabled());

    panel.RightButton()->click();
    EXPECT_EQ(panel.FirstVisible(), 1);
    EXPECT_TRUE(panel.LeftButton()->isEnabled());
    EXPECT_TRUE(panel.Button(0)->isHidden());
    EXPECT_FALSE(panel.Button(1)->isHidden());
    // "Trash" is narrower than a BOXn button, so one more button shows at most.
    EXPECT_FALSE(panel.Button(fit)->isHidden());

    int clicks = 1;
    while (panel.RightButton()->isEnabled() && clicks < 20) panel.RightButton()->click(), ++clicks;
    EXPECT_FALSE(panel.Button(8)->isHidden());
    EXPECT_FALSE(panel.RightButton()->isEnabled());
    for (int i = 0; i < panel.FirstVisible(); ++i) EXPECT_TRUE(panel.Button(i)->isHidden());

    while (panel.LeftButton()->isEnabled()) panel.LeftButton()->click();
    EXPECT_EQ(panel.FirstVisible(), 0);
    EXPECT_EQ(Shown(), expected);

    // A wider panel shows them all, after its resize.
    panel.show();
    panel.resize(1200, 41);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), std::vector<bool>(9, true));
    EXPECT_FALSE(panel.RightButton()->isEnabled());
    EXPECT_EQ(panel.RightButton()->geometry().left(), 1200 - 4 - TListBtnPanel::kArrowWidth);
}

TEST_F(BoxBar, BlocksDroppedOnAButtonReportItsIndex) {
    panel.AddButton("A");
    panel.AddButton("B"); // added after the handler was connected, still reports
    QSignalSpy dropped(&panel, &TListBtnPanel::BlocksDropped);

    QMimeData blocks;
    blocks.setData(kBlocksMimeType, {});
    QDragEnterEvent enter(QPoint(3, 3), Qt::MoveAction, &blocks, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel.Button(2), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(3, 3), Qt::MoveAction, &blocks, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel.Button(2), &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toInt(), 2);

    // Other data is refused.
    QMimeData text;
    text.setText("not blocks");
    QDragEnterEvent other(QPoint(3, 3), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    other.setAccepted(false);
    QApplication::sendEvent(panel.Button(1), &other);
    EXPECT_FALSE(other.isAccepted());
    QDropEvent otherDrop(QPointF(3, 3), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel.Button(1), &otherDrop);
    EXPECT_EQ(dropped.count(), 1);
}

TEST_F(BoxBar, RightClickRequestsThePopup) {
    panel.AddButton("A");
    QSignalSpy popup(&panel, &TListBtnPanel::PopupRequested);
    const QPoint inside = panel.Button(1)->geometry().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, panel.mapToGlobal(inside));
    QApplication::sendEvent(&panel, &event);
    ASSERT_EQ(popup.count(), 1);
    EXPECT_EQ(popup[0][1].toInt(), 1);
}

TEST(ListBtnGlyphs, ArrowsAreDrawn) {
    for (const char* name : {"LEFTBTN", "RIGHTBTN"}) {
        const QImage on = TListBtnPanel::ArrowGlyph(name, true).toImage();
        const QImage off = TListBtnPanel::ArrowGlyph(name, false).toImage();
        ASSERT_EQ(on.size(), QSize(16, 16));
        EXPECT_EQ(QColor(on.pixel(8, 7)), QColor(0, 0, 255)) << name;
        EXPECT_EQ(QColor(off.pixel(8, 7)), QColor(128, 128, 128)) << name;
    }
    EXPECT_TRUE(TListBtnPanel::ArrowGlyph("OTHER", true).isNull());
}
