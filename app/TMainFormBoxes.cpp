// TMainForm: the box commands: the File, Edit and Select menus, Tools with Plots, and Set Frames.
#include "app/TMainForm.h"

#include "gui/base/FilePaths.h"

#include "app/TMainFormParts.h"
#include "app/TParamsForm.h"
#include "core/boxes/BlockEdits.h"
#include "core/boxes/BoxNames.h"
#include "core/boxes/TBox.h"
#include "gui/controls/TMultiOpenDialog.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The folder part of a path, as the dialogs keep it: without a trailing "/" except the root.
QString DirectoryOf(const QString& file) {
    const QString dir = QFileInfo(file).absolutePath();
    return dir;
}

} // namespace

// Appends boxes to the bar without selecting one; the callers do that. An empty name makes one
// empty box. The result is false when the file gave no box, which keeps it out of the recent
// files.
bool TMainForm::AddBox(const QString& fileName) {
    if (fileName.isEmpty()) {
        TBox box = MakeEmptyBox(m_BoxCounter);
        SBPanel->AddButton(Q(box.Name), std::make_unique<TBlockList>(std::move(box.List)));
        return true;
    }
    // The whole file is loaded before the first button is added, so an exception from loading
    // leaves the bar unchanged.
    std::vector<TBox> boxes = LoadBoxes(ToPath(fileName), Prompts(), ReadOptions());
    for (TBox& box : boxes) {
        SBPanel->AddButton(Q(ShownBoxName(box.Name, box.Channel)),
                           std::make_unique<TBlockList>(std::move(box.List)));
        // The bar shows at most 12 characters; the whole name is a hover away.
        TListButton* button = SBPanel->Button(SBPanel->Count() - 1);
        button->setToolTip(Q(box.Name));
        // The recording, for the file column of the CSV tables.
        button->setProperty(kSourceFileProperty, fileName);
    }
    return !boxes.empty();
}

void TMainForm::DiscardAllBoxes() {
    // The grid lets go of its list before the bar is reset; the other way round it could still
    // point at a list that has gone.
    Boxes->SetBlocks(nullptr);
    SBPanel->ResetButtons();
    SBPanel->SetItemIndex(0);
}

// Adds to whatever the bar holds: Append calls it directly, Open by way of OpenFiles, which
// discards the old boxes first.
void TMainForm::OpenSelectedFiles(const QStringList& files) {
    // The count before loading lets OpenedItemIndex tell the new boxes from those already there.
    const int before = SBPanel->Count();
    if (!files.isEmpty()) DlgOpen.InitialDir = DirectoryOf(files.front());
    for (const QString& file : files)
        if (AddBox(file)) AddRecentFile(file);
    SBPanel->SetItemIndex(OpenedItemIndex(before, SBPanel->Count()));
}

void TMainForm::OpenFiles(const QStringList& files) {
    if (files.isEmpty()) return;
    DiscardAllBoxes();
    m_BoxCounter = 1;
    OpenSelectedFiles(files);
    // Also when the file made no box (Try repair answered No).
    ShowStatus(true, files.front());
}

void TMainForm::AddRecentFile(const QString& file) {
    // Stored as an absolute path, so that the entry still finds the file when the program runs
    // from another folder.
    m_Settings.AddRecentFile(S(QFileInfo(file).absoluteFilePath()));
    UpdateRecentMenu();
}

void TMainForm::OpenRecentFile(int index) {
    auto& recent = m_Settings.RecentFiles;
    if (index < 0 || index >= static_cast<int>(recent.size())) return;
    // Taken out of the list before OpenFiles, which goes on to AddRecentFile and so changes the
    // list that index refers to.
    const QString file = Q(recent[static_cast<std::size_t>(index)]);
    if (!QFileInfo::exists(file)) {
        // A file that has gone loses its entry, and the return keeps the open boxes, which
        // OpenFiles would have discarded.
        recent.erase(recent.begin() + index);
        UpdateRecentMenu();
        TQuestions::Current().Message(this, Q(NotExistsText(ToPath(file))), TMsgStyle::Error, mbOK);
        return;
    }
    OpenFiles({file});
    SBPanel->Arrange();
}

// Every known command ends in Arrange, also when the user cancels; an unknown tag returns without
// it.
void TMainForm::MMFileClick(int tag) {
    TQuestions& ask = TQuestions::Current();
    switch (tag) {
    case 11: // New > Box
        AddBox("");
        SBPanel->SetItemIndex(SBPanel->Count() - 1);
        break;
    case 12: // New > File
        DiscardAllBoxes();
        ShowStatus(true, "");
        AddBox("");
        SBPanel->SetItemIndex(SBPanel->Count() - 1);
        break;
    case 2:   // Open
    case 4: { // Append
        // Works on a copy, so a cancelled dialog leaves DlgOpen as it was. After a choice the
        // filter is copied back here and the folder in OpenSelectedFiles.
        TFileRequest request = DlgOpen;
        request.Title = tag == 2 ? "Open" : "Append";
        request.OverwritePrompt = false;
        if (!ask.OpenFile(this, request)) break;
        DlgOpen.FilterIndex = request.FilterIndex;
        if (tag == 2) {
            OpenFiles({request.FileName});
        } else {
            OpenSelectedFiles({request.FileName});
        }
        break;
    }
    case 5: { // Open Multiplay
        if (!DlgOpenMultiplay->Execute(this)) break;
        const QStringList files = DlgOpenMultiplay->Files();
        if (DlgOpenMultiplay->ListFileName().isEmpty() && !files.isEmpty())
            DlgOpenMultiplay->SetInitialDir(DirectoryOf(files.front()));
        DiscardAllBoxes();
        ShowStatus(true, DlgOpenMultiplay->ListFileName());
        bool any = false;
        for (const QString& file : files) {
            if (QFileInfo::exists(file)) {
                // AddBox stands first in the "||" so that it runs for every file; with any first,
                // the files after the first success would be skipped.
                Guard([&] { any = AddBox(file) || any; });
            } else {
                ask.Message(this, Q(NotExistsText(ToPath(file))), TMsgStyle::Error, mbOK);
            }
        }
        m_BoxCounter = 1;
        // Box 0 is the trash, so the first loaded box is at 1. Without a loaded box the selection
        // falls back to 0.
        SBPanel->SetItemIndex(any && SBPanel->Count() > 1 ? 1 : 0);
        break;
    }
    case 31: { // Close > Box
        const int index = SBPanel->ItemIndex();
        if (index < 0) break;
        const QString name = SBPanel->Button(index) ? SBPanel->Button(index)->text() : QString();
        if (ask.Message(this, Q(CloseBoxText(S(name))), TMsgStyle::Confirmation, mbYes | mbNo) !=
            mbYes)
            break;
        // Box 0 is the trash that Cut and Delete are given, so it stays even after a Yes.
        if (index > 0) SBPanel->DeleteButton(index);
        break;
    }
    case 32: // Close > File
        DiscardAllBoxes();
        SBPanel->SetItemIndex(SBPanel->Count() - 1);
        ShowStatus(true, "");
        break;
    case 99: // Exit
        close();
        break;
    default:
        return;
    }
    SBPanel->Arrange();
}

// Works on the current list, with box 0 as the trash. Cut and Delete are told when the two are the
// same list. The grid is given the list again only when a command reports a change, which Copy
// does not.
void TMainForm::MMEditClick(int tag) {
    TBlockList* current = CurrentList();
    if (!current) return;
    TBlockList* trash = SBPanel->Lists(0);
    const bool inTrash = SBPanel->ItemIndex() == 0;
    bool changed = false;
    switch (tag) {
    case 1:
        changed = CutBlocks(*current, m_BlockClipboard, *trash, inTrash);
        break;
    case 2:
        (void)CopyBlocks(*current, m_BlockClipboard);
        break;
    case 3:
        changed = PasteBlocks(*current, m_BlockClipboard, Boxes->BlockIndex(Boxes->CurrentCell()));
        break;
    case 4: // Paste Special
        // Checked before AddBox, so that an empty clipboard does not leave an empty box behind.
        if (m_BlockClipboard.empty()) return;
        AddBox("");
        SBPanel->SetItemIndex(SBPanel->Count() - 1);
        // Selecting the new box has changed the current list. The old pointer would paste into the
        // box the user came from and show that one in the grid.
        current = CurrentList();
        changed = PasteBlocks(*current, m_BlockClipboard, Boxes->BlockIndex(Boxes->CurrentCell()));
        SBPanel->Arrange();
        break;
    case 5:
        changed = DeleteBlocks(*current, *trash, inTrash);
        break;
    default:
        return;
    }
    if (changed) Boxes->SetBlocks(current);
}

void TMainForm::MMSelectClick(int tag) {
    TBlockList* current = CurrentList();
    if (!current) return;
    bool changed = false;
    if (tag == 1)
        changed = SelectAllBlocks(*current);
    else if (tag == 2)
        changed = InvertSelection(*current);
    else
        return;
    // The list keeps the same blocks, so a recount is enough and the grid need not be given the
    // list again.
    if (changed) Boxes->RecountSelected();
}

void TMainForm::MMExportSetFramesClick() {
    TBlockList* current = CurrentList();
    // Without a current box the dialog gets an empty list, not a null pointer.
    const TBlockList samples = current ? SetFramesBlocks(*current) : TBlockList{};
    DlgFrames->SetTitle(QApplication::applicationName());
    DlgFrames->SetBlocks(&samples);
    // The samples live only for this command: the dialog lets go of them on every path.
    struct TRelease {
        TFramesDialog* Dialog;
        // Locals go in reverse order, so this runs while samples still exists, also when Execute
        // throws. Declaring release before samples would turn that round.
        ~TRelease() { Dialog->SetBlocks(nullptr); }
    } release{DlgFrames};
    if (DlgFrames->Execute(this)) Boxes->update();
}

void TMainForm::MMToolsClick(int tag) {
    switch (tag) {
    case 1:
        Boxes->EditLayout();
        break;
    case 2:
        SBPanel->RenameCurrent();
        break;
    case 9: {
        CollectSettings();
        // Kept from before the dialog, which writes into m_Settings; the comparison below needs
        // the old value.
        const bool axes = m_Settings.PlotAxes;
        if (!RunOptionsDialog(this, m_Settings)) break;
        // Only what the dialog edits: the window stays where it is.
        ApplyGridOptions();
        // A change of the plots' axes goes to the open plot windows too.
        TPlot::SetNewWindowAxes(m_Settings.PlotAxes);
        if (m_Settings.PlotAxes != axes)
            for (QWidget* plot : TPlotWindows::Instance().Plots())
                if (auto* p = qobject_cast<TPlot*>(plot)) p->SetAxes(m_Settings.PlotAxes);
        // Written at once rather than at exit. An error in saving leaves from here with the new
        // options already applied.
        SaveSettings();
        Boxes->update();
        break;
    }
    default:
        break;
    }
}

QRect TMainForm::WorkArea() const {
    // Falls back from the window's own screen to the primary one, then to a fixed 1024 x 768, so
    // that Tile and Cascade get an area even without a screen.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Acts on the plot windows of the shared TPlotWindows instance, not on the boxes. Only Tile
// depends on a setting, its direction.
void TMainForm::MMToolsPlotsClick(int tag) {
    TPlotWindows& plots = TPlotWindows::Instance();
    switch (tag) {
    case 1:
        plots.Tile(m_Settings.TileVertical, WorkArea());
        break;
    case 2:
        plots.Cascade(WorkArea());
        break;
    case 3:
        plots.CloseAll();
        break;
    default:
        break;
    }
}
