// TCommandContext: what the menu commands work through: the session, the settings, the
// questions, the status line, the meter, the window they ask over and the dialogs' memory.
#pragma once

#include "core/boxes/TBox.h"
#include "core/export/TExportMeter.h"
#include "core/model/TFrameSpan.h"
#include "gui/base/TQuestions.h"

#include <QString>
#include <exception>
#include <functional>

class QWidget;
class TFramesDialog;
class TMultiOpenDialog;
class TSession;
struct TSettings;

// The open, save and export dialogs as the commands ask them (titles, filters, the folders and
// filters last used), and the two dialogs that keep state between runs.
struct TCommandDialogs {
    TFileRequest DlgOpen;
    TFileRequest DlgSave;
    TFileRequest DlgExpo;
    TMultiOpenDialog* DlgOpenMultiplay = nullptr;
    TFramesDialog* DlgFrames = nullptr;
};

// A command reads and changes the session, the settings and the dialogs' memory, asks through
// Ask() over Window, and tells the user through ShowStatus and Meter. It never reaches into the
// window that holds it: the few things of the window it needs come as functions.
struct TCommandContext {
    TSession& Session;
    TSettings& Settings;
    TCommandDialogs& Dialogs;
    // The parent of every question and dialog.
    QWidget* Window = nullptr;
    // A title (asTitle) or a transient message in the status panel.
    std::function<void(bool asTitle, const QString& text)> ShowStatus;
    // The progress meter of long commands.
    std::function<TExportMeter()> Meter;
    // The block of the grid's current cell (0-based; not checked against the box).
    std::function<int()> CurrentBlock;
    // The grid's view.
    std::function<TViewType()> View;
    // Settings().RecentFiles changed.
    std::function<void()> RecentFilesChanged;

    TQuestions& Ask() const { return TQuestions::Current(); }
    // The functions above, each with a harmless answer where the window gave none.
    void Status(bool asTitle, const QString& text) const {
        if (ShowStatus) ShowStatus(asTitle, text);
    }
    TExportMeter Progress() const { return Meter ? Meter() : TExportMeter{}; }
    int Block() const { return CurrentBlock ? CurrentBlock() : 0; }
    TViewType ViewOf() const { return View ? View() : dvReal; }
    // An error shown in a message box.
    void ReportError(const QString& text) const;
    // An export or plot that failed: "Error during exporting to Plot" in the status panel, then the
    // error's own message.
    void ExportFailed(const std::exception& error) const;
    // The box commands' questions, asked over Window.
    TBoxPrompts Prompts() const;
};
