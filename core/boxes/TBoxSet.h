// TBoxSet: the boxes of the main window ("Trash" and the boxes after it), the current box, the
// counter of empty box names and the title, with the file commands that change them.
#pragma once

#include "core/boxes/TBox.h"

#include <filesystem>
#include <string>
#include <vector>

// A model of the box bar that needs no widgets: the box bar mirrors it (box i is button i, the
// current box is the button down), and the main window's File handlers call one operation each.
//
// Box 0 is "Trash": never removed or renamed, only emptied. Names are stored as the bar shows
// them, at most kBoxNameChars characters.
//
// Title() is the text the window hands to ShowStatus(true, ...) after a command that changes the
// title (New File, Open, Open Multiplay, Close File): a file name, or "" for "untitled". The other
// commands leave it; TitleNameOf turns it into the title path.
//
// A handler that keeps its boxes on the bar's buttons instead uses the same pieces one by one:
// LoadBoxes or MakeEmptyBox, then AddButton(box.Name, the list) for each box, OpenedItemIndex for
// the box to choose after opening, NotExistsText and CloseBoxText for its questions, and the edit
// commands of BlockEdits.h on the current list and Lists(0). For example Open:
//     discard all boxes; BoxCounter = 1; before = number of boxes;
//     for (auto& box : LoadBoxes(file, prompts)) AddButton(box.Name, std::move(box.List));
//     ItemIndex = OpenedItemIndex(before, number of boxes); ShowStatus(true, file).
class TBoxSet {
public:
    // "Trash" alone and current, BoxCounter 1, untitled.
    TBoxSet();

    int Count() const { return static_cast<int>(m_Boxes.size()); }
    const TBox& Box(int index) const { return m_Boxes.at(static_cast<std::size_t>(index)); }
    TBlockList& List(int index) { return m_Boxes.at(static_cast<std::size_t>(index)).List; }
    const TBlockList& List(int index) const { return Box(index).List; }
    TBlockList& Trash() { return m_Boxes.front().List; }

    // The current box, -1 for none.
    int ItemIndex() const { return m_ItemIndex; }
    // Makes box index current; an index outside the boxes makes it -1 and changes nothing else.
    void SetItemIndex(int index);
    // The current box's list; nullptr when there is none.
    TBlockList* Current();
    bool IsTrashCurrent() const { return m_ItemIndex == 0; }

    // The number of the next empty box "Data" + n.
    int BoxCounter() const { return m_BoxCounter; }
    const std::string& Title() const { return m_Title; }
    // How files are read into boxes (the segment length of continuous recordings).
    const TReadOptions& ReadOptions() const { return m_ReadOptions; }
    void SetReadOptions(const TReadOptions& options) { m_ReadOptions = options; }

    // Appends the boxes of one file and leaves the current box as it is. An empty fileName makes
    // the empty box "Data" + BoxCounter (BoxCounter grows); otherwise the file is loaded as
    // LoadBoxes says, with ReadOptions(). Returns true when a box was made. Throws EInOutError
    // when the file cannot be opened.
    bool AddBox(const std::filesystem::path& fileName, const TBoxPrompts& prompts = {});

    // Releases every block, "Trash"'s included, closes every box after "Trash" and makes
    // "Trash" current.
    void DiscardAll();

    // AddBox for each file in order, then the first new box is current (the last existing one
    // when none was made).
    void OpenSelectedFiles(const std::vector<std::filesystem::path>& files,
                           const TBoxPrompts& prompts);

    // New > Box: a new empty box "Data" + n, current.
    void NewBox();
    // New > File: discards all boxes, untitled, then a new empty box (the counter goes on),
    // current.
    void NewFile();
    // Open: discards all boxes, BoxCounter 1, opens fileName, the title becomes fileName. When
    // the file cannot be opened the EInOutError passes on with the boxes discarded, "Trash"
    // current and the title unchanged.
    void Open(const std::filesystem::path& fileName, const TBoxPrompts& prompts);
    // Append: opens fileName beside the existing boxes; the title stays.
    void Append(const std::filesystem::path& fileName, const TBoxPrompts& prompts);
    // Open Multiplay with the confirmed list: discards all boxes, the title becomes
    // listFileName ("" when the list was built by hand), loads each listed file that exists and
    // reports NotExistsText for each missing one through prompts.ShowError, then BoxCounter 1 and
    // the first loaded box current ("Trash" when none was loaded).
    void OpenMultiplay(const std::vector<std::filesystem::path>& files,
                       const std::string& listFileName, const TBoxPrompts& prompts);
    // Close > Box: asks CloseBoxText(current name) through prompts.ConfirmClose; on Yes a box
    // after "Trash" is closed with its blocks and the box before it becomes current. For "Trash"
    // the question is asked and nothing happens. Returns true when a box was closed.
    bool CloseBox(const TBoxPrompts& prompts);
    // Close > File: discards all boxes, "Trash" current, untitled.
    void CloseFile();

    // Paste Special: only when the clipboard holds a block, a new empty box "Data" + n, current,
    // filled with copies of the clipboard blocks. Returns false (nothing done) for an empty
    // clipboard.
    [[nodiscard]] bool PasteSpecial(const TBlockList& clipboard);

    // Rename Box: a box after "Trash" takes the first kBoxNameChars characters of name.
    // Returns false for "Trash" or no current box.
    bool RenameCurrent(const std::string& name);

private:
    void Add(TBox box);

    std::vector<TBox> m_Boxes;
    int m_ItemIndex = 0;
    int m_BoxCounter = 1;
    std::string m_Title;
    TReadOptions m_ReadOptions;
};
