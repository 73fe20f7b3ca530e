// TMainForm's part files: the texts between Qt's QString and the core's std::string.
#pragma once

#include <QString>
#include <string>

// Private to the part files of TMainForm, as each file's own helpers are.
namespace {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string S(const QString& text) {
    return text.toStdString();
}

} // namespace
