// The texts of boxes and of the status panel.
#include "core/boxes/BoxNames.h"

#include <algorithm>

// Builds the names, questions and counters that boxes and the status panel show, as plain
// functions of their arguments with no shared state. Cuts to the width of a box button go through
// FirstChars and CharCount, which count UTF-8 characters instead of bytes. The channel form of
// ShownBoxName splits a name into marks, file part and channel and shortens the file part first.
// Paths are reduced by FileNamePart before they become a box name or a title.
std::string NotExistsText(const std::filesystem::path& file) {
    return file.string() + " not exists!";
}

std::string CloseBoxText(std::string_view boxName) {
    return "Do you want close " + std::string(boxName) + "-box?";
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    // Compares with a-z directly, so the result does not depend on the locale and bytes of
    // multi-byte characters pass unchanged.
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
    // end is a byte offset that stops only between characters. With chars 0 or negative the loop
    // does not run and the result is empty.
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
    // Adds 1 for each byte that starts a character; continuation bytes add 0.
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

std::string ShownBoxName(std::string_view name) {
    return std::string(FirstChars(name, kBoxNameChars));
}

namespace {

// text without the blanks at its end.
std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The length of the result marks at the start of name, each with the blank after it.
std::size_t MarksLength(std::string_view name) {
    static constexpr std::string_view kMarks[] = {
        kAverageBoxMark, kDeviationBoxMark, kBaselineBoxMark, kReferenceBoxMark, kEventsBoxMark};
    std::size_t length = 0;
    // Marks can be stacked, so the search restarts after each one found: "SD BASE X.DAT" gives 3,
    // then 8, and ends at "X.DAT". The blank required after a mark keeps a file such as "AVGX.DAT"
    // from counting as marked.
    for (bool found = true; found;) {
        found = false;
        const std::string_view rest = name.substr(length);
        for (const std::string_view mark : kMarks)
            if (rest.size() > mark.size() && rest.starts_with(mark) && rest[mark.size()] == ' ') {
                length += mark.size() + 1;
                found = true;
                break;
            }
    }
    return length;
}

} // namespace

std::string ShownBoxName(std::string_view name, std::string_view channel) {
    const std::string suffix = " " + std::string(channel);
    // The name must be longer than the suffix, so something is left in front of the channel.
    const bool named = !channel.empty() && name.size() > suffix.size() &&
                       name.substr(name.size() - suffix.size()) == suffix;
    if (!named) return ShownBoxName(name);
    // Marks, file part, channel: the file part gives way first.
    const std::string_view rest = name.substr(0, name.size() - suffix.size());
    const std::size_t marks = std::min(MarksLength(rest), rest.size());
    const std::string_view head = rest.substr(0, marks);
    const std::string_view file = rest.substr(marks);
    // "AVG SWEEP0001 IN 0" with channel "IN 0" has room 12 - 4 - 5 = 3 and shows as "AVG SWE IN
    // 0".
    const int room = kBoxNameChars - CharCount(head) - CharCount(suffix);
    std::string shown(head);
    if (room > 0 && !TrimEnd(FirstChars(file, room)).empty()) {
        shown += TrimEnd(FirstChars(file, room));
        shown += suffix;
    } else {
        // Without a file part the channel goes in without its blank, as head is empty or already
        // ends in one: "SD SWEEP0001 Voltage 0" has room -1 and gives "SD Voltage 0".
        shown += channel;
    }
    return std::string(TrimEnd(FirstChars(shown, kBoxNameChars)));
}

std::string NumberedBoxName(std::string_view shown, int number) {
    const std::string mark = " (" + std::to_string(number) + ")";
    // The number is kept whole and the name gives way: " (10)" takes 5 characters and leaves 7.
    return std::string(TrimEnd(FirstChars(shown, kBoxNameChars - CharCount(mark)))) + mark;
}

std::string BlockCounterText(int selectedCount, int blockCount) {
    return std::to_string(selectedCount) + " : " + std::to_string(blockCount);
}

std::string TitleNameOf(std::string_view saveDir, std::string_view text) {
    std::string name = FileNamePart(text.empty() ? std::string_view("untitled") : text);
    const auto dot = name.rfind('.');
    // Only the last extension goes, so "rec.tar.gz" becomes "rec.tar.mvl", while ".cfg" keeps its
    // leading dot and becomes ".cfg.mvl".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    name += '.';
    name += kTitleExtension;
    std::string title(saveDir);
    if (title.empty() || title.back() != '/') title += '/';
    return title + name;
}
