// ReaderFor: the reader that reads a given data file, chosen by the file's first bytes.
#include "core/datafiles/ReaderFor.h"

#include "core/datafiles/TAbfFileReader.h"
#include "core/datafiles/TAtfFileReader.h"
#include "core/datafiles/TOskanFileReader.h"
#include "core/datafiles/TReadOnlyFile.h"

#include <cstring>
#include <exception>

namespace {

enum class EFormat { Oskan, Abf, Atf };

EFormat FormatOf(const std::filesystem::path& fileName) {
    char head[4] = {};
    try {
        TReadOnlyFile file(fileName);
        if (file.ReadFully(head, sizeof head) < sizeof head) return EFormat::Oskan;
    } catch (const std::exception&) {
        // The Oskan reader reports the file that cannot be opened when it is used.
        return EFormat::Oskan;
    }
    if (std::memcmp(head, "ABF ", 4) == 0 || std::memcmp(head, "ABF2", 4) == 0) return EFormat::Abf;
    // A text file: "ATF", blanks, then its version.
    if (std::memcmp(head, "ATF", 3) == 0 && (head[3] == '\t' || head[3] == ' '))
        return EFormat::Atf;
    return EFormat::Oskan;
}

} // namespace

std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path& fileName,
                                       const TReadOptions& options) {
    switch (FormatOf(fileName)) {
    case EFormat::Abf:
        return std::make_unique<TAbfFileReader>(options);
    case EFormat::Atf:
        return std::make_unique<TAtfFileReader>(options);
    case EFormat::Oskan:
        break;
    }
    return std::make_unique<TOskanFileReader>(options.TimeSeparator);
}
