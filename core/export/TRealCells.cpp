// TRealCells: two-decimal cells from exact hundredths, the library for the rest.
#include "core/export/TRealCells.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace

// Dekker's product: a split into two halves of 26 bits, each of whose products with 100 is exact.
double TRealCells::ProductError(double a, double p) {
    constexpr double kSplit = 134217729.0; // 2^27 + 1
    const double c = kSplit * a;
    const double high = c - (c - a);
    const double low = a - high;
    return (high * 100.0 - p) + low * 100.0;
}

TRealCells::TRealCells(std::string_view separator)
    : m_Separator(separator), m_SeparatorWidth(CharacterCount(separator)) {}

char* TRealCells::PutWideHundredths(char* out, std::int64_t hundredths) const {
    // The text from its end: two decimals, the separator, the whole part, the sign.
    char text[48];
    char* end = text + sizeof text;
    const bool negative = hundredths < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths)
                                             : static_cast<std::uint64_t>(hundredths);
    const char* p = PutBackward(end, magnitude, negative, m_Separator);
    const std::size_t bytes = static_cast<std::size_t>(end - p);
    const std::size_t width = bytes - m_Separator.size() + m_SeparatorWidth;
    if (width < kCellWidth) {
        std::memset(out, ' ', kCellWidth - width);
        out += kCellWidth - width;
    }
    std::memcpy(out, p, bytes);
    return out + bytes;
}

void TRealCells::Append(std::string& out, double value) const {
    std::int64_t hundredths = 0;
    if (!Hundredths(value, hundredths)) {
        AppendByLibrary(out, value);
        return;
    }
    const std::size_t size = out.size();
    out.resize(size + MaxHundredthsBytes());
    char* end = PutHundredths(out.data() + size, hundredths);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void TRealCells::AppendByLibrary(std::string& out, double value) const {
    // to_chars rounds the exact value to the nearest and an exact half to the even neighbour. Only
    // an odd number of eighths lies exactly halfway between two hundredths: such a value is
    // replaced by the hundredth above it in magnitude, so that halves go away from zero.
    const double eighths = std::fabs(value) * 8;
    if (eighths < 1e15 && eighths == std::floor(eighths) && std::fmod(eighths, 2.0) == 1.0)
        value = std::copysign((std::floor(std::fabs(value) * 100) + 1) / 100, value);
    // The largest double in fixed notation has 309 integer digits.
    char digits[400];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    const char* first = digits;
    std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    if (length == 5 && std::memcmp(digits, "-0.00", 5) == 0) {
        ++first;
        --length;
    }
    const char* point = static_cast<const char*>(std::memchr(first, '.', length));
    if (point == nullptr || m_Separator == ".") { // "inf", "nan"
        const std::size_t width = point == nullptr ? length : length - 1 + m_SeparatorWidth;
        if (width < kCellWidth) out.append(kCellWidth - width, ' ');
        out.append(first, length);
        return;
    }
    const std::size_t head = static_cast<std::size_t>(point - first);
    const std::size_t tail = length - head - 1;
    const std::size_t width = head + m_SeparatorWidth + tail;
    if (width < kCellWidth) out.append(kCellWidth - width, ' ');
    out.append(first, head);
    out.append(m_Separator);
    out.append(point + 1, tail);
}
