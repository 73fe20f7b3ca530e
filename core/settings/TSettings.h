// TSettings: the program's settings kept between runs, their defaults, and reading and writing
// them in the settings file.
#pragma once

#include "core/export/TExportOptions.h"
#include "core/export/TPlotAgainst.h"
#include "core/measure/events/TEventOptions.h"
#include "core/settings/TIniFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Section and key names as they stand in the file ("Pathes" and "B & W" included).
inline constexpr const char* kSectionPlaces = "Places";
inline constexpr const char* kSectionOptions = "Options";
inline constexpr const char* kSectionPathes = "Pathes";
inline constexpr const char* kKeyPlot = "Plot";
inline constexpr const char* kKeySweep = "Sweep";
// "Options": how the frames are measured (TExportOptions::Measure): the polarity as 0 Auto, 1 Up,
// 2 Down, and the peak and slope points.
inline constexpr const char* kKeyMeasurePolarity = "MeasurePolarity";
inline constexpr const char* kKeyPeakPoints = "PeakPoints";
inline constexpr const char* kKeySlopePoints = "SlopePoints";
// "Events": how events are found and measured (TEventOptions), one key per option.
inline constexpr const char* kSectionEvents = "Events";
// The decay fits: the offset as 0 Free, 1 Baseline; the window's start as 0 Peak, 1 Frame start.
inline constexpr const char* kKeyFitOffset = "FitOffset";
inline constexpr const char* kKeyFitFrom = "FitFrom";
// "Options": what Frames -> Plot plots against, as PlotAgainstCode numbers it (0 time, 1 number,
// k frame k).
inline constexpr const char* kKeyPlotAgainst = "PlotAgainst";
// The files of File > Recent Files, keys "File1" (the most recent) to "File8".
inline constexpr const char* kSectionRecent = "Recent";
inline constexpr std::size_t kMaxRecentFiles = 8;

// The grid view admits 1 to 20 columns and rows; values read outside are brought into range.
inline constexpr int kMinGridCount = 1;
inline constexpr int kMaxGridCount = 20;
// Texts ("XTitle", "YTitle") hold at most this many characters; "ExpoExt" uses its first 3.
inline constexpr std::size_t kMaxSettingsText = 255;
inline constexpr std::size_t kExpoExtLength = 3;

struct TSettings {
    // "Places": placement texts ("left,top,width,height,flag"), kept as text here. A text whose
    // width or height is below a usable window's (or negative) is read as absent, and not
    // written.
    std::string PlaceMain = "1,1,550,400,p";
    std::string PlaceFrames = "1,1,400,300,p"; // "FramesDialog"
    std::string PlacePlot;                     // "Plot": read here, written by plot windows

    // "Options": the box grid view.
    bool BlackWhite = false;         // "B & W"
    int Columns = 4;                 // 1..20
    int Rows = 4;                    // 1..20
    bool ShowTime = true;            // "Accessories" character 1
    bool ShowComment = true;         // character 2
    bool ShowGrid = false;           // character 3
    std::uint8_t GridVertical = 4;   // "GridXLines", ticks
    std::uint8_t GridHorisontal = 4; // "GridYLines", ticks
    std::uint8_t Increment = 50;     // "ScaleStep(%)", percent
    // "StretchToPane": every block drawn across its whole cell; off, a block shorter than the
    // box's longest takes its share of the cell's width.
    bool StretchToPane = false;
    // "Options": the main window, the export dialog, the exports.
    std::string XTitle = "ms";
    std::string YTitle = "mV";
    bool TileVertical = false;
    // The extension the export dialog proposes: "txt", so that exports are not taken for
    // recordings (Oskan files end in ".dat"); a settings file that names another keeps it.
    std::string ExpoExt = "txt";
    // "Export", six characters; its Measure from "MeasurePolarity", "PeakPoints" and
    // "SlopePoints".
    TExportOptions Export;
    bool SavePlaceMain = true;   // "SavePlaces" character 1
    bool SavePlacePlot = false;  // character 2
    bool SavePlaceFrames = true; // character 3
    // "Segment(ms)": continuous recordings are cut into blocks of this many ms; 0 keeps a whole
    // recording as one block. Negative values read as the default.
    int SegmentMs = 1000;
    // "PlotAxes": new plot windows draw axes with ticks and units (off: only the curves).
    bool PlotAxes = false;
    // "PlotAgainst": the x axis of Frames -> Plot.
    TPlotAgainst PlotAgainst;

    // "Pathes": initial folders of the open, save, export and multi-file open dialogs.
    std::string InDir, OutDir, ExpDir, MInDir, TxtDir;

    // "Events": "Method" (0 threshold, 1 template, 2 deconvolution), "Level", "RelativeLevel",
    // "LevelSDs", "Refractory(ms)", "Rate(per ms)", "AHP(ms)", "TauRise(ms)", "TauDecay(ms)",
    // "Polarity" (0 Auto, 1 Up, 2 Down), "Criterion", "Lowpass(Hz)", "Sigmas", "Baseline(ms)",
    // "PeakPoints", "SlopePoints". Reals are written in full precision with "."; a value that
    // cannot be read or is outside what the option takes gives the option's default.
    TEventOptions Events;
    // "Events": "ExtractBefore(ms)" and "ExtractAfter(ms)", 0 to 10000 ms, read and written as
    // the reals above.
    TEventExtract EventExtract;

    // "Recent": the files opened last, the most recent first, at most kMaxRecentFiles, each once.
    std::vector<std::string> RecentFiles;
    // Puts file first in RecentFiles (moving it there when it is listed already) and drops what
    // goes past kMaxRecentFiles.
    void AddRecentFile(const std::string& file);

    bool operator==(const TSettings&) const = default;

    // The defaults, every folder set to programDir (the program's folder with its trailing "/").
    static TSettings Defaults(const std::string& programDir);

    // Every setting from ini; a missing section or key, or a number that cannot be read, gives
    // the key's default. Integers are decimal or "0x" hexadecimal; Booleans are on when
    // non-zero; a flag is on exactly when its character is "1" (a missing character gives the
    // flag's default); 8-bit values keep the low 8 bits (300 -> 44, -1 -> 255); "Columns" and
    // "Rows" are brought into 1..20, "PeakPoints" into the odd numbers 1..99 (an even one goes up
    // to the next odd), "SlopePoints" into 2..99; a "MeasurePolarity" other than 0, 1 or 2 gives
    // Auto, a "FitOffset" or "FitFrom" other than 0 or 1 the default, a "PlotAgainst" that names
    // no choice the time. Recent files skip empty values and repeats. The "Events" keys as Events
    // says.
    static TSettings Read(const TIniFile& ini, const std::string& programDir);

    // Writes the keys in their order: "Places"/"Main" when SavePlaceMain is on,
    // "Places"/"FramesDialog" when SavePlaceFrames is on (never "Plot" nor "Sweep"; a placement
    // of no usable window is not written, so the file keeps the place it held), every "Options"
    // key, the five "Pathes" keys, then "Recent": one key per recent file, and an empty value for a
    // key of a longer list read before, then every "Events" key. Other keys of ini stay as they
    // are.
    void Write(TIniFile& ini) const;
};

// Reads the settings file; a file that does not exist gives the defaults. Throws EInOutError
// when the file exists but cannot be read.
TSettings LoadSettings(const std::filesystem::path& fileName, const std::string& programDir);

// Rewrites the settings file with settings (TSettings::Write), keeping every other key of the
// file, through a temporary file: on an EInOutError ("Unable to write to <file>: reason", or
// "Unable to read <file>: reason" when the existing file cannot be read) the file is unchanged.
void SaveSettings(const std::filesystem::path& fileName, const TSettings& settings);

// "Places"/key, the placement text that new windows of a kind take ("Plot" for the plot windows,
// "Sweep" for the sweep windows); empty when missing or of no usable window. Throws EInOutError
// when the file exists but cannot be read.
std::string ReadWindowPlacement(const std::filesystem::path& fileName, const char* key);
// Sets "Places"/key in the settings file, keeping every other key; written as SaveSettings. A
// placement of no usable window leaves the file as it is.
void WriteWindowPlacement(const std::filesystem::path& fileName, const char* key,
                          const std::string& placement);
// The same for "Places"/"Plot".
inline std::string ReadPlotPlacement(const std::filesystem::path& fileName) {
    return ReadWindowPlacement(fileName, kKeyPlot);
}
inline void WritePlotPlacement(const std::filesystem::path& fileName,
                               const std::string& placement) {
    WriteWindowPlacement(fileName, kKeyPlot, placement);
}

// The settings of a settings file that the batch tool was told to use. A file that does not exist
// or cannot be read throws EInOutError naming it; missing keys give their defaults.
TSettings LoadCommandSettings(const std::filesystem::path& fileName);
// Its export options ("Options"/"Export"); a missing key gives "011130".
TExportOptions LoadExportOptions(const std::filesystem::path& fileName);
