// The formats of recordings the program reads, one row each: their names, the open dialogs'
// filters, how a file is recognised and the reader that reads it.
#pragma once

#include "core/datafiles/TFileReader.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One filter of the open dialogs: its caption and its patterns ("*.dat;*.dt").
struct TFormatFilter {
    std::string_view Caption;
    std::string_view Patterns;
};

// One format. A new format is a folder of core/datafiles with its reader, and one row here.
struct TFileFormat {
    // The reader's Summary().Format ("ABF"), and the name in lists of formats.
    std::string_view Name;
    // The name in the batch tool's help ("ABF 1 and 2").
    std::string_view HelpName;
    // The open dialogs' filters of the format alone, the first with all its patterns.
    std::vector<TFormatFilter> Filters;
    // Whether a file beginning with head (at least its first kSignatureBytes bytes, or the whole
    // file when shorter) is of this format. Null for the format without a signature (Oskan): a file
    // that no signature claims is of that format when it begins with a record of it
    // (IsOskanHead), else of no known format.
    bool (*Claims)(std::span<const unsigned char> head) = nullptr;
    std::unique_ptr<TFileReader> (*MakeReader)(const TReadOptions& options) = nullptr;
};

// The bytes of a file's beginning that the signature tests see.
inline constexpr std::size_t kSignatureBytes = 16;

// Every format, in the order the open dialogs list them (Oskan first).
const std::vector<TFileFormat>& FileFormats();

// The format whose signature the file's first bytes carry, else the one without a signature when
// the file begins as a file of it does; null for a file of no known format and for a file that
// cannot be opened (ReaderFor's reader reports either when used).
const TFileFormat* FormatOfFile(const std::filesystem::path& fileName);
// The same for bytes in memory (a file's first bytes).
const TFileFormat* FormatOfHead(std::span<const unsigned char> head);

// "Oskan, ABF or ATF": the formats' names for texts that list them.
std::string FormatNamesText();
// "Oskan, ABF, ATF": the same as a plain list, for the error of a file of no known format.
std::string FormatListText();
// "Oskan, ABF 1 and 2, ATF": the same with the help names.
std::string FormatHelpNamesText();
// The open dialogs' filters in the "caption|patterns|..." form: first "Recordings (*.dat *.dt
// ...)" with every format's patterns once each, then each format's own filters.
std::string RecordingFilters();
