// TBox, a named list of blocks, and the loading of one data file into a new box.
#pragma once

#include "core/model/TBlock.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// One box: its name and its blocks, which it owns.
struct TBox {
    std::string Name;
    TBlockList List;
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
};

// Loads fileName with the Oskan reader into a new box named BoxNameOfFile(fileName), not cut.
// - A file whose size is not a whole number of records asks prompts.TryRepair; on No, no box.
//   Yes loads every whole record.
// - A file that fails while being read (a record whose scale divisor is 0, a read error) makes
//   no box; the error, naming the file and the record, goes to prompts.ShowError.
// - A file that cannot be opened throws EInOutError (the command stops; the caller's error
//   report shows it).
// Returns the box, or nothing when no box is made.
std::optional<TBox> LoadBox(const std::filesystem::path& fileName, const TBoxPrompts& prompts);

// A new empty box "Data" + boxCounter; boxCounter grows by 1.
TBox MakeEmptyBox(int& boxCounter);

// The box to make current after opening files: the first new box, or the last existing one when
// none was added. before: the number of boxes before; count: the number after.
int OpenedItemIndex(int before, int count);
