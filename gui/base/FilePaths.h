// File paths between Qt's texts and the core's std::filesystem paths, in the file system's own
// encoding.
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

inline std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

inline QString FromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}
