// TFileSelectionEvent: the handler that describes a file clicked in the multi-file open window.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Describes a clicked file: sender is the window, fileName the path of the clicked entry, info
// empty on entry; the handler writes the one-line description into info, and may add a second
// line after a line end (the file's comment and tags), which the window shows below the first.
using TFileSelectionEvent =
    std::function<void(QObject* sender, const QString& fileName, QString& info)>;
