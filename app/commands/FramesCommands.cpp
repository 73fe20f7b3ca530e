// TFramesCommands: the frames editor's run.
#include "app/commands/FramesCommands.h"

#include "core/session/TSession.h"
#include "core/settings/TSettings.h"
#include "gui/frames/TFramesDialog.h"

#include <QApplication>

void TFramesCommands::AddTo(TCommandTable& table) {
    table.Add(TCommand::ExportSetFrames, [this] { SetFrames(); });
}

void TFramesCommands::SetFrames() {
    TFramesDialog* dialog = m_Context.Dialogs.DlgFrames;
    if (!dialog) return;
    const TBlockList samples = m_Context.Session.SetFramesBlocks();
    dialog->SetTitle(QApplication::applicationName());
    dialog->SetBlocks(&samples);
    dialog->SetMeasureOptions(m_Context.Settings.Export.Measure);
    // The samples live only for this command: the dialog lets go of them on every path, and the
    // views are told of the frames on every path too (a cancelled edit puts them back).
    struct TAfter {
        TFramesDialog* Dialog;
        const TSession& Session;
        ~TAfter() {
            Dialog->SetBlocks(nullptr);
            Session.FramesChanged();
        }
    } after{dialog, m_Context.Session};
    dialog->Execute(m_Context.Window);
}
