// The texts of boxes and of the status panel.
#include "core/boxes/BoxNames.h"

std::string NotExistsText(const std::filesystem::path& file) {
    return file.string() + " not exists!";
}

std::string CloseBoxText(std::string_view boxName) {
    return "Do you want close " + std::string(boxName) + "-box?";
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string FileNamePart(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string BoxNameOfFile(const std::filesystem::path& fileName) {
    return UpperCase(FileNamePart(fileName.string()));
}

std::string EmptyBoxName(int counter) {
    return "Data" + std::to_string(counter);
}

namespace {

// The first chars UTF-8 characters of text.
std::string_view FirstChars(std::string_view text, int chars) {
    std::size_t end = 0;
    for (int n = 0; end < text.size() && n < chars; ++n) {
        ++end;
        // Continuation bytes (10xxxxxx) belong to the character before them.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

int CharCount(std::string_view text) {
    int n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

std::string ShownBoxName(std::string_view name) {
    return std::string(FirstChars(name, kBoxNameChars));
}

std::string ShownBoxName(std::string_view name, std::string_view channel) {
    const std::string suffix = " " + std::string(channel);
    const bool named = !channel.empty() && name.size() > suffix.size() &&
                       name.substr(name.size() - suffix.size()) == suffix;
    // The channel keeps its place when it leaves a few characters of the file's name.
    const int room = kBoxNameChars - CharCount(suffix);
    if (!named || room < 3) return ShownBoxName(name);
    return std::string(FirstChars(name.substr(0, name.size() - suffix.size()), room)) + suffix;
}

std::string BlockCounterText(int selectedCount, int blockCount) {
    return std::to_string(selectedCount) + " : " + std::to_string(blockCount);
}

std::string TitleNameOf(std::string_view saveDir, std::string_view text) {
    std::string name = FileNamePart(text.empty() ? std::string_view("untitled") : text);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    name += '.';
    name += kTitleExtension;
    std::string title(saveDir);
    if (title.empty() || title.back() != '/') title += '/';
    return title + name;
}
