// TBoxSet: the boxes and the file commands on them.
#include "core/boxes/TBoxSet.h"

#include "core/boxes/BlockEdits.h"
#include "core/boxes/BoxNames.h"

#include <system_error>

// Keeps the boxes in one vector whose first element, made here, stays for the life of the set.
// Loading goes through AddBox, which only appends; the command that called it then chooses the
// current box with SetItemIndex. Commands that replace the whole set call DiscardAll first, so a
// load that throws leaves the old boxes gone.
TBoxSet::TBoxSet() {
    m_Boxes.push_back(TBox{std::string(kTrashName), {}, {}});
}

void TBoxSet::SetItemIndex(int index) {
    m_ItemIndex = index >= 0 && index < Count() ? index : -1;
}

TBlockList* TBoxSet::Current() {
    // The pointer leads into m_Boxes, so adding or closing a box can invalidate it.
    return m_ItemIndex >= 0 && m_ItemIndex < Count() ? &List(m_ItemIndex) : nullptr;
}

void TBoxSet::Add(TBox box) {
    // Boxes after the first enter the vector here, so their names are stored in the shown form
    // from the start.
    box.Name = ShownBoxName(box.Name, box.Channel);
    m_Boxes.push_back(std::move(box));
}

bool TBoxSet::AddBox(const std::filesystem::path& fileName, const TBoxPrompts& prompts) {
    if (fileName.empty()) {
        Add(MakeEmptyBox(m_BoxCounter));
        return true;
    }
    std::vector<TBox> boxes = LoadBoxes(fileName, prompts, m_ReadOptions);
    for (TBox& box : boxes) Add(std::move(box));
    // A recording without sweeps still counts as true, since it gives one empty box; a declined
    // repair or a reported read error gives false.
    return !boxes.empty();
}

void TBoxSet::DiscardAll() {
    m_Boxes.resize(1);
    // The resize keeps box 0 together with its blocks, so they are released separately.
    Trash().clear();
    SetItemIndex(0);
}

void TBoxSet::OpenSelectedFiles(const std::vector<std::filesystem::path>& files,
                                const TBoxPrompts& prompts) {
    const int before = Count();
    for (const auto& file : files) AddBox(file, prompts);
    // With 3 boxes before and 5 after, min(4, 3) picks index 3, the first new one; with none
    // added, min(2, 3) picks 2.
    SetItemIndex(OpenedItemIndex(before, Count()));
}

void TBoxSet::NewBox() {
    AddBox({});
    SetItemIndex(Count() - 1);
}

void TBoxSet::NewFile() {
    DiscardAll();
    m_Title.clear();
    NewBox();
}

void TBoxSet::Open(const std::filesystem::path& fileName, const TBoxPrompts& prompts) {
    DiscardAll();
    m_BoxCounter = 1;
    OpenSelectedFiles({fileName}, prompts);
    // Set last, because an exception from the load must skip it.
    m_Title = fileName.string();
}

void TBoxSet::Append(const std::filesystem::path& fileName, const TBoxPrompts& prompts) {
    OpenSelectedFiles({fileName}, prompts);
}

void TBoxSet::OpenMultiplay(const std::vector<std::filesystem::path>& files,
                            const std::string& listFileName, const TBoxPrompts& prompts) {
    DiscardAll();
    m_Title = listFileName;
    bool loaded = false;
    for (const auto& file : files) {
        std::error_code ec;
        // The error code form does not throw, so a path that cannot be queried is treated as
        // missing.
        if (std::filesystem::exists(file, ec)) {
            // AddBox stands on the left of the || so that it still runs once an earlier file has
            // loaded.
            loaded = AddBox(file, prompts) || loaded;
        } else if (prompts.ShowError) {
            prompts.ShowError(NotExistsText(file));
        } else {
            throw std::runtime_error(NotExistsText(file));
        }
    }
    m_BoxCounter = 1;
    SetItemIndex(loaded ? 1 : 0);
}

bool TBoxSet::CloseBox(const TBoxPrompts& prompts) {
    if (m_ItemIndex < 0) return false;
    const std::string text = CloseBoxText(Box(m_ItemIndex).Name);
    if (!prompts.ConfirmClose || !prompts.ConfirmClose(text)) return false;
    if (m_ItemIndex == 0) return false;
    m_Boxes.erase(m_Boxes.begin() + m_ItemIndex);
    // The index is at least 1 here, so closing box 1 falls back to box 0.
    SetItemIndex(m_ItemIndex - 1);
    return true;
}

void TBoxSet::CloseFile() {
    DiscardAll();
    SetItemIndex(Count() - 1);
    m_Title.clear();
}

bool TBoxSet::PasteSpecial(const TBlockList& clipboard) {
    // Tested before NewBox, so an empty clipboard uses up no box number.
    if (clipboard.empty()) return false;
    NewBox();
    return PasteBlocks(List(m_ItemIndex), clipboard, 0);
}

bool TBoxSet::RenameCurrent(const std::string& name) {
    // Below 1 covers both no current box (-1) and box 0.
    if (m_ItemIndex < 1) return false;
    m_Boxes[static_cast<std::size_t>(m_ItemIndex)].Name = ShownBoxName(name);
    return true;
}
