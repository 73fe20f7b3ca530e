// TFileCommands: the File menu: new boxes, opening and appending files, Open Multiplay, Recent
// Files, closing boxes; the files dropped on the window and those of the command line.
#pragma once

#include "app/commands/TCommandContext.h"
#include "app/commands/TCommandTable.h"

#include <QStringList>

class TFileCommands {
public:
    explicit TFileCommands(const TCommandContext& context) : m_Context(context) {}
    void AddTo(TCommandTable& table);

    void NewBox();
    void NewFile();
    void Open();
    void Append();
    void OpenMultiplay();
    void CloseBox();
    void CloseFile();
    // What File > Open does with files chosen another way (dropped on the window, the command
    // line): the boxes of the files replace every box (asking first when a box holds work), the
    // first new box is shown and the title is named after the first file; a file that fails
    // leaves the boxes as they were. Each opened file goes first in Recent Files.
    void OpenFiles(const QStringList& files);
    // File > Recent Files, item index (0 the most recent): opens that file; a file that is gone is
    // reported (" not exists!") and leaves the list.
    void OpenRecentFile(int index);

private:
    // Asks for one file with the open dialog titled title; empty when cancelled.
    QString AskFile(const QString& title);
    void AddRecentFiles(const QStringList& files);

    TCommandContext m_Context;
};
