// TListFile: the list files of the multi-file open dialog, one path per line, CR LF line ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A list file is plain text without a header: one entry (a path, kept byte for byte, case
// included) per line. The program writes every line with CR LF; when reading, LF alone also ends a
// line, an empty line is an empty entry, and a byte 26 (the old end-of-text mark) ends the list.
class TListFile {
public:
    // The entries of a list file's bytes. A last line without a line end still counts; a line end
    // just before the end (or before a byte 26) does not start another entry.
    static std::vector<std::string> Parse(std::string_view bytes);

    // The bytes of a list file: each entry followed by CR LF.
    static std::string Format(const std::vector<std::string>& entries);

    // Reads a list file. Throws EInOutError "Unable to read <file>: reason" when it cannot be
    // opened or read, and at once, without waiting, when it is no regular file (a FIFO, a device).
    static std::vector<std::string> Read(const std::filesystem::path& fileName);

    // Writes the entries through a temporary file renamed over fileName, so that any error leaves
    // an existing file as it was. An entry holding a CR, an LF or a byte 26 could not be read back
    // as the same entry: it is refused with EInOutError naming the file and the entry's line
    // (1-based), before anything is written.
    static void Write(const std::filesystem::path& fileName,
                      const std::vector<std::string>& entries);
};
