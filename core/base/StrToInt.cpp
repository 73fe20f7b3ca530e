// Integer texts: the settings file's form and the dialogs' StrToInt.
#include "core/base/StrToInt.h"

#include <charconv>
#include <cstdint>

// The sign is taken off first, so the decimal and the hexadecimal form share it: "-0x10" gives
// -16. The text is a view, so trimming its front copies nothing.
std::optional<int> ParseProfileInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // At least one character must follow the "0x". A bare "0x" goes on to the decimal branch,
    // where reading stops at the "x" and the end check refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        std::uint32_t value = 0;
        const auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), value, 16);
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        // 32 bits as they stand: "0xFFFFFFFF" is -1.
        const auto bits = negative ? 0u - value : value;
        return static_cast<int>(bits);
    }
    // from_chars takes a minus of its own for a signed type, so without this check "--5" would
    // pass and give 5.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // 64 bits hold 2147483648, so "-2147483648" can be read without its sign and negated before
    // the range check.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

int StrToInt(std::string_view text) {
    std::string_view number = text;
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    if (const auto value = ParseProfileInteger(number)) return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}
