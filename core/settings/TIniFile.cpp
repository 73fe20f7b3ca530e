// TIniFile: reading, looking up, changing and rewriting the settings file's INI text.
#include "core/settings/TIniFile.h"

#include "core/base/Errors.h"
#include "core/base/StrToInt.h"
#include "core/base/TAtomicFile.h"
#include "core/base/Utils.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {

// Folds only A to Z, whatever the locale: "KEY" matches "key", while the bytes of accented letters
// must match exactly.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The text without its line ends (LF, and the CR of a CR LF), so that it stays on one line. A
// lone CR ends no line when the file is read, so it stays: the text then reads back as it is.
std::string OneLine(std::string_view s) {
    std::string result;
    result.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "a\r\nb" becomes "ab", since the CR sees the LF after it; in "a\rb" or a closing "a\r"
        // the CR stays.
        const bool lineEnd = s[i] == '\n' || (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n');
        if (!lineEnd) result += s[i];
    }
    return result;
}

// A line as it was read (a lone CR inside it included, which is text, not a line end) or as
// WriteString made it, which holds no CR or LF: either way it reads back as the same line.
void WriteLine(std::ostream& out, std::string_view line) {
    // Written by length, so a NUL inside the line does not cut it short.
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.write("\r\n", 2);
}

} // namespace

void TIniFile::Load(std::istream& in) {
    // The views taken in the loop point into this text, so it must outlive them; what is kept is
    // copied into strings.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    m_Sections.clear();
    // It also guarantees that back() below has a section to add lines to, even when the text has
    // no header.
    m_Sections.emplace_back(); // the lines before the first header
    std::size_t start = 0;
    while (start < text.size()) {
        // For "a=1\r\nb=2" the LF is at 4, the first line loses its CR and start becomes 5; the
        // last line ends at the size, 8, and start 9 ends the loop. A closing LF leaves no extra
        // empty line.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view raw(text.data() + start, end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        start = end + 1;

        const std::string_view trimmed = TrimBlanks(raw);
        if (!trimmed.empty() && trimmed.front() == '[') {
            TSection section;
            section.HasHeader = true;
            std::string_view name = trimmed.substr(1);
            // Without a "]" find gives npos and the rest of the line is the name, so "[Main" opens
            // Main. Text after the "]" survives only in Header.
            name = name.substr(0, name.find(']'));
            section.Name = TrimBlanks(name);
            section.Header = raw;
            m_Sections.push_back(std::move(section));
            continue;
        }
        TLine line;
        line.Text = raw;
        // The first "=" divides the line: "A=b=c" has key A and value "b=c". A line such as "=x"
        // gets an empty key and so counts as no key.
        const std::size_t equals = trimmed.find('=');
        if (equals != std::string_view::npos && trimmed.front() != ';') {
            line.Key = TrimBlanks(trimmed.substr(0, equals));
            line.Value = TrimBlanks(trimmed.substr(equals + 1));
        }
        m_Sections.back().Lines.push_back(std::move(line));
    }
}

void TIniFile::LoadFromFile(const std::filesystem::path& fileName) {
    std::error_code ec;
    // Only a definite "not found" reads as empty; any other status goes on to the read, which can
    // report the error.
    if (std::filesystem::status(fileName, ec).type() == std::filesystem::file_type::not_found) {
        m_Sections.clear();
        return;
    }
    std::string text;
    try {
        text = ReadRegularFile(fileName);
    } catch (const EInOutError& e) {
        // Thrown before Load is called, so the contents held in memory stay as they were.
        throw EInOutError(std::string("Unable to read ") + e.what());
    }
    std::istringstream in(std::move(text));
    Load(in);
}

void TIniFile::Save(std::ostream& out) const {
    for (const auto& section : m_Sections) {
        if (section.HasHeader) WriteLine(out, section.Header);
        for (const auto& line : section.Lines) WriteLine(out, line.Text);
    }
}

void TIniFile::SaveToFile(const std::filesystem::path& fileName) const {
    WriteFileAtomically(fileName, [this](std::ostream& out) { Save(out); });
}

// Goes on through later sections of the same name when the key is not in the first. Lines before
// the first header are never searched. The pointer leads into m_Sections, so adding lines or
// sections or loading again can invalidate it.
const TIniFile::TLine* TIniFile::Find(std::string_view section, std::string_view key) const {
    for (const auto& s : m_Sections) {
        if (!s.HasHeader || !SameName(s.Name, section)) continue;
        for (const auto& line : s.Lines)
            if (!line.Key.empty() && SameName(line.Key, key)) return &line;
    }
    return nullptr;
}

std::optional<std::string> TIniFile::Value(std::string_view section, std::string_view key) const {
    if (const TLine* line = Find(section, key)) return line->Value;
    return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    if (const TLine* line = Find(section, key)) return line->Value;
    return std::string(fallback);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
    // A first occurrence that does not parse gives fallback; later duplicates are not tried.
    if (const TLine* line = Find(section, key))
        if (const auto value = ParseProfileInteger(line->Value)) return *value;
    return fallback;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // The fallback travels as 1 or 0, so it comes back unchanged when there is no usable number.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string cleanValue = OneLine(value);
    if (const TLine* found = Find(section, key)) {
        // Find is const, but this method is not, so the line itself may be changed.
        auto* line = const_cast<TLine*>(found);
        // Value is trimmed as Load would trim it, while Text keeps the blanks given: " 5" is
        // written as "K= 5" and reads back as "5". The key keeps the spelling it has in the file.
        line->Value = TrimBlanks(cleanValue);
        line->Text = line->Key + "=" + cleanValue;
        return;
    }
    TLine line;
    line.Key = TrimBlanks(OneLine(key));
    line.Value = TrimBlanks(cleanValue);
    line.Text = line.Key + "=" + cleanValue;
    for (auto& s : m_Sections) {
        if (!s.HasHeader || !SameName(s.Name, section)) continue;
        // For the lines "; note", "A=1" and a blank one, at ends as 2, so the new key goes before
        // the blank. With no key in the section it stays 0, right under the header.
        std::size_t at = 0;
        for (std::size_t i = 0; i < s.Lines.size(); ++i)
            if (!s.Lines[i].Key.empty()) at = i + 1;
        s.Lines.insert(s.Lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        return;
    }
    // A new section goes last, set off from the text before it by a blank line.
    if (!m_Sections.empty()) {
        auto& last = m_Sections.back();
        // True for the headerless section that loading an empty text leaves; skipping it keeps the
        // file from starting with a blank line. A last section that already ends in a blank line
        // gets no second one.
        const bool empty = !last.HasHeader && last.Lines.empty();
        if (!empty && (last.Lines.empty() || !TrimBlanks(last.Lines.back().Text).empty()))
            last.Lines.push_back(TLine{});
    }
    TSection added;
    added.HasHeader = true;
    added.Name = TrimBlanks(OneLine(section));
    // Built from the cleaned, trimmed name, so the header stays on one line.
    added.Header = "[" + added.Name + "]";
    added.Lines.push_back(std::move(line));
    m_Sections.push_back(std::move(added));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}
