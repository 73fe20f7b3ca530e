// The table of formats and the choice of a file's format by its first bytes.
#include "core/datafiles/FileFormats.h"

#include "core/datafiles/TReadOnlyFile.h"
#include "core/datafiles/abf/TAbfFileReader.h"
#include "core/datafiles/atf/TAtfFileReader.h"
#include "core/datafiles/heka/THekaFileReader.h"
#include "core/datafiles/nwb/TNwbFileReader.h"
#include "core/datafiles/oskan/TOskanFileReader.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// The size is compared first because memcmp would otherwise read past a short head; a file shorter
// than the text does not match.
bool StartsWith(std::span<const unsigned char> head, std::string_view text) {
    return head.size() >= text.size() && std::memcmp(head.data(), text.data(), text.size()) == 0;
}

// Gives the readers that are built from the whole options the one function type that MakeReader
// can point to.
template <typename TReader> std::unique_ptr<TFileReader> Make(const TReadOptions& options) {
    return std::make_unique<TReader>(options);
}

// This reader's constructor is given the time separator alone, so Make does not suit it.
std::unique_ptr<TFileReader> MakeOskan(const TReadOptions& options) {
    return std::make_unique<TOskanFileReader>(options.TimeSeparator);
}

} // namespace

// Built on the first call and kept until the program ends, so the row pointers that FormatOfHead
// hands out stay valid. The order of the rows counts: the filters and name lists follow it, and
// the first signature that matches wins.
const std::vector<TFileFormat>& FileFormats() {
    static const std::vector<TFileFormat> kFormats = {
        {"Oskan",
         "Oskan",
         {{"Oskan files (*.dat,*.dt)", "*.dat;*.dt"},
          {"Oskan dat files (*.dat)", "*.dat"},
          {"Oskan dt files (*.dt)", "*.dt"}},
         nullptr,
         MakeOskan},
        {"ABF",
         "ABF 1 and 2",
         {{"ABF files (*.abf)", "*.abf"}},
         [](std::span<const unsigned char> head) {
             return StartsWith(head, "ABF ") || StartsWith(head, "ABF2");
         },
         Make<TAbfFileReader>},
        {"ATF",
         "ATF",
         {{"ATF files (*.atf)", "*.atf"}},
         // A text file: "ATF", a blank, then its version.
         [](std::span<const unsigned char> head) {
             // The size test must come before head[3] is read; a file of just the three letters is
             // not claimed.
             return head.size() >= 4 && StartsWith(head, "ATF") &&
                    (head[3] == '\t' || head[3] == ' ');
         },
         Make<TAtfFileReader>},
        {"HEKA",
         "HEKA bundles",
         {{"HEKA bundles (*.dat)", "*.dat"}},
         // A bundle with a filled header; its .dat name is shared with Oskan files.
         [](std::span<const unsigned char> head) { return StartsWith(head, "DAT2"); },
         Make<THekaFileReader>},
        {"NWB", "NWB 2", {{"NWB files (*.nwb)", "*.nwb"}}, HasHdf5Signature, Make<TNwbFileReader>},
    };
    return kFormats;
}

const TFileFormat* FormatOfHead(std::span<const unsigned char> head) {
    const TFileFormat* withoutSignature = nullptr;
    for (const TFileFormat& format : FileFormats()) {
        // Remembered rather than returned, because this row stands first in the table and the
        // signatures of the later rows must still be tried: a .dat file that begins with DAT2 goes
        // to HEKA.
        if (!format.Claims)
            withoutSignature = &format;
        else if (format.Claims(head))
            return &format;
    }
    // The format without a signature only for a file that begins with one of its records.
    return withoutSignature != nullptr && IsOskanHead(head) ? withoutSignature : nullptr;
}

const TFileFormat* FormatOfFile(const std::filesystem::path& fileName) {
    // The signatures, and a whole first record of a file without one.
    unsigned char head[std::max<std::size_t>(kSignatureBytes, kRecordSize)] = {};
    std::size_t got = 0;
    try {
        TReadOnlyFile file(fileName);
        got = file.ReadFully(reinterpret_cast<char*>(head), sizeof head);
    } catch (const std::exception&) {
        // A file that cannot be opened is reported by the reader ReaderFor gives it.
        return nullptr;
    }
    // Only the bytes read are passed on, so the zeros that fill the rest of head after a short
    // file are not taken for its content.
    return FormatOfHead(std::span<const unsigned char>(head, got));
}

namespace {

// The member pointer chooses which name of each row is joined. The last name is preceded by " or
// ", the others after the first by a comma: "Oskan, ABF, ATF, HEKA or NWB".
std::string JoinNames(std::string_view TFileFormat::*name) {
    const auto& formats = FileFormats();
    std::string text;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0) text += i + 1 == formats.size() ? " or " : ", ";
        text += formats[i].*name;
    }
    return text;
}

} // namespace

std::string FormatNamesText() {
    return JoinNames(&TFileFormat::Name);
}

std::string FormatListText() {
    std::string text;
    for (const TFileFormat& format : FileFormats()) {
        if (!text.empty()) text += ", ";
        text += format.Name;
    }
    return text;
}

std::string FormatHelpNamesText() {
    const auto& formats = FileFormats();
    std::string text;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0) text += ", ";
        text += formats[i].HelpName;
    }
    return text;
}

std::string RecordingFilters() {
    // Every pattern once, in the formats' order.
    std::vector<std::string> patterns;
    for (const TFileFormat& format : FileFormats())
        for (const TFormatFilter& filter : format.Filters) {
            std::string_view rest = filter.Patterns;
            while (!rest.empty()) {
                // Without a further semicolon find gives npos, which min turns into the end of the
                // text, so the last pattern is taken whole.
                const std::size_t end = std::min(rest.find(';'), rest.size());
                const std::string pattern(rest.substr(0, end));
                // A search of the list keeps the order of first appearance, which a sorted set
                // would lose; the *.dat of HEKA is dropped here because Oskan has already added
                // it.
                if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
                    patterns.push_back(pattern);
                // Skips the semicolon too. After the last pattern end + 1 lies past the text, and
                // remove_prefix must not be given more than the size; the limit leaves rest empty
                // and ends the loop.
                rest.remove_prefix(std::min(end + 1, rest.size()));
            }
        }
    std::string shown, joined;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        shown += (i ? " " : "") + patterns[i];
        joined += (i ? ";" : "") + patterns[i];
    }
    std::string text = "Recordings (" + shown + ")|" + joined;
    // Here the filters are listed as they stand, repeats included, so *.dat appears again under
    // both Oskan and HEKA.
    for (const TFileFormat& format : FileFormats())
        for (const TFormatFilter& filter : format.Filters) {
            text += "|";
            text += filter.Caption;
            text += "|";
            text += filter.Patterns;
        }
    return text;
}
