// TPlacement: reading and writing placement texts.
#include "core/model/TPlacement.h"

#include <charconv>
#include <cstdint>

namespace {
// A field read as a decimal integer, or fallback when it is not one.
int FieldValue(std::string_view field, int fallback) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    field.remove_prefix(i);
    bool negative = false;
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    if (field.empty() || field.front() < '0' || field.front() > '9') return fallback;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) return fallback;
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return fallback;
    return static_cast<int>(value);
}

// Takes the next field off the front of s: the text before the first comma, which is removed with
// the comma. Without a comma the field is empty and s stays as it is.
std::string_view NextField(std::string_view& s) {
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos) return {};
    const std::string_view field = s.substr(0, comma);
    s.remove_prefix(comma + 1);
    return field;
}
} // namespace

TPlacement ParsePlacement(std::string_view text) {
    TPlacement p;
    std::string_view s = text;
    p.Left = FieldValue(NextField(s), TPlacement::kDefaultLeft);
    p.Top = FieldValue(NextField(s), TPlacement::kDefaultTop);
    p.Width = FieldValue(NextField(s), TPlacement::kDefaultWidth);
    p.Height = FieldValue(NextField(s), TPlacement::kDefaultHeight);
    if (!s.empty() && (s.front() == 'm' || s.front() == 'p')) p.Flag = s.front();
    return p;
}

bool UsablePlacementText(std::string_view text) {
    return ParsePlacement(text).Usable();
}

std::string FormatPlacement(int left, int top, int width, int height, bool maximized) {
    std::string text;
    for (int v : {left, top, width, height}) {
        text += std::to_string(v);
        text += ',';
    }
    if (maximized) text += 'm';
    return text;
}
