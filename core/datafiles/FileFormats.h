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
    // Whether a file beginning with head (its first kSignatureBytes bytes, or the whole file when
    // shorter) is of this format. Null for the format without a signature (Oskan), which takes
    // every file that no other format claims.
    bool (*Claims)(std::span<const unsigned char> head) = nullptr;
    std::unique_ptr<TFileReader> (*MakeReader)(const TReadOptions& options) = nullptr;
};

// The bytes of a file's beginning that the signature tests see.
inline constexpr std::size_t kSignatureBytes = 16;

// Every format, in the order the open dialogs list them (Oskan first).
const std::vector<TFileFormat>& FileFormats();

// The format whose signature the file's first bytes carry, else the one without a signature; a
// file that cannot be opened goes to the latter too, whose reader reports it when used.
const TFileFormat& FormatOfFile(const std::filesystem::path& fileName);
// The same for bytes in memory (a file's first bytes).
const TFileFormat& FormatOfHead(std::span<const unsigned char> head);

// "Oskan, ABF or ATF": the formats' names for texts that list them.
std::string FormatNamesText();
// "Oskan, ABF 1 and 2, ATF": the same with the help names.
std::string FormatHelpNamesText();
// The open dialogs' filters in the "caption|patterns|..." form: first "Recordings (*.dat *.dt
// ...)" with every format's patterns once each, then each format's own filters.
std::string RecordingFilters();
