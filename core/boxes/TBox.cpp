// Loading one data file into a new box.
#include "core/boxes/TBox.h"

#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/boxes/BoxNames.h"
#include "core/datafiles/ReaderFor.h"

std::optional<TBox> LoadBox(const std::filesystem::path& fileName, const TBoxPrompts& prompts) {
    const auto reader = ReaderFor(fileName);
    if (reader->CountBlocks(fileName) < 0) {
        if (!prompts.TryRepair || !prompts.TryRepair(std::string(kTryRepairText))) return {};
    }
    TBox box;
    try {
        reader->ReadBlocks(fileName, box.List);
    } catch (const std::exception& e) {
        if (!prompts.ShowError) throw;
        // The reader's own errors name the file (and the record); anything else gets the path.
        const bool named = dynamic_cast<const EDataFileError*>(&e) != nullptr ||
                           dynamic_cast<const EInOutError*>(&e) != nullptr;
        prompts.ShowError(named ? std::string(e.what()) : fileName.string() + ": " + e.what());
        return {};
    }
    box.Name = BoxNameOfFile(fileName);
    return box;
}

TBox MakeEmptyBox(int& boxCounter) {
    TBox box;
    box.Name = EmptyBoxName(boxCounter);
    ++boxCounter;
    return box;
}

int OpenedItemIndex(int before, int count) {
    return MinOf({count - 1, before});
}
