// TMainForm's part files: the texts between Qt's QString and the core's std::string, and the
// property of a box button that names its recording.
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

// The path of the recording a box was read from, kept on its button.
constexpr const char* kSourceFileProperty = "SourceFile";

} // namespace
