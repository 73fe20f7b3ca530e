// TFileCommands: the File menu's commands on the session's boxes.
#include "app/commands/FileCommands.h"

#include "core/boxes/BoxNames.h"
#include "core/session/TSession.h"
#include "core/settings/TSettings.h"
#include "gui/base/FilePaths.h"
#include "gui/controls/TMultiOpenDialog.h"

#include <QFileInfo>

#include <filesystem>
#include <vector>

namespace {

std::vector<std::filesystem::path> Paths(const QStringList& files) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files) paths.push_back(ToPath(file));
    return paths;
}

// A relative name is resolved against the working directory, so the dialogs are given an absolute
// folder.
QString DirectoryOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

} // namespace

void TFileCommands::AddTo(TCommandTable& table) {
    table.Add(TCommand::FileNewBox, [this] { NewBox(); });
    table.Add(TCommand::FileNewFile, [this] { NewFile(); });
    table.Add(TCommand::FileOpen, [this] { Open(); });
    table.Add(TCommand::FileAppend, [this] { Append(); });
    table.Add(TCommand::FileOpenMultiplay, [this] { OpenMultiplay(); });
    table.Add(TCommand::FileCloseBox, [this] { CloseBox(); });
    table.Add(TCommand::FileCloseFile, [this] { CloseFile(); });
}

QString TFileCommands::AskFile(const QString& title) {
    // A copy, so that the title and the cleared overwrite prompt of one command do not stay in the
    // shared dialog. Only the filter is written back, and only after a file was chosen.
    TFileRequest request = m_Context.Dialogs.DlgOpen;
    request.Title = title;
    request.OverwritePrompt = false;
    if (!m_Context.Ask().OpenFile(m_Context.Window, request)) return {};
    m_Context.Dialogs.DlgOpen.FilterIndex = request.FilterIndex;
    return request.FileName;
}

void TFileCommands::AddRecentFiles(const QStringList& files) {
    // Those that gave a box: their boxes name them as their source.
    const TBoxSet& boxes = m_Context.Session.Boxes();
    bool added = false;
    for (const QString& file : files) {
        const std::filesystem::path path = ToPath(file);
        // The search starts at 1, so box 0 never counts as a match. Paths are compared as they are
        // written, so a source spelled differently from the file is not found.
        for (int i = 1; i < boxes.Count(); ++i)
            if (boxes.Box(i).Source == path) {
                // The list gets the absolute path, so an entry still works when the program later
                // runs from another directory.
                m_Context.Settings.AddRecentFile(QFileInfo(file).absoluteFilePath().toStdString());
                added = true;
                break;
            }
    }
    // Called once after the loop however many files were added, and not at all when none was. The
    // callback may be unset.
    if (added && m_Context.RecentFilesChanged) m_Context.RecentFilesChanged();
}

void TFileCommands::NewBox() {
    m_Context.Session.Boxes().NewBox();
}

void TFileCommands::NewFile() {
    m_Context.Session.Boxes().NewFile(m_Context.Prompts());
}

void TFileCommands::Open() {
    const QString file = AskFile("Open");
    if (!file.isEmpty()) OpenFiles({file});
}

void TFileCommands::OpenFiles(const QStringList& files) {
    if (files.isEmpty()) return;
    // The folder is stored before the boxes are opened, so the next dialog starts there even if
    // the opening fails or is declined.
    m_Context.Dialogs.DlgOpen.InitialDir = DirectoryOf(files.front());
    // The recent files come second because AddRecentFiles looks for the sources of the boxes that
    // this call has just made.
    if (m_Context.Session.Boxes().Open(Paths(files), m_Context.Prompts())) AddRecentFiles(files);
}

void TFileCommands::Append() {
    const QString file = AskFile("Append");
    if (file.isEmpty()) return;
    m_Context.Dialogs.DlgOpen.InitialDir = DirectoryOf(file);
    if (m_Context.Session.Boxes().Append(ToPath(file), m_Context.Prompts())) AddRecentFiles({file});
}

void TFileCommands::OpenMultiplay() {
    TMultiOpenDialog* dialog = m_Context.Dialogs.DlgOpenMultiplay;
    // The dialog pointer may be null, and the command then does nothing, just as after a cancel.
    if (!dialog || !dialog->Execute(m_Context.Window)) return;
    const QStringList files = dialog->Files();
    // The folder follows the chosen files only when no list file is named. These files do not
    // enter Recent Files.
    if (dialog->ListFileName().isEmpty() && !files.isEmpty())
        dialog->SetInitialDir(DirectoryOf(files.front()));
    m_Context.Session.Boxes().OpenMultiplay(Paths(files), dialog->ListFileName().toStdString(),
                                            m_Context.Prompts());
}

void TFileCommands::OpenRecentFile(int index) {
    auto& recent = m_Context.Settings.RecentFiles;
    // An index outside the list is ignored, so a menu entry that no longer matches the list does
    // no harm.
    if (index < 0 || index >= static_cast<int>(recent.size())) return;
    // The name is copied out because the erase below destroys the list's entry while the message
    // still needs the text.
    const QString file = QString::fromStdString(recent[static_cast<std::size_t>(index)]);
    if (!QFileInfo::exists(file)) {
        recent.erase(recent.begin() + index);
        // The menu is told before the message appears, so it no longer offers the missing file
        // while the user reads.
        if (m_Context.RecentFilesChanged) m_Context.RecentFilesChanged();
        m_Context.ReportError(QString::fromStdString(NotExistsText(ToPath(file))));
        return;
    }
    OpenFiles({file});
}

void TFileCommands::CloseBox() {
    m_Context.Session.Boxes().CloseBox(m_Context.Prompts());
}

void TFileCommands::CloseFile() {
    m_Context.Session.Boxes().CloseFile(m_Context.Prompts());
}
