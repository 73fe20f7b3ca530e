// TLineReader: a buffer that grows only for a line longer than itself.
#include "core/datafiles/atf/TLineReader.h"

#include "core/datafiles/TFileReader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Hands out lines as views into one buffer, whose bytes from m_Begin to m_End are read but not yet
// returned. Next looks there for a line end and calls Fill when there is none; Fill moves those
// bytes to the front and reads more behind them. That can move or reallocate the text, so Next
// carries positions across it as distances from m_Begin.
constexpr std::size_t kReadBytes = 1 << 20;

} // namespace

TLineReader::TLineReader(TReadOnlyFile& file, const std::filesystem::path& fileName,
                         std::size_t maxLineBytes, std::int64_t firstLine, std::int64_t offset)
    : m_File(file), m_FileName(fileName), m_MaxLineBytes(maxLineBytes), m_Buffer(kReadBytes),
      m_Line(firstLine - 1), m_Offset(offset) {}

void TLineReader::TooLong() const {
    throw EDataFileError(m_FileName, "line " + std::to_string(m_Line + 1) + " is longer than the " +
                                         std::to_string(m_MaxLineBytes >> 20) +
                                         " MiB a line may hold");
}

bool TLineReader::Fill() {
    if (m_AtEnd) return false;
    if (m_Begin > 0) {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_Begin, m_End - m_Begin);
        m_End -= m_Begin;
        m_Begin = 0;
    }
    if (m_End > m_MaxLineBytes) TooLong();
    // With 600 KiB unread in a 1 MiB buffer, 424 KiB are free, under half of kReadBytes, so it
    // doubles. The cap leaves at least kReadBytes free after the check above, so a read of 0 bytes
    // means the end of the file, not a full buffer.
    if (m_Buffer.size() - m_End < kReadBytes / 2)
        m_Buffer.resize(std::min(m_Buffer.size() * 2, m_MaxLineBytes + kReadBytes));
    const std::size_t got = m_File.ReadFully(m_Buffer.data() + m_End, m_Buffer.size() - m_End);
    if (got == 0) m_AtEnd = true;
    m_End += got;
    return got > 0;
}

bool TLineReader::Next(std::string_view& line) {
    std::size_t scanned = m_Begin;
    for (;;) {
        const char* begin = m_Buffer.data() + scanned;
        const char* end = m_Buffer.data() + m_End;
        const char* stop = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
        if (stop != end) {
            const std::size_t at = static_cast<std::size_t>(stop - m_Buffer.data());
            // A CR at the end of the buffer may be the first half of a CR LF.
            if (*stop == '\r' && at + 1 == m_End && !m_AtEnd) {
                const std::size_t kept = at - m_Begin;
                Fill();
                // Looks at the CR again, now with its successor or with m_AtEnd set, which ends
                // the wait.
                scanned = m_Begin + kept;
                continue;
            }
            const std::size_t endBytes =
                (*stop == '\r' && at + 1 < m_End && m_Buffer[at + 1] == '\n') ? 2 : 1;
            // Fill can read past the limit, so a complete line is measured too.
            if (at - m_Begin > m_MaxLineBytes) TooLong();
            line = std::string_view(m_Buffer.data() + m_Begin, at - m_Begin);
            m_Offset += static_cast<std::int64_t>(at - m_Begin + endBytes);
            m_Begin = at + endBytes;
            ++m_Line;
            return true;
        }
        const std::size_t kept = m_End - m_Begin;
        if (!Fill()) {
            // A file that ends with a line end gives no extra empty line.
            if (m_Begin == m_End) return false;
            if (m_End - m_Begin > m_MaxLineBytes) TooLong();
            line = std::string_view(m_Buffer.data() + m_Begin, m_End - m_Begin);
            m_Offset += static_cast<std::int64_t>(m_End - m_Begin);
            m_Begin = m_End;
            ++m_Line;
            return true;
        }
        // The kept bytes hold no line end, so only new ones are searched.
        scanned = m_Begin + kept;
    }
}
