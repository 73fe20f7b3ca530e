// TSettings: the settings' defaults and their keys, encodings and order in the settings file.
#include "core/settings/TSettings.h"

#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/model/TPlacement.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The first count characters of a UTF-8 text; a character is never cut in the middle.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    // Bytes of the form 10xxxxxx continue a character, so the loop counts the others as character
    // starts. It cuts just before the start that would exceed count: with count 1, a two-byte
    // letter followed by "ab" is cut at i = 2, and both bytes of the letter stay. A text of count
    // characters or fewer comes back whole.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool continuation = (byte & 0xC0) == 0x80;
        // The order of the tests matters: characters goes up only at a character's first byte,
        // because && skips the increment for continuation bytes.
        if (!continuation && characters++ == count) return text.substr(0, i);
    }
    return text;
}

// A text key's value cut to count characters. The file keeps no blanks at a value's ends, so
// none are kept where the cut falls: the text then reads back as it is written.
std::string TextOf(const TIniFile& ini, const char* key, const std::string& fallback,
                   std::size_t count) {
    return std::string(
        TrimBlanks(FirstCharacters(ini.ReadString(kSectionOptions, key, fallback), count)));
}

// Keeps the remainder modulo 256 instead of limiting the value to the range, so 260 gives 4 and
// not 255.
std::uint8_t Low8Bits(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// A flag is on exactly when its character is "1"; a missing character keeps the default.
bool Flag(const std::string& flags, std::size_t index, bool fallback) {
    // index counts from 0, while the header numbers the characters from 1. With "10", index 0 is
    // on, index 1 is off and index 2 gives fallback; a character such as "2" or "y" is off.
    return index < flags.size() ? flags[index] == '1' : fallback;
}

// "File1" .. "File8".
std::string RecentKey(std::size_t position) {
    // position counts from 1, so callers that index RecentFiles with it have to subtract 1.
    return "File" + std::to_string(position);
}

// A placement text of "Places"; one that gives no usable window counts as absent.
std::string PlacementOf(const TIniFile& ini, const char* key, const std::string& fallback) {
    // Only the text from the file is checked. fallback is returned as it is, which lets a caller
    // pass an empty one to mean "no placement".
    std::string text = ini.ReadString(kSectionPlaces, key, fallback);
    return UsablePlacementText(text) ? text : fallback;
}

// The counterpart of Flag: {true, true, false} gives "110". The order of values is the file
// format, so it has to match the indexes that TSettings::Read passes to Flag.
std::string Flags(std::initializer_list<bool> values) {
    std::string text;
    for (bool v : values) text += v ? '1' : '0';
    return text;
}

// A real in the shortest text that reads back as the same number, "." whatever the locale.
std::string RealText(double value) {
    // 32 characters hold any double in its shortest form, which needs at most 24, so the result's
    // error code is not looked at. to_chars writes no terminating zero; the text's length comes
    // from r.ptr.
    std::array<char, 32> text{};
    const auto r = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), r.ptr);
}

// A real key of "Events", or fallback when it is missing, cannot be read or is not usable.
double EventsReal(const TIniFile& ini, const char* key, double fallback, bool (*usable)(double)) {
    // text has to outlive the parsing, since from_chars and last work on pointers into it.
    const std::string text(TrimBlanks(ini.ReadString(kSectionEvents, key, "")));
    double value = 0;
    const char* last = text.data() + text.size();
    const auto r = std::from_chars(text.data(), last, value);
    // r.ptr must have reached the end, or "2.5ms" would pass as 2.5. usable comes last, so it sees
    // only a number that was parsed completely; it also has to judge "inf" and "nan", which
    // from_chars accepts.
    if (text.empty() || r.ec != std::errc() || r.ptr != last || !usable(value)) return fallback;
    return value;
}

// e starts as a copy of the defaults and a field is replaced only by a value that passes its
// check, so one bad key does not affect the others. Keys and encodings must stay in step with
// WriteEventOptions.
TEventOptions ReadEventOptions(const TIniFile& ini) {
    const TEventOptions d;
    TEventOptions e = d;
    const char* s = kSectionEvents;
    const int method = ini.ReadInteger(s, "Method", static_cast<int>(d.Method));
    // The range is checked on the integer before the cast, so e.Method always holds one of the
    // enumerators. Deconvolution is the upper bound here: a method added after it would be refused
    // until this test is changed.
    if (method >= 0 && method <= static_cast<int>(TEventMethod::Deconvolution))
        e.Method = static_cast<TEventMethod>(method);
    e.Level = EventsReal(ini, "Level", d.Level, IsEventLevel);
    e.RelativeLevel = ini.ReadBool(s, "RelativeLevel", d.RelativeLevel);
    e.LevelSDs = EventsReal(ini, "LevelSDs", d.LevelSDs, IsEventPositive);
    e.RefractoryMs = EventsReal(ini, "Refractory(ms)", d.RefractoryMs, IsEventWindow);
    e.Rate = EventsReal(ini, "Rate(per ms)", d.Rate, IsEventPositive);
    e.AhpMs = EventsReal(ini, "AHP(ms)", d.AhpMs, IsEventWindow);
    e.TauRiseMs = EventsReal(ini, "TauRise(ms)", d.TauRiseMs, IsEventTime);
    e.TauDecayMs = EventsReal(ini, "TauDecay(ms)", d.TauDecayMs, IsEventTime);
    const int polarity = ini.ReadInteger(s, "Polarity", static_cast<int>(d.Polarity));
    if (polarity >= 0 && polarity <= static_cast<int>(TPolarity::Down))
        e.Polarity = static_cast<TPolarity>(polarity);
    e.Criterion = EventsReal(ini, "Criterion", d.Criterion, IsEventPositive);
    e.LowpassHz = EventsReal(ini, "Lowpass(Hz)", d.LowpassHz, IsEventLowpass);
    e.Sigmas = EventsReal(ini, "Sigmas", d.Sigmas, IsEventPositive);
    e.BaselineMs = EventsReal(ini, "Baseline(ms)", d.BaselineMs, IsEventWindow);
    // An unusable count falls back to the default here, whereas the "PeakPoints" and "SlopePoints"
    // keys of "Options" are brought into range by TSettings::Read. The key names are equal, but
    // the sections keep them apart.
    const int peakPoints = ini.ReadInteger(s, "PeakPoints", d.PeakPoints);
    if (IsPeakPoints(peakPoints)) e.PeakPoints = peakPoints;
    const int slopePoints = ini.ReadInteger(s, "SlopePoints", d.SlopePoints);
    if (IsSlopePoints(slopePoints)) e.SlopePoints = slopePoints;
    return e;
}

// Reals go through RealText as strings, so that EventsReal gets back exactly the same number;
// enumerations are stored as their integer values, so renumbering an enumerator changes the
// meaning of existing files.
void WriteEventOptions(TIniFile& ini, const TEventOptions& e) {
    const char* s = kSectionEvents;
    ini.WriteInteger(s, "Method", static_cast<int>(e.Method));
    ini.WriteString(s, "Level", RealText(e.Level));
    ini.WriteBool(s, "RelativeLevel", e.RelativeLevel);
    ini.WriteString(s, "LevelSDs", RealText(e.LevelSDs));
    ini.WriteString(s, "Refractory(ms)", RealText(e.RefractoryMs));
    ini.WriteString(s, "Rate(per ms)", RealText(e.Rate));
    ini.WriteString(s, "AHP(ms)", RealText(e.AhpMs));
    ini.WriteString(s, "TauRise(ms)", RealText(e.TauRiseMs));
    ini.WriteString(s, "TauDecay(ms)", RealText(e.TauDecayMs));
    ini.WriteInteger(s, "Polarity", static_cast<int>(e.Polarity));
    ini.WriteString(s, "Criterion", RealText(e.Criterion));
    ini.WriteString(s, "Lowpass(Hz)", RealText(e.LowpassHz));
    ini.WriteString(s, "Sigmas", RealText(e.Sigmas));
    ini.WriteString(s, "Baseline(ms)", RealText(e.BaselineMs));
    ini.WriteInteger(s, "PeakPoints", e.PeakPoints);
    ini.WriteInteger(s, "SlopePoints", e.SlopePoints);
}

// The braces fill TEventExtract by position, so the two values must stay in the order of its
// members: before, then after. Each one falls back to its default separately.
TEventExtract ReadEventExtract(const TIniFile& ini) {
    const TEventExtract d;
    return {EventsReal(ini, "ExtractBefore(ms)", d.BeforeMs, IsEventWindow),
            EventsReal(ini, "ExtractAfter(ms)", d.AfterMs, IsEventWindow)};
}

// Shares the section "Events" with WriteEventOptions; the "Extract" prefix keeps these keys
// distinct from the option keys.
void WriteEventExtract(TIniFile& ini, const TEventExtract& e) {
    ini.WriteString(kSectionEvents, "ExtractBefore(ms)", RealText(e.BeforeMs));
    ini.WriteString(kSectionEvents, "ExtractAfter(ms)", RealText(e.AfterMs));
}

} // namespace

// Only the folders depend on the caller; every other default is the member initializer in the
// class.
TSettings TSettings::Defaults(const std::string& programDir) {
    TSettings s;
    s.InDir = s.OutDir = s.ExpDir = s.MInDir = s.TxtDir = programDir;
    return s;
}

// d stays untouched as the source of fallbacks while s is filled in. A new setting needs its line
// here and in Write, with the same section, key and encoding.
TSettings TSettings::Read(const TIniFile& ini, const std::string& programDir) {
    const TSettings d = Defaults(programDir);
    TSettings s = d;
    s.PlaceMain = PlacementOf(ini, "Main", d.PlaceMain);
    s.PlaceFrames = PlacementOf(ini, "FramesDialog", d.PlaceFrames);
    s.PlacePlot = PlacementOf(ini, kKeyPlot, d.PlacePlot);

    const char* o = kSectionOptions;
    s.BlackWhite = ini.ReadBool(o, "B & W", d.BlackWhite);
    s.Columns = std::clamp(ini.ReadInteger(o, "Columns", d.Columns), kMinGridCount, kMaxGridCount);
    s.Rows = std::clamp(ini.ReadInteger(o, "Rows", d.Rows), kMinGridCount, kMaxGridCount);
    // The fallback is the defaults encoded as the file would hold them, so a missing key takes the
    // same path through Flag as a present one.
    const std::string accessories =
        ini.ReadString(o, "Accessories", Flags({d.ShowTime, d.ShowComment, d.ShowGrid}));
    s.ShowTime = Flag(accessories, 0, d.ShowTime);
    s.ShowComment = Flag(accessories, 1, d.ShowComment);
    s.ShowGrid = Flag(accessories, 2, d.ShowGrid);
    s.GridVertical = Low8Bits(ini.ReadInteger(o, "GridXLines", d.GridVertical));
    s.GridHorisontal = Low8Bits(ini.ReadInteger(o, "GridYLines", d.GridHorisontal));
    s.Increment = Low8Bits(ini.ReadInteger(o, "ScaleStep(%)", d.Increment));
    s.XTitle = TextOf(ini, "XTitle", d.XTitle, kMaxSettingsText);
    s.YTitle = TextOf(ini, "YTitle", d.YTitle, kMaxSettingsText);
    s.TileVertical = ini.ReadBool(o, "TileVertical", d.TileVertical);
    s.ExpoExt = TextOf(ini, "ExpoExt", d.ExpoExt, kExpoExtLength);
    // Replaces the whole of s.Export, its Measure included. It therefore has to run before the
    // measure keys below, or it would overwrite what they set.
    s.Export = DecodeExportOptions(ini.ReadString(o, "Export", EncodeExportOptions(d.Export)));
    // The order in this text is main, plot, frames. It has to match the one in Write, or the flags
    // would change places at each save and load.
    const std::string places = ini.ReadString(
        o, "SavePlaces", Flags({d.SavePlaceMain, d.SavePlacePlot, d.SavePlaceFrames}));
    s.SavePlaceMain = Flag(places, 0, d.SavePlaceMain);
    s.SavePlacePlot = Flag(places, 1, d.SavePlacePlot);
    s.SavePlaceFrames = Flag(places, 2, d.SavePlaceFrames);
    s.SegmentMs = ini.ReadInteger(o, "Segment(ms)", d.SegmentMs);
    // 0 is a valid choice and passes; only a negative length is replaced.
    if (s.SegmentMs < 0) s.SegmentMs = d.SegmentMs;

    const char* p = kSectionPathes;
    s.InDir = ini.ReadString(p, "InDir", programDir);
    s.OutDir = ini.ReadString(p, "OutDir", programDir);
    s.ExpDir = ini.ReadString(p, "ExpDir", programDir);
    s.MInDir = ini.ReadString(p, "MInDir", programDir);
    s.TxtDir = ini.ReadString(p, "TxtDir", programDir);

    s.PlotAxes = ini.ReadBool(o, "PlotAxes", d.PlotAxes);
    s.StretchToPane = ini.ReadBool(o, "StretchToPane", d.StretchToPane);
    // m refers into s.Export, so the assignments below change the result directly. The fallbacks
    // are the values m already holds after the decoding above.
    TMeasureOptions& m = s.Export.Measure;
    const int polarity = ini.ReadInteger(o, kKeyMeasurePolarity, static_cast<int>(m.Polarity));
    if (polarity >= 0 && polarity <= static_cast<int>(TPolarity::Down))
        m.Polarity = static_cast<TPolarity>(polarity);
    m.PeakPoints = std::clamp(ini.ReadInteger(o, kKeyPeakPoints, m.PeakPoints), kMinPeakPoints,
                              kMaxPeakPoints);
    // Runs after the clamp, so the count is already within range: 4 becomes 5, and 98 becomes 99
    // without passing the upper limit.
    if (m.PeakPoints % 2 == 0) ++m.PeakPoints; // the next odd count; 99, the largest, is odd
    m.SlopePoints = std::clamp(ini.ReadInteger(o, kKeySlopePoints, m.SlopePoints), kMinSlopePoints,
                               kMaxSlopePoints);
    // A value other than 0 or 1 keeps the default.
    const int offset = ini.ReadInteger(o, kKeyFitOffset, static_cast<int>(m.FitOffset));
    if (offset == 0 || offset == 1) m.FitOffset = static_cast<TFitOffset>(offset);
    const int from = ini.ReadInteger(o, kKeyFitFrom, static_cast<int>(m.FitFrom));
    if (from == 0 || from == 1) m.FitFrom = static_cast<TFitFrom>(from);
    // A code that names no choice comes back from PlotAgainstOfCode as an empty optional, and
    // value_or then supplies the default.
    s.PlotAgainst =
        PlotAgainstOfCode(ini.ReadInteger(o, kKeyPlotAgainst, PlotAgainstCode(d.PlotAgainst)))
            .value_or(d.PlotAgainst);
    // Runs from the oldest key to "File1" because AddRecentFile puts each file in front, which
    // leaves "File1" first. A file listed under both "File2" and "File5" ends at its more recent
    // place. i stops at 0, so the unsigned counter does not wrap.
    for (std::size_t i = kMaxRecentFiles; i >= 1; --i) {
        const std::string file = ini.ReadString(kSectionRecent, RecentKey(i), "");
        if (!file.empty()) s.AddRecentFile(file);
    }
    s.Events = ReadEventOptions(ini);
    s.EventExtract = ReadEventExtract(ini);
    return s;
}

// Removing the old entry first keeps each file listed once: adding C to A, B, C gives C, A, B. The
// comparison is of the exact text, so two spellings of one path are two entries. The resize drops
// the oldest, at the end.
void TSettings::AddRecentFile(const std::string& file) {
    std::erase(RecentFiles, file);
    RecentFiles.insert(RecentFiles.begin(), file);
    if (RecentFiles.size() > kMaxRecentFiles) RecentFiles.resize(kMaxRecentFiles);
}

// Changes ini key by key and never clears it, so ini should already hold the file's content;
// SaveSettings loads it for that reason.
void TSettings::Write(TIniFile& ini) const {
    // A window too small to use (one never shown has no size) keeps the place the file holds.
    if (SavePlaceMain && UsablePlacementText(PlaceMain))
        ini.WriteString(kSectionPlaces, "Main", PlaceMain);
    if (SavePlaceFrames && UsablePlacementText(PlaceFrames))
        ini.WriteString(kSectionPlaces, "FramesDialog", PlaceFrames);

    const char* o = kSectionOptions;
    ini.WriteBool(o, "B & W", BlackWhite);
    ini.WriteInteger(o, "Columns", Columns);
    ini.WriteInteger(o, "Rows", Rows);
    ini.WriteString(o, "Accessories", Flags({ShowTime, ShowComment, ShowGrid}));
    ini.WriteInteger(o, "GridXLines", GridVertical);
    ini.WriteInteger(o, "GridYLines", GridHorisontal);
    ini.WriteInteger(o, "ScaleStep(%)", Increment);
    // Cut by the same limits as in Read, so the file does not hold more characters than a later
    // reading would keep.
    ini.WriteString(o, "XTitle", FirstCharacters(XTitle, kMaxSettingsText));
    ini.WriteString(o, "YTitle", FirstCharacters(YTitle, kMaxSettingsText));
    ini.WriteBool(o, "TileVertical", TileVertical);
    ini.WriteString(o, "ExpoExt", FirstCharacters(ExpoExt, kExpoExtLength));
    ini.WriteString(o, "Export", EncodeExportOptions(Export));
    ini.WriteString(o, "SavePlaces", Flags({SavePlaceMain, SavePlacePlot, SavePlaceFrames}));
    ini.WriteInteger(o, "Segment(ms)", SegmentMs);

    const char* p = kSectionPathes;
    ini.WriteString(p, "InDir", InDir);
    ini.WriteString(p, "OutDir", OutDir);
    ini.WriteString(p, "ExpDir", ExpDir);
    ini.WriteString(p, "MInDir", MInDir);
    ini.WriteString(p, "TxtDir", TxtDir);

    // After the keys above, so that a file of their order keeps it.
    ini.WriteBool(o, "PlotAxes", PlotAxes);
    ini.WriteBool(o, "StretchToPane", StretchToPane);
    ini.WriteInteger(o, kKeyMeasurePolarity, static_cast<int>(Export.Measure.Polarity));
    ini.WriteInteger(o, kKeyPeakPoints, Export.Measure.PeakPoints);
    ini.WriteInteger(o, kKeySlopePoints, Export.Measure.SlopePoints);
    ini.WriteInteger(o, kKeyFitOffset, static_cast<int>(Export.Measure.FitOffset));
    ini.WriteInteger(o, kKeyFitFrom, static_cast<int>(Export.Measure.FitFrom));
    ini.WriteInteger(o, kKeyPlotAgainst, PlotAgainstCode(PlotAgainst));
    // Goes through all the key positions, not just the listed files. With two files now and five
    // in the old file, "File3" to "File5" are emptied; left alone, they would return to the list
    // at the next Read. Keys that were not there are not created.
    for (std::size_t i = 1; i <= kMaxRecentFiles; ++i) {
        const std::string key = RecentKey(i);
        if (i <= RecentFiles.size())
            ini.WriteString(kSectionRecent, key, RecentFiles[i - 1]);
        else if (ini.ValueExists(kSectionRecent, key))
            ini.WriteString(kSectionRecent, key, "");
    }
    WriteEventOptions(ini, Events);
    WriteEventExtract(ini, EventExtract);
}

TSettings LoadSettings(const std::filesystem::path& fileName, const std::string& programDir) {
    TIniFile ini;
    ini.LoadFromFile(fileName);
    return TSettings::Read(ini, programDir);
}

// The loading has to come before Write: it brings in the keys that Write does not set, and the old
// "Recent" keys that Write looks for. If it throws, nothing has been written.
void SaveSettings(const std::filesystem::path& fileName, const TSettings& settings) {
    TIniFile ini;
    ini.LoadFromFile(fileName);
    settings.Write(ini);
    ini.SaveToFile(fileName);
}

std::string ReadWindowPlacement(const std::filesystem::path& fileName, const char* key) {
    TIniFile ini;
    ini.LoadFromFile(fileName);
    return PlacementOf(ini, key, "");
}

// The test comes before any file access, so an unusable placement neither reads nor rewrites the
// file. Otherwise one key is changed in a freshly loaded copy, and the other settings keep the
// values the file has at that moment.
void WriteWindowPlacement(const std::filesystem::path& fileName, const char* key,
                          const std::string& placement) {
    if (!UsablePlacementText(placement)) return;
    TIniFile ini;
    ini.LoadFromFile(fileName);
    ini.WriteString(kSectionPlaces, key, placement);
    ini.SaveToFile(fileName);
}

TSettings LoadCommandSettings(const std::filesystem::path& fileName) {
    // Unlike the program, the batch tool was told to use this file: its absence is an error.
    std::error_code ec;
    // With ec given, status reports a failure through its result instead of throwing: not_found
    // for a missing file, none when the state could not be determined. Both end in the same kind
    // of exception below.
    const auto type = std::filesystem::status(fileName, ec).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
        throw EInOutError("Unable to read " + fileName.string() + ": " +
                          (ec ? ec.message() : std::string(std::strerror(ENOENT))));
    return LoadSettings(fileName, std::string());
}

// Reads all the settings and keeps only Export, so its Measure comes from the separate measure
// keys as well.
TExportOptions LoadExportOptions(const std::filesystem::path& fileName) {
    return LoadCommandSettings(fileName).Export;
}
