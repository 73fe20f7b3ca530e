// TListFile: reading and writing the list files of the multi-file open dialog.
#include "core/controls/TListFile.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/base/Utils.h"

namespace {
// Parse ends the list at the first such byte, and Write refuses an entry that holds one. Write
// spells the value out again as \x1a, so the two must stay the same.
constexpr char kEndOfText = 26;
} // namespace

std::vector<std::string> TListFile::Parse(std::string_view bytes) {
    const auto stop = bytes.find(kEndOfText);
    if (stop != std::string_view::npos) bytes = bytes.substr(0, stop);
    std::vector<std::string> entries;
    std::size_t start = 0;
    // Stopping once start reaches the size keeps a final line end from adding an entry:
    // "a\r\nb\r\n" gives a and b, while "a\n\nb" gives a, an empty entry and b.
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Only one CR goes, also from a last line that has no LF; a second CR before it would stay
        // in the entry.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        entries.emplace_back(line);
        start = lastLine ? bytes.size() : end + 1;
    }
    return entries;
}

std::string TListFile::Format(const std::vector<std::string>& entries) {
    std::string bytes;
    for (const auto& e : entries) {
        bytes += e;
        bytes += "\r\n";
    }
    return bytes;
}

std::vector<std::string> TListFile::Read(const std::filesystem::path& fileName) {
    try {
        return Parse(ReadRegularFile(fileName));
    } catch (const EInOutError& e) {
        throw EInOutError(std::string("Unable to read ") + e.what());
    }
}

void TListFile::Write(const std::filesystem::path& fileName,
                      const std::vector<std::string>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An empty entry passes: Format turns it into a bare CR LF, which Parse reads back as an
        // empty entry.
        if (entries[i].find_first_of(std::string_view("\r\n\x1a", 3)) != std::string::npos)
            throw EInOutError("Unable to write to " + fileName.string() + ": line " +
                              std::to_string(i + 1) + " holds a line break or an end-of-text byte");
    }
    const std::string bytes = Format(entries);
    WriteFileAtomically(fileName, [&](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
}
