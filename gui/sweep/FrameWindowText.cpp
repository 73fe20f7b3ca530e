// FrameWindowText: the text of a frame's window and its reading.
#include "gui/sweep/FrameWindowText.h"

#include "core/base/Utils.h"
#include "core/export/FramesExport.h"

#include <charconv>
#include <cmath>

namespace {

// Writes the value in fixed notation and strips trailing zeros: 10.25 becomes "10.2500", then
// "10.25", and 1 becomes "1.0000", then "1".
std::string Number(double value, std::string_view decimalSeparator) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    std::string text(buffer, result.ptr);
    // Without this check, a text with no point, such as "inf", would go through trimming meant for
    // decimals.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
    if (text == "-0") text = "0";
    const auto dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, decimalSeparator);
    return text;
}

} // namespace

std::string FrameWindowText(TFrameSpan span, std::string_view decimalSeparator) {
    return Number(span.Start, decimalSeparator) + " - " + Number(span.Finish, decimalSeparator);
}

std::optional<TFrameSpan> ParseFrameWindow(std::string_view text,
                                           std::string_view decimalSeparator) {
    text = TrimBlanks(text);
    // The size check keeps the subtraction from wrapping around on a shorter text.
    if (text.size() >= 2) {
        const std::string_view end = text.substr(text.size() - 2);
        if ((end[0] == 'm' || end[0] == 'M') && (end[1] == 's' || end[1] == 'S'))
            text = TrimBlanks(text.substr(0, text.size() - 2));
    }
    // The first place where the text splits into two numbers.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // The scan starts at index 1, so a leading minus stays the sign of the first number:
        // "-5-10" splits at the second minus into -5 and 10. A separator whose two sides do not
        // both parse is passed over and the scan goes on.
        const char c = text[i];
        if (c != '-' && c != ';' && c != ' ' && c != '\t') continue;
        const std::optional<double> start = ParseX(text.substr(0, i), decimalSeparator);
        if (!start) continue;
        const std::optional<double> finish = ParseX(text.substr(i + 1), decimalSeparator);
        if (finish) return TFrameSpan{*start, *finish};
    }
    return std::nullopt;
}
