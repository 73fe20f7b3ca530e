// TCellWriter: cell formatting with std::to_chars.
#include "core/export/TCellWriter.h"

#include <cmath>

#include "core/base/Errors.h"

#include <charconv>
#include <cstring>
#include <sstream>

namespace {
constexpr std::size_t kFlushSize = 1 << 16;

// The characters of a UTF-8 text: the locale's time texts may hold letters of several bytes.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    return count;
}
} // namespace

TCellWriter::TCellWriter(std::ostream& out, const TTextFormat& format)
    : m_Out(out), m_Separator(format.DecimalSeparator) {
    // Cells are 10 characters wide: a separator of several UTF-8 bytes counts as its characters.
    m_SeparatorWidth = CharacterCount(m_Separator);
    m_Buffer.reserve(kFlushSize + 1024);
}

void TCellWriter::Pad(std::size_t length) {
    if (length < kCellWidth) m_Buffer.append(kCellWidth - length, ' ');
}

void TCellWriter::TextCell(std::string_view text) {
    Pad(CharacterCount(text));
    m_Buffer.append(text);
    FlushIfFull();
}

void TCellWriter::IntegerCell(std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    Pad(length);
    m_Buffer.append(digits, length);
    FlushIfFull();
}

void TCellWriter::RealCell(double value) {
    // A value exactly halfway between two hundredths is rounded away from zero (0.625 is written
    // 0.63), as a two-decimal number is written by hand; to_chars alone would go to the even
    // neighbour. Only an odd number of eighths can lie exactly halfway.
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
    if (m_Separator == ".") {
        Pad(length);
        m_Buffer.append(first, length);
    } else {
        const char* point = static_cast<const char*>(std::memchr(first, '.', length));
        if (point == nullptr) { // "inf", "nan"
            Pad(length);
            m_Buffer.append(first, length);
        } else {
            const std::size_t head = static_cast<std::size_t>(point - first);
            const std::size_t tail = length - head - 1;
            Pad(head + m_SeparatorWidth + tail);
            m_Buffer.append(first, head);
            m_Buffer.append(m_Separator);
            m_Buffer.append(point + 1, tail);
        }
    }
    FlushIfFull();
}

void TCellWriter::Raw(std::string_view text) {
    m_Buffer.append(text);
    FlushIfFull();
}

void TCellWriter::EndLine() {
    m_Buffer.append("\r\n", 2);
    FlushIfFull();
}

void TCellWriter::FlushIfFull() {
    if (m_Buffer.size() >= kFlushSize) Flush();
}

void TCellWriter::Flush() {
    if (!m_Buffer.empty()) {
        m_Out.write(m_Buffer.data(), static_cast<std::streamsize>(m_Buffer.size()));
        m_Buffer.clear();
    }
    if (!m_Out) throw EInOutError("Unable to write the export");
}

std::string FormatRealCell(double value, const TTextFormat& format) {
    std::ostringstream unused;
    TCellWriter writer(unused, format);
    writer.RealCell(value);
    return std::string(writer.Pending());
}
