// The pieces of the frames table in CSV form.
#include "batch/CsvTable.h"

#include "core/base/Utils.h"

#include <charconv>

// Makes the pieces of a CSV row: the two Append functions add to the caller's line, Latin1ToUtf8
// returns new text, and none keeps state.
void AppendCsvField(std::string& line, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (const char c : text) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            // The byte 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

void AppendCsvNumber(std::string& line, double value) {
    line += ShortestText(value);
}
