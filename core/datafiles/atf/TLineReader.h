// TLineReader: the lines of a text file, read in large pieces, each line at most a given length.
#pragma once

#include "core/datafiles/TReadOnlyFile.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

class TLineReader {
public:
    // Reads file from its current position, which is the start of line number firstLine. A line
    // longer than maxLineBytes throws EDataFileError naming fileName, the line and the limit, so
    // that the buffer never grows past it.
    TLineReader(TReadOnlyFile& file, const std::filesystem::path& fileName,
                std::size_t maxLineBytes, std::int64_t firstLine = 1, std::int64_t offset = 0);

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
    [[noreturn]] void TooLong() const;

    TReadOnlyFile& m_File;
    const std::filesystem::path& m_FileName;
    std::size_t m_MaxLineBytes;
    std::vector<char> m_Buffer;
    std::size_t m_Begin = 0, m_End = 0;
    bool m_AtEnd = false;
    std::int64_t m_Line;
    std::int64_t m_Offset;
};
