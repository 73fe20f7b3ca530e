// The six export options and their settings text.
#include "core/export/TExportOptions.h"

namespace {
// An index past the end gives the fallback, so a short or empty text is accepted.
int DigitOr(std::string_view text, std::size_t i, int fallback) {
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') return text[i] - '0';
    return fallback;
}
char Digit(int value) {
    // A value of several digits, such as 12, becomes "0"; a second character would shift the
    // options after it.
    return static_cast<char>('0' + (value >= 0 && value <= 9 ? value : 0));
}
} // namespace

TExportOptions DecodeExportOptions(std::string_view text) {
    TExportOptions o;
    o.ExportBlockTitle = DigitOr(text, 0, 0);
    o.ExportRowTitle = DigitOr(text, 1, 1);
    o.ExportAsTable = !(text.size() > 2 && text[2] == '0');
    o.ExportFrameTitle = DigitOr(text, 3, 1);
    o.ExportBlockTime = DigitOr(text, 4, 3);
    o.ExportNegate = text.size() > 5 && text[5] == '1';
    return o;
}

// The default options give "011130", which DecodeExportOptions turns back into the same six
// values.
std::string EncodeExportOptions(const TExportOptions& o) {
    return {Digit(o.ExportBlockTitle), Digit(o.ExportRowTitle),  o.ExportAsTable ? '1' : '0',
            Digit(o.ExportFrameTitle), Digit(o.ExportBlockTime), o.ExportNegate ? '1' : '0'};
}
