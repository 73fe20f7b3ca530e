// TIniFile: the settings file's INI text, read and rewritten by the customary INI rules.
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The whole INI file held in memory, line by line, so that a rewrite keeps every section, key and
// line that the program does not know, in its order.
//
// Rules when reading:
// - section and key names are compared without regard to (ASCII) case;
// - of several equal keys (also across sections of the same name) the first one wins;
// - a line "[name]" opens a section; a line holding "=" is a key, name and value trimmed of blanks
//   (spaces and tabs); any other line (blank, comment, garbage) is no key and is kept as it is;
// - lines end with LF or CR LF; the last line needs no line end; any byte, NUL and byte 26
//   included, is ordinary text.
// Key names are held literally: "B & W" and "ScaleStep(%)" stand in the file as they are.
// Writing: every line ends with CR LF; a line read is written back as the same line (a lone CR
// inside it stays: it ends no line); the line ends in the names and values that WriteString is
// given (LF and CR LF) are dropped, so a value never spans lines, and a lone CR stays.
class TIniFile {
public:
    TIniFile() = default;

    // Replaces the contents with the text read from in (to its end).
    void Load(std::istream& in);
    // Replaces the contents with the file's. A file that does not exist reads as empty; one that
    // exists but cannot be read (no permission, a folder, a FIFO or a device, which are refused
    // without waiting) throws EInOutError "Unable to read <file>: reason", so that a rewrite
    // never drops keys it could not see.
    void LoadFromFile(const std::filesystem::path& fileName);

    // The text with CR LF line ends.
    void Save(std::ostream& out) const;
    // Writes the file through a temporary file renamed over it. Throws EInOutError
    // "Unable to write to <file>: reason"; the old file is then exactly as it was.
    void SaveToFile(const std::filesystem::path& fileName) const;

    // The value of the key's first occurrence, or nullopt when the section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    bool ValueExists(std::string_view section, std::string_view key) const {
        return Value(section, key).has_value();
    }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // ParseProfileInteger of the value; a missing key or a text that is no number gives fallback.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    // An integer, on when non-zero.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    // Sets the key's first occurrence, keeping its place; a new key goes after the last key of
    // the section's first occurrence, a new section at the end of the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // In decimal.
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    struct TLine {
        std::string Text;  // the line as read (without its line end), or as last written
        std::string Key;   // trimmed key name; empty for a line that is no key
        std::string Value; // trimmed value
    };
    struct TSection {
        bool HasHeader = false; // false only for the lines before the first header
        std::string Name;
        std::string Header; // the header line as read
        std::vector<TLine> Lines;
    };

    const TLine* Find(std::string_view section, std::string_view key) const;

    std::vector<TSection> m_Sections;
};
