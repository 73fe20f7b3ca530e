// The texts of boxes and of the status panel: box names, the block counter, the title and the
// questions the box commands ask.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A box button shows at most this many characters of a box name.
constexpr int kBoxNameChars = 12;
// The default extension of the save dialog; the title always carries it.
constexpr std::string_view kTitleExtension = "mvl";
constexpr std::string_view kTrashName = "Trash";

// The questions and messages of the file commands, exactly as the user sees them.
constexpr std::string_view kTryRepairText = "Wrong format file or file corrupted. Try repair?";
// Before a command that discards every box (Open, New File, Close File, ...) while a box holds
// results of the Blocks menu or changes of the user's.
constexpr std::string_view kDiscardWorkText =
    "The boxes hold results or changes that are in no file. Discard them?";
// file + " not exists!" (Open Multiplay, a listed file that is missing).
std::string NotExistsText(const std::filesystem::path& file);
// "Do you want close " + name + "-box?" (Close Box).
std::string CloseBoxText(std::string_view boxName);

// Letters a-z become A-Z; every other byte stays, so UTF-8 names are not damaged.
std::string UpperCase(std::string_view text);
// The part of a path after its last "/" (the whole text when there is none).
std::string FileNamePart(std::string_view path);

// The name of a box loaded from fileName: its file-name part in capitals, whole (SWEEP0001.DAT).
// The path itself keeps its case; only the name shown is upper-cased.
std::string BoxNameOfFile(const std::filesystem::path& fileName);
// The name of an empty box: "Data" + counter in decimal (Data3).
std::string EmptyBoxName(int counter);
// The marks that begin the names of the boxes the Blocks menu makes ("AVG A200.DAT"): the
// average, the average with its standard deviation, the baseline and the reference subtractions.
inline constexpr std::string_view kAverageBoxMark = "AVG";
inline constexpr std::string_view kDeviationBoxMark = "SD";
inline constexpr std::string_view kBaselineBoxMark = "BASE";
inline constexpr std::string_view kReferenceBoxMark = "SUB";
// The mark of the box that Events > Extract makes.
inline constexpr std::string_view kEventsBoxMark = "EVT";

// What a box button shows of a name: its first kBoxNameChars characters (SWEEP0001.DA). Counts
// UTF-8 characters, so a name is never cut inside one.
std::string ShownBoxName(std::string_view name);
// The same for a box whose name ends with " " + channel (the box of one channel of a file of
// several, or a result made from one): the channel stays in sight at the end, and so do the marks
// of results at the start ("AVG ", "SD BASE "); the file's part between them is cut to the room
// left, to nothing when there is none ("1842510 IN 0", "05 Voltage 0", "SD Voltage 0"). Marks
// and channel longer than the bar's characters are cut at their end. A name that does not end
// with the channel is cut as any name.
std::string ShownBoxName(std::string_view name, std::string_view channel);
// shown with " (number)" appended within kBoxNameChars characters, shown being cut before it:
// the name of a box whose shown name another box of the bar already has ("SWEEP000 (2)").
std::string NumberedBoxName(std::string_view shown, int number);

// The block counter of the status area: "selected : count" ("3 : 120").
std::string BlockCounterText(int selectedCount, int blockCount);

// The title path of ShowStatus(true, text): saveDir, "/", and the file-name part of text with its
// extension replaced by ".mvl" (appended when it has none; a leading dot, as in a hidden file, is
// not an extension). An empty text stands for "untitled". A saveDir that already ends in "/" (the
// root) gets no second one. Nothing is cut and the case is kept: this is the path under which the
// boxes would be saved.
std::string TitleNameOf(std::string_view saveDir, std::string_view text);
// The text the status panel shows for a title or a transient message: the text in capitals.
inline std::string StatusPanelText(std::string_view text) {
    return UpperCase(text);
}
