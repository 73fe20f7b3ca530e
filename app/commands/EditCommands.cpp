// TEditCommands: the edit and selection commands.
#include "app/commands/EditCommands.h"

#include "core/session/TSession.h"

// Binds the edit commands straight to session calls, except renaming, which first asks for a text.
// The session is captured by reference and this object by pointer, so both must outlive the
// table's use of the actions. Paste reads the current block when it runs, not when it is
// registered.
void TEditCommands::AddTo(TCommandTable& table) {
    TSession& session = m_Context.Session;
    const auto block = [this] { return m_Context.Block(); };
    table.Add(TCommand::EditCut, [&session] { session.Cut(); });
    table.Add(TCommand::EditCopy, [&session] { session.Copy(); });
    table.Add(TCommand::EditPaste, [&session, block] { session.Paste(block()); });
    table.Add(TCommand::EditPasteSpecial, [&session] { session.PasteSpecial(); });
    table.Add(TCommand::EditDelete, [&session] { session.Delete(); });
    table.Add(TCommand::EditSelectAll, [&session] { session.SelectAll(); });
    table.Add(TCommand::EditInvertSelection, [&session] { session.InvertSelection(); });
    table.Add(TCommand::ToolsRenameBox, [this] { RenameBox(); });
}

void TEditCommands::RenameBox() {
    const TBoxSet& boxes = m_Context.Session.Boxes();
    const int index = boxes.ItemIndex();
    if (index < 1) return;
    QString value = QString::fromStdString(boxes.ShownName(index));
    // value goes in as the default and comes back as the answer; cancelling leaves the name alone.
    if (m_Context.Ask().InputQuery(m_Context.Window, QString(), QString(), value))
        m_Context.Session.RenameCurrent(value.toStdString());
}
