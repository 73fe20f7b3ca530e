// JSON texts of the command line's output.
#include "batch/JsonText.h"

#include "core/base/Utils.h"

#include <cmath>
#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // 0xC0 and 0xC1 give 0, since they could only start overlong two-byte forms.
    const std::size_t n = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0                 ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 0;
    // A sequence cut off by the end of the text is refused before the loop could read past it.
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json += escape;
        } else if (c < 0x80) {
            json += static_cast<char>(c);
        } else if (const std::size_t n = Utf8Length(text, i); n > 0) {
            json.append(text.substr(i, n));
            // The loop's own step adds the last byte of the sequence.
            i += n - 1;
        } else {
            // Latin-1 codes equal Unicode code points, so two bytes suffice: 0xE9 gives 0xC3 (0xC0
            // | 3) and 0xA9 (0x80 | 0x29).
            json += static_cast<char>(0xC0 | (c >> 6));
            json += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    json += '"';
    return json;
}

std::string JsonNumber(double value) {
    // JSON has no form for NaN or infinity.
    return std::isfinite(value) ? ShortestText(value) : std::string("null");
}
