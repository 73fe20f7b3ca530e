// TBoxSet: the boxes of the session ("Trash" and the boxes after it), the current box, the counter
// of empty box names and the title, with the file commands that change them.
#pragma once

#include "core/boxes/TBox.h"
#include "core/session/TSessionEvent.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The boxes that the box bar and the grid show: box i is button i of the bar, the current box is
// the button down and the box on show. Every change is told to the observers given at
// construction, after it is made (TSessionEvent); a box's list keeps its address for the box's
// whole life, so that a view may hold it between events.
//
// Box 0 is "Trash": never removed or renamed, only emptied. Names are kept whole; ShownName is
// what the bar shows of them.
//
// Title() is the text of the window's title after a command that changes it (New File, Open,
// Open Multiplay, Close File): a file name, or "" for "untitled". The other commands leave it.
//
// The commands that discard every box (Open, Open Multiplay, New File, Close File) first ask
// prompts.ConfirmDiscard when a box holds work (HasWork), and do nothing on No. Opening replaces
// the boxes only when a file gave a box: a file that cannot be opened, fails while read or is not
// repaired leaves every box, the current box and the title as they were.
class TBoxSet {
public:
    // "Trash" alone and current, BoxCounter 1, untitled. observers may be null.
    explicit TBoxSet(const TSessionObservers* observers = nullptr);
    TBoxSet(const TBoxSet&) = delete;
    TBoxSet& operator=(const TBoxSet&) = delete;

    int Count() const { return static_cast<int>(m_Boxes.size()); }
    // Box index; throws std::out_of_range "List index out of bounds (index)" outside the boxes.
    const TBox& Box(int index) const;
    TBlockList& List(int index);
    const TBlockList& List(int index) const { return Box(index).List; }
    TBlockList& Trash() { return m_Boxes.front()->List; }
    // How the grid shows box index (its view, gains and offset); the view that shows the box
    // keeps it up to date. Throws as Box does.
    TBoxView& View(int index) { return const_cast<TBoxView&>(Box(index).View); }
    // The lists of all boxes, in order (for finding a list again: compare, do not keep).
    std::vector<const TBlockList*> Lists() const;
    // What the bar shows of box index's name: ShownBoxName of it, the channel and the marks of
    // results kept in sight; a box whose shown name an earlier box of the bar had when it came
    // (or was renamed) gets NumberedBoxName of it, " (2)", " (3)", ..., so that no two boxes look
    // alike. A box keeps its shown name while others come and go.
    const std::string& ShownName(int index) const;

    // The current box, -1 for none.
    int ItemIndex() const { return m_ItemIndex; }
    // Makes box index current (also when it is already); an index outside the boxes makes it -1.
    // Tells CurrentBox either way.
    void SetItemIndex(int index);
    // The current box's list; nullptr when there is none.
    TBlockList* Current();
    const TBlockList* Current() const;
    bool IsTrashCurrent() const { return m_ItemIndex == 0; }

    // The number of the next empty box "Data" + n.
    int BoxCounter() const { return m_BoxCounter; }
    const std::string& Title() const { return m_Title; }
    // How files are read into boxes (the segment length of continuous recordings).
    const TReadOptions& ReadOptions() const { return m_ReadOptions; }
    void SetReadOptions(const TReadOptions& options) { m_ReadOptions = options; }

    // Whether any box holds work that discarding it would lose (TBox::Changed).
    bool HasWork() const;
    // The blocks of box index were changed by a command: it now holds work. Tells Blocks.
    void BlocksChanged(int index);
    // The selection marks of box index's blocks changed. Tells Selection.
    void SelectionChanged(int index);
    // Box index now holds work of the user's that its blocks do not show (events put or removed
    // by hand). Tells nothing.
    void MarkChanged(int index);

    // Appends the boxes of one file and leaves the current box as it is. An empty fileName makes
    // the empty box "Data" + BoxCounter (BoxCounter grows); otherwise the file is loaded as
    // LoadBoxes says, with ReadOptions(). Returns true when a box was made. Throws EInOutError
    // when the file cannot be opened.
    bool AddBox(const std::filesystem::path& fileName, const TBoxPrompts& prompts = {});
    // Appends a box made by a command (it holds work) and makes it current. Returns its index.
    // A result of box source is named ResultBoxName(mark, source's name) with source's channel.
    int AddResultBox(std::string name, TBlockList blocks, std::string channel = {});

    // Releases every block, "Trash"'s included, closes every box after "Trash" and makes "Trash"
    // current. Asks nothing.
    void DiscardAll();

    // Append of several files: AddBox for each in order, then the first new box is current (the
    // current box stays when none was made). A file that cannot be opened is reported through
    // prompts.ShowError and the others are read all the same (thrown when ShowError is unset).
    // Returns true when a box was made.
    bool OpenSelectedFiles(const std::vector<std::filesystem::path>& files,
                           const TBoxPrompts& prompts);

    // New > Box: a new empty box "Data" + n, current.
    void NewBox();
    // New > File: discards all boxes, untitled, then a new empty box (the counter goes on),
    // current. False when the user kept the work.
    bool NewFile(const TBoxPrompts& prompts);
    // Open (also Recent Files, files dropped on the window and the command line): reads the files
    // into new boxes; when one gave a box, every old box is discarded, BoxCounter is 1, the new
    // boxes follow "Trash", the first of them is current and the title becomes the first file
    // that gave a box.
    // Files that cannot be opened are reported as OpenSelectedFiles says. Returns true when the
    // boxes were replaced.
    bool Open(const std::vector<std::filesystem::path>& files, const TBoxPrompts& prompts);
    bool Open(const std::filesystem::path& fileName, const TBoxPrompts& prompts) {
        return Open(std::vector<std::filesystem::path>{fileName}, prompts);
    }
    // Append: opens fileName beside the existing boxes; the title stays.
    bool Append(const std::filesystem::path& fileName, const TBoxPrompts& prompts);
    // Open Multiplay with the confirmed list: as Open, except that each listed file that is
    // missing is reported (NotExistsText through prompts.ShowError) and the title becomes
    // listFileName ("" when the list was built by hand).
    bool OpenMultiplay(const std::vector<std::filesystem::path>& files,
                       const std::string& listFileName, const TBoxPrompts& prompts);
    // Close > Box: asks CloseBoxText(current name) through prompts.ConfirmClose; on Yes a box
    // after "Trash" is closed with its blocks and the box before it becomes current. For "Trash"
    // the question is asked and nothing happens. Returns true when a box was closed.
    bool CloseBox(const TBoxPrompts& prompts);
    // Close > File: discards all boxes, "Trash" current, untitled. False when the user kept the
    // work.
    bool CloseFile(const TBoxPrompts& prompts);

    // Paste Special: only when the clipboard holds a block, a new empty box "Data" + n, current,
    // filled with copies of the clipboard blocks. Returns false (nothing done) for an empty
    // clipboard.
    [[nodiscard]] bool PasteSpecial(const TBlockList& clipboard);

    // Rename Box: a box after "Trash" takes the first kBoxNameChars characters of name.
    // Returns false for "Trash" or no current box.
    bool RenameCurrent(const std::string& name);

private:
    void Notify(TSessionChange change, int box) const;
    // The shown name of box, distinct from those of the boxes but the one at index skip.
    std::string DistinctShownName(const TBox& box, int skip) const;
    void Add(TBox box);
    void Remove(int index);
    void SetTitle(std::string title);
    // True when nothing holds work or the user lets it go.
    bool MayDiscard(const TBoxPrompts& prompts) const;
    // The boxes of files, read before anything changes; missing files are reported when
    // reportMissing.
    std::vector<TBox> LoadFiles(const std::vector<std::filesystem::path>& files,
                                const TBoxPrompts& prompts, bool reportMissing);
    void Replace(std::vector<TBox> boxes, std::string title);

    const TSessionObservers* m_Observers = nullptr;
    std::vector<std::unique_ptr<TBox>> m_Boxes;
    std::vector<std::string> m_Shown; // ShownName of each box
    int m_ItemIndex = 0;
    int m_BoxCounter = 1;
    std::string m_Title;
    TReadOptions m_ReadOptions;
};
