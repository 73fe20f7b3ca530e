// TMainForm: the Blocks menu: the average of the blocks of a box, the subtraction of their
// baselines and of a reference block, each giving a new box.
#include "app/TMainForm.h"

#include "app/TMainFormParts.h"
#include "core/boxes/BlockArithmetic.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The two arrays run in parallel: UpdateBlocksMenu enables the item at an index by the tag at the
// same index, so a new command needs an entry at the same place in both.
constexpr int kBlocksTags[] = {1, 2, 3, 4, 5};
const char* const kBlocksItems[] = {"MMBlocksAverage", "MMBlocksAverageSD",
                                    "MMBlocksSubtractBaseline", "MMBlocksSetReference",
                                    "MMBlocksSubtractReference"};

} // namespace

void TMainForm::BuildBlocksMenu() {
    if (QMenu* menu = MM->findChild<QMenu*>("MMBlocks"))
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateBlocksMenu(); });
    // A list is never followed once its box has gone, even before the next check.
    connect(SBPanel, &TListBtnPanel::ListDeleted, this, [this](TBlockList* list) {
        if (m_Reference.List() == list) m_Reference.Forget();
    });
    UpdateBlocksMenu();
}

// Hands the lists now in the bar to the mark before returning it. Commands that read the reference
// come through here rather than take m_Reference directly, so that they see it after that check.
const TReferenceBlock& TMainForm::Reference() {
    std::vector<const TBlockList*> lists;
    for (int i = 0; i < SBPanel->Count(); ++i) lists.push_back(SBPanel->Lists(i));
    m_Reference.Refresh(lists);
    return m_Reference;
}

// Decides both the look of the menu items and whether MMBlocksClick runs, so that the two agree.
// Not const, because tag 5 refreshes the reference.
bool TMainForm::BlocksCommandEnabled(int tag) {
    const TBlockList* current = CurrentList();
    const bool blocks = current != nullptr && !current->empty();
    switch (tag) {
    case 1:
    case 2:
    case 3:
        return blocks;
    case 4: {
        // The current cell may lie outside the blocks: in a box of 3 blocks the indices 0 to 2
        // pass, while -1 and 3 turn the item off.
        const int index = Boxes->BlockIndex(Boxes->CurrentCell());
        return blocks && index >= 0 && index < static_cast<int>(current->size());
    }
    case 5:
        return blocks && Reference().IsMarked();
    default:
        return false;
    }
}

void TMainForm::UpdateBlocksMenu() {
    for (std::size_t i = 0; i < std::size(kBlocksTags); ++i)
        if (QAction* item = MenuItem(kBlocksItems[i]))
            item->setEnabled(BlocksCommandEnabled(kBlocksTags[i]));
}

// The new box takes over the results and becomes the current one, so the next command works on
// them. status must hold a "%1" for the box's name.
void TMainForm::AddResultBox(std::string_view mark, TBlockList results, const QString& status) {
    // Read before the new button is selected, while ItemIndex() still points at the source box.
    const TListButton* source = SBPanel->Button(SBPanel->ItemIndex());
    const std::string name = ResultBoxName(mark, source ? S(source->Caption()) : std::string());
    SBPanel->AddButton(Q(name), std::make_unique<TBlockList>(std::move(results)));
    SBPanel->SetItemIndex(SBPanel->Count() - 1);
    SBPanel->Arrange();
    ShowStatus(false, status.arg(Q(name)));
}

void TMainForm::MMBlocksClick(int tag) {
    // A command that cannot run does nothing, also when its key comes before the menu's update.
    if (!BlocksCommandEnabled(tag)) return;
    TBlockList& current = *CurrentList();
    const QString taking = QString::number(TakingPart(current).size());
    switch (tag) {
    case 1:
    case 2:
        AddResultBox(kAverageBoxMark, AverageBlocks(current, tag == 2, MeterCallbacks()),
                     taking + " blocks averaged in %1");
        break;
    case 3: {
        const TFrameSet& frames = DlgFrames->Frames();
        // Frame 0 serves as the baseline. The exception leaves before a box is added, so the bar
        // stays as it was.
        if (frames.Count() == 0) throw EArithmeticError("The frame set has no baseline frame");
        AddResultBox(kBaselineBoxMark,
                     SubtractBaselines(current, frames.Frame(0).Span, MeterCallbacks()),
                     "Baseline subtracted from " + taking + " blocks in %1");
        break;
    }
    case 4: {
        const int index = Boxes->BlockIndex(Boxes->CurrentCell());
        // The index is in range, as BlocksCommandEnabled has checked it. It counts from 0 and the
        // status text from 1: index 0 reads "block 1".
        m_Reference.Mark(current, index);
        const TListButton* box = SBPanel->Button(SBPanel->ItemIndex());
        ShowStatus(false, QString("Reference: block %1 of %2")
                              .arg(index + 1)
                              .arg(box ? box->Caption() : QString()));
        break;
    }
    case 5: {
        const TReferenceBlock& reference = Reference();
        const std::int64_t position = reference.Position();
        AddResultBox(kReferenceBoxMark,
                     SubtractReferenceFrom(current, reference.Block(), position, MeterCallbacks()),
                     "Reference " + QString::number(position) + " subtracted from " + taking +
                         " blocks in %1");
        break;
    }
    default:
        return;
    }
    // A new mark can make tag 5 available and a result box changes the current list, so the items
    // are updated now and not only when the menu next opens.
    UpdateBlocksMenu();
}
