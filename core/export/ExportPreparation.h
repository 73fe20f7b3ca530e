// Export preparation: which blocks of a box take part, the size check, the selection text, the
// proposed file name, and the reading of a selection text typed by the user.
#pragma once

// One export from start to end, as the batch tool runs it:
//   TBlockList box;                      ReaderFor(path)->ReadBlocks(path, box);
//   SelectPositions(box, ParseSelectionText("1-3,5", box.size()));   // or leave all unselected
//   TExpoList list;                      std::string selection = PrepareExport(box, list);
//   ExportFrames(target, DefaultFrameSet(), list, options, kDefaultX) // FramesExport.h
//   ExportBlocks(target, settings, list, options)                      // BlocksExport.h
//   PlotBlocks(selection, settings, list) / PlotFrames(...)            // PlotExport.h
// Each returns the result text the program shows; a std::ostream and a display name may stand
// in for target.

#include "core/export/TExpoBlock.h"
#include "core/export/TExportMeter.h"
#include "core/model/TBlock.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// An export that cannot run on its input; the message says why and names the block when one is
// at fault ("4th block have a different Size from others").
class EExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A selection text that cannot be read; the message quotes it.
class ESelectionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The status texts of the export commands that no export routine returns.
constexpr const char* kExportCancelledText = "Export cancelled";
constexpr const char* kExportFailedText = "Error during exporting to Plot";

// Selection texts, captions and result texts are cut to this many characters.
constexpr std::size_t kMaxCaptionLength = 255;

// n with "st", "nd", "rd" for exactly 1, 2, 3 and "th" for every other n: 11th, 21th, 22th.
std::string OrdinalText(std::int64_t n);

// The message for the block at 1-based box position whose Duration or sample count differs from
// that of the first block taking part: "4th block have a different Size from others". The exports
// and the block arithmetic refuse such blocks with it.
std::string DifferentSizeText(std::int64_t position);

// Fills list (emptied first) with copies of the blocks that take part: the selected ones, or all
// of them when none is selected, each with its 1-based NumberInBox, and returns the selection text
// of their positions ("1-3,5,7-8"; two consecutive numbers make a range, "4-5"), cut to 255
// characters. Every exported block must have the Duration and sample count of the first exported
// one: otherwise throws EExportError "<ordinal of its position> block have a different Size from
// others" and list is left empty. An empty box throws EExportError "The box holds no blocks to
// export". The meter runs with "CHECK SELECTION" and one step per block of the box.
std::string PrepareExport(const TBlockList& box, TExpoList& list, const TExportMeter& meter = {});

// The selection text of 1-based positions in increasing order, built as PrepareExport builds it.
std::string SelectionText(const std::vector<std::int64_t>& positions);

// Reads a selection text such as "1-3,5,7-9" into 1-based positions of a box of count blocks, in
// the order written (blanks around numbers are allowed). Throws ESelectionError for an empty or
// malformed text, a position 0, a range that runs backwards, or a position past count.
std::vector<std::int64_t> ParseSelectionText(std::string_view text, std::int64_t count);

// Marks exactly the blocks at the 1-based positions as selected (the others unselected), so that
// PrepareExport exports them. Throws ESelectionError for a position outside the box.
void SelectPositions(TBlockList& box, const std::vector<std::int64_t>& positions);

// "-r" for dvReal, "-l" for dvLine, "-n" for the two normalised views: the mark of a blocks export.
std::string BlocksExportSuffix(TViewType view);
// The mark of a frames export.
constexpr const char* kFramesExportSuffix = "-f";

// The file name proposed for an export: the box caption without its extension (everything from
// the last "." after the last "/", "\" or ":"), its first 6 characters, then suffix, "." and
// extension. "SWEEP01.DAT", "-l", "txt" gives "SWEEP0-l.txt". The name is not cut further; its
// blanks become "_" ("05 Vol-r.txt" would be "05_Vol-r.txt"), so that it stays one word.
std::string ProposedExportName(std::string_view boxCaption, std::string_view suffix,
                               std::string_view extension);
