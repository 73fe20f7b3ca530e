// Fuzz target of the settings file: any text read as the settings file, the settings written back
// as the program writes them at exit, saved and read again: the settings read back equal those
// written. Then keys of the program with values from the input: each reads back as written (its
// line ends dropped, blanks at its ends trimmed), and a second rewrite changes nothing.
#include "FuzzSupport.h"

#include "core/settings/TIniFile.h"
#include "core/settings/TSettings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <sstream>
#include <utility>

namespace {

const char* const kSections[] = {"Places", "Options", "Pathes", "options", "PLACES"};
const char* const kKeys[] = {"Main",         "FramesDialog", "Plot",   "B & W",  "Columns",
                             "Rows",         "Accessories",  "XTitle", "YTitle", "ScaleStep(%)",
                             "TileVertical", "Export",       "InDir",  "TxtDir", "columns"};

TIniFile Loaded(const std::string& text) {
    TIniFile ini;
    std::istringstream in(text);
    ini.Load(in);
    return ini;
}

std::string Saved(const TIniFile& ini) {
    std::ostringstream out;
    ini.Save(out);
    return out.str();
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The value as a settings file can hold it: on one line (without LF and the CR before one),
// without the spaces and tabs at its ends.
std::string Stored(const std::string& value) {
    std::string line;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (value[i] != '\n' && !(value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n'))
            line += value[i];
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString(size);

    // Read, written back as at exit, saved, read again.
    TIniFile ini = Loaded(text);
    const TSettings settings = TSettings::Read(ini, "/p/");
    settings.Write(ini);
    const std::string saved = Saved(ini);
    TIniFile back = Loaded(saved);
    FUZZ_CHECK(TSettings::Read(back, "/p/") == settings);
    FUZZ_CHECK(Saved(back) == saved);

    // Keys written with any value.
    std::map<std::pair<std::string, std::string>, std::string> written;
    for (int i = 0; i < 4 && input.remaining_bytes() > 0; ++i) {
        const std::string section = input.PickValueInArray(kSections);
        const std::string key = input.PickValueInArray(kKeys);
        const std::string value = input.ConsumeRandomLengthString(300);
        back.WriteString(section, key, value);
        written[{Lower(section), Lower(key)}] = Stored(value);
    }
    const std::string again = Saved(back);
    const TIniFile reread = Loaded(again);
    for (const auto& [where, value] : written)
        FUZZ_CHECK(reread.Value(where.first, where.second) == value);
    FUZZ_CHECK(Saved(reread) == again);
    return 0;
}
