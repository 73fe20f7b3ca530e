// TLineReader: the lines of a text file, read in large pieces.
#pragma once

#include "core/datafiles/TReadOnlyFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TLineReader {
public:
    // Reads file from its current position, which is the start of line number firstLine.
    explicit TLineReader(TReadOnlyFile& file, std::int64_t firstLine = 1, std::int64_t offset = 0);

    // The next line without its end (LF, CR LF or a lone CR); false at the end of the file. The
    // text stays valid until the next call.
    bool Next(std::string_view& line);
    // The 1-based number of the line last returned.
    std::int64_t LineNumber() const { return m_Line; }
    // The byte offset of the line after the one last returned.
    std::int64_t Offset() const { return m_Offset; }

private:
    // Reads more of the file behind the unread bytes; false at the end of the file.
    bool Fill();

    TReadOnlyFile& m_File;
    std::vector<char> m_Buffer;
    std::size_t m_Begin = 0, m_End = 0;
    bool m_AtEnd = false;
    std::int64_t m_Line;
    std::int64_t m_Offset;
};
