// TBox, a named list of blocks with how the grid shows them, and the loading of one data file
// into new boxes.
#pragma once

#include "core/boxes/TBoxView.h"
#include "core/datafiles/TFileReader.h"
#include "core/model/TBlock.h"

#include <filesystem>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One box: its name and its blocks, which it owns.
struct TBox {
    std::string Name;
    TBlockList List;
    // The channel's name for a box of one channel of a file of several (the end of Name), else "".
    std::string Channel;
    // The recording the box was read from; empty for a box made in the program.
    std::filesystem::path Source;
    // The box holds work that is not in any file: it was made by a command (an average, a
    // subtraction), or the user changed its blocks or its name.
    bool Changed = false;
    // How the grid shows the box: its view, gains and offset, kept while other boxes are shown.
    TBoxView View;
};

// How the box commands talk to the user. Each callback receives the text to show, exactly as the
// user must see it; the main window forwards them to its message boxes.
struct TBoxPrompts {
    // kTryRepairText, error style, Yes and No: true for Yes. Unset: No.
    std::function<bool(const std::string& text)> TryRepair;
    // CloseBoxText(name), confirmation style, Yes and No: true for Yes. Unset: No.
    std::function<bool(const std::string& text)> ConfirmClose;
    // An error that the command reports and then goes on from (error style, OK): a file that
    // failed while being read (the text names the file and the record), a listed file that is
    // missing (NotExistsText). Unset: the error is thrown instead, so that it is never lost.
    std::function<void(const std::string& text)> ShowError;
    // kDiscardWorkText, confirmation style, Yes and No, before a command discards boxes that hold
    // work (TBox::Changed): true for Yes. Unset: Yes.
    std::function<bool(const std::string& text)> ConfirmDiscard;
};

// Loads fileName, with the reader its content calls for, into new boxes: one per channel of the
// recording. A file of one channel (or of none, as Oskan files) gives one box named
// BoxNameOfFile(fileName); a file of several gives one per channel, named BoxNameOfFile(fileName)
// + " " + the channel's name ("18425108.ABF IN 0"). Names are not cut.
// - A file that is not whole (an Oskan file whose size is not a whole number of records) asks
//   prompts.TryRepair; on No, no box. Yes loads every whole record.
// - A file of no known format (an empty file, a text, a file cut before its first whole record)
//   makes no box and asks no repair: "<file>: not a recording of a known format (...)" goes to
//   prompts.ShowError.
// - A file that fails while being read (a record whose scale divisor is 0, a damaged header, a
//   read error) makes no box; the error, naming the file (and the record), goes to
//   prompts.ShowError.
// - A file that cannot be opened throws EInOutError (the command stops; the caller's error
//   report shows it).
// Returns the boxes in channel order; none when no box is made.
std::vector<TBox> LoadBoxes(const std::filesystem::path& fileName, const TBoxPrompts& prompts,
                            const TReadOptions& options = {});

// The boxes of the blocks a reader read from fileName, named as LoadBoxes names them; blocks is
// emptied.
std::vector<TBox> BoxesOfBlocks(const std::filesystem::path& fileName, TBlockList& blocks);

// One box of a file as the commands that read files block by block walk it: its name as LoadBoxes
// gives it and its run of the file's blocks.
struct TBoxRange {
    std::string Name;
    std::int64_t First = 0; // the box's first block among the file's blocks, 0-based
    std::int64_t Count = 0;
    int Channel = -1; // the channel's index in the summary; -1 for a file that names none
};
// The boxes of a file of blocks whole blocks that summary describes: one per channel, each channel
// holding the same number of blocks (every sweep records every channel) unless the channel gives
// its own count (TChannelSummary::Blocks).
std::vector<TBoxRange> BoxRangesOf(const std::filesystem::path& fileName,
                                   const TRecordingSummary& summary, std::int64_t blocks);

// The blocks of a list cut into the runs of one channel each, as a reader gives them (channel by
// channel), in order; blocks without a channel form a run of their own. The list is emptied.
std::vector<TBlockList> SplitByChannel(TBlockList& list);

// A new empty box "Data" + boxCounter; boxCounter grows by 1.
TBox MakeEmptyBox(int& boxCounter);

// The box to make current after opening files: the first new box, or the last existing one when
// none was added. before: the number of boxes before; count: the number after.
int OpenedItemIndex(int before, int count);
