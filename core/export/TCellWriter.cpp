// TCellWriter: cell formatting into one reusable buffer.
#include "core/export/TCellWriter.h"

#include "core/base/Errors.h"

#include <charconv>
#include <sstream>

namespace {
// The size is tested after an append, so the buffer passes this threshold by the rest of the last
// piece.
constexpr std::size_t kFlushSize = 1 << 16;

// The characters of a UTF-8 text: the locale's time texts may hold letters of several bytes.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
    // as one character.
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    return count;
}
} // namespace

TCellWriter::TCellWriter(std::ostream& out, const TTextFormat& format)
    : m_Out(out), m_Reals(format.DecimalSeparator) {
    m_Buffer.reserve(kFlushSize + 1024);
}

void AppendTextCell(std::string& text, std::string_view cell) {
    const std::size_t width = CharacterCount(cell);
    // The test also keeps the unsigned subtraction from wrapping when the text is wider than the
    // cell.
    if (width < TCellWriter::kCellWidth) text.append(TCellWriter::kCellWidth - width, ' ');
    text.append(cell);
}

void AppendIntegerCell(std::string& text, std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so std::to_chars cannot run out
    // of room and its error code needs no test.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    if (length < TCellWriter::kCellWidth) text.append(TCellWriter::kCellWidth - length, ' ');
    text.append(digits, length);
}

void TCellWriter::TextCell(std::string_view text) {
    AppendTextCell(m_Buffer, text);
    FlushIfFull();
}

void TCellWriter::IntegerCell(std::int64_t value) {
    AppendIntegerCell(m_Buffer, value);
    FlushIfFull();
}

void TCellWriter::RealCell(double value) {
    m_Reals.Append(m_Buffer, value);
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

// There is no flush on destruction: text below the threshold reaches the stream only through this
// call. The stream is tested even with an empty buffer, so a failure of an earlier write is still
// reported.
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
