// TBoxSet: the boxes and the file commands on them.
#include "core/session/TBoxSet.h"

#include "core/base/Errors.h"
#include "core/boxes/BlockEdits.h"
#include "core/boxes/BoxNames.h"

#include <stdexcept>
#include <system_error>

// "Trash" goes into both m_Boxes and m_Shown, which stay parallel from here on: entry i of each
// belongs to box i. Boxes are held by pointer, so growth of the vector never moves a box or its
// list. No observer is told of this first box.
TBoxSet::TBoxSet(const TSessionObservers* observers) : m_Observers(observers) {
    m_Boxes.push_back(std::make_unique<TBox>(TBox{std::string(kTrashName), {}, {}, {}, false, {}}));
    m_Shown.emplace_back(kTrashName);
}

void TBoxSet::Notify(TSessionChange change, int box) const {
    if (m_Observers) m_Observers->Notify(change, box);
}

const TBox& TBoxSet::Box(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *m_Boxes[static_cast<std::size_t>(index)];
}

// The const_cast is legal because the boxes are created as non-const objects; going through Box
// reuses its index check. Edits made through the list tell nobody, so the caller follows them with
// BlocksChanged.
TBlockList& TBoxSet::List(int index) {
    return const_cast<TBlockList&>(Box(index).List);
}

std::vector<const TBlockList*> TBoxSet::Lists() const {
    std::vector<const TBlockList*> lists;
    lists.reserve(m_Boxes.size());
    for (const auto& box : m_Boxes) lists.push_back(&box->List);
    return lists;
}

const std::string& TBoxSet::ShownName(int index) const {
    (void)Box(index); // checks the index
    return m_Shown[static_cast<std::size_t>(index)];
}

// A skip of -1 matches no box, for a box not yet in the set. A rename passes the box's own index,
// so that its old name does not count as taken.
std::string TBoxSet::DistinctShownName(const TBox& box, int skip) const {
    const std::string shown =
        box.Channel.empty() ? ShownBoxName(box.Name) : ShownBoxName(box.Name, box.Channel);
    const auto taken = [&](const std::string& name) {
        for (std::size_t i = 0; i < m_Shown.size(); ++i)
            if (static_cast<int>(i) != skip && m_Shown[i] == name) return true;
        return false;
    };
    if (!taken(shown)) return shown;
    // Numbers start at 2, the unnumbered box being the first. With "A" and "A (2)" taken, the next
    // "A" becomes "A (3)".
    for (int number = 2;; ++number)
        if (std::string numbered = NumberedBoxName(shown, number); !taken(numbered))
            return numbered;
}

void TBoxSet::SetItemIndex(int index) {
    // An index outside the boxes is not an error here, unlike in Box: it leaves no box current.
    m_ItemIndex = index >= 0 && index < Count() ? index : -1;
    Notify(TSessionChange::CurrentBox, m_ItemIndex);
}

TBlockList* TBoxSet::Current() {
    return m_ItemIndex >= 0 && m_ItemIndex < Count() ? &List(m_ItemIndex) : nullptr;
}

const TBlockList* TBoxSet::Current() const {
    return m_ItemIndex >= 0 && m_ItemIndex < Count() ? &List(m_ItemIndex) : nullptr;
}

bool TBoxSet::HasWork() const {
    for (const auto& box : m_Boxes)
        if (box->Changed) return true;
    return false;
}

void TBoxSet::BlocksChanged(int index) {
    // at() throws for a bad index before anything is marked or told. The mark precedes the news,
    // so observers see HasWork already true.
    m_Boxes.at(static_cast<std::size_t>(index))->Changed = true;
    Notify(TSessionChange::Blocks, index);
}

void TBoxSet::SelectionChanged(int index) {
    Notify(TSessionChange::Selection, index);
}

// Silent because the caller sends its own, more exact news afterwards, as TBoxEvents does with
// Events.
void TBoxSet::MarkChanged(int index) {
    m_Boxes.at(static_cast<std::size_t>(index))->Changed = true;
}

void TBoxSet::Add(TBox box) {
    // The shown name must be worked out first: the next line moves the box away, and the name must
    // not be compared with itself.
    m_Shown.push_back(DistinctShownName(box, -1));
    m_Boxes.push_back(std::make_unique<TBox>(std::move(box)));
    // Told only when both vectors hold the new box, so an observer can use its index at once. The
    // current box is unchanged.
    Notify(TSessionChange::BoxAdded, Count() - 1);
}

// Neither the index nor m_ItemIndex is checked or adjusted here. Callers pass a box after "Trash"
// and first make an earlier box current.
void TBoxSet::Remove(int index) {
    m_Boxes.erase(m_Boxes.begin() + index);
    m_Shown.erase(m_Shown.begin() + index);
    Notify(TSessionChange::BoxRemoved, index);
}

void TBoxSet::SetTitle(std::string title) {
    m_Title = std::move(title);
    Notify(TSessionChange::Title, -1);
}

bool TBoxSet::MayDiscard(const TBoxPrompts& prompts) const {
    // Without a ConfirmDiscard prompt the answer counts as yes.
    if (!HasWork() || !prompts.ConfirmDiscard) return true;
    return prompts.ConfirmDiscard(std::string(kDiscardWorkText));
}

bool TBoxSet::AddBox(const std::filesystem::path& fileName, const TBoxPrompts& prompts) {
    if (fileName.empty()) {
        Add(MakeEmptyBox(m_BoxCounter));
        return true;
    }
    // The whole file is read before the first box is added, so an exception from reading leaves
    // the set as it was.
    std::vector<TBox> boxes = LoadBoxes(fileName, prompts, m_ReadOptions);
    for (TBox& box : boxes) Add(std::move(box));
    return !boxes.empty();
}

int TBoxSet::AddResultBox(std::string name, TBlockList blocks, std::string channel) {
    TBox box;
    box.Name = std::move(name);
    box.List = std::move(blocks);
    box.Channel = std::move(channel);
    // Marked before Add, so that the box holds work from the moment observers hear of it.
    box.Changed = true;
    Add(std::move(box));
    SetItemIndex(Count() - 1);
    return Count() - 1;
}

void TBoxSet::DiscardAll() {
    // The view moves to "Trash" before the boxes it may show go.
    SetItemIndex(0);
    while (Count() > 1) Remove(Count() - 1);
    // "Trash" is emptied in place, since box 0 must always exist and its list must keep its
    // address.
    Trash().clear();
    // The mark is cleared and Blocks told directly; BlocksChanged would mark the emptied "Trash"
    // as holding work again.
    m_Boxes.front()->Changed = false;
    Notify(TSessionChange::Blocks, 0);
}

// Boxes gather in a local vector, so the set is untouched until the caller adds them. If an error
// is thrown, the boxes read from earlier files are dropped too.
std::vector<TBox> TBoxSet::LoadFiles(const std::vector<std::filesystem::path>& files,
                                     const TBoxPrompts& prompts, bool reportMissing) {
    std::vector<TBox> boxes;
    for (const auto& file : files) {
        if (reportMissing) {
            // With an error code, exists does not throw; a path that cannot be examined is
            // reported as missing.
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) {
                // Without a ShowError prompt the first missing file ends the whole command.
                if (!prompts.ShowError) throw EInOutError(NotExistsText(file));
                prompts.ShowError(NotExistsText(file));
                continue;
            }
        }
        // Only EInOutError is handled per file; other exceptions end the whole load.
        try {
            for (TBox& box : LoadBoxes(file, prompts, m_ReadOptions))
                boxes.push_back(std::move(box));
        } catch (const EInOutError& e) {
            // A file that cannot be opened costs only itself.
            if (!prompts.ShowError) throw;
            prompts.ShowError(e.what());
        }
    }
    return boxes;
}

// boxes must not be empty, or index 1 would not exist at the end. They are already loaded, so no
// file can fail once the old boxes are gone.
void TBoxSet::Replace(std::vector<TBox> boxes, std::string title) {
    DiscardAll();
    // Reset after the old boxes are gone: the next empty box is numbered from 1 again, whereas
    // NewFile lets the counter go on.
    m_BoxCounter = 1;
    for (TBox& box : boxes) Add(std::move(box));
    SetTitle(std::move(title));
    SetItemIndex(1);
}

bool TBoxSet::OpenSelectedFiles(const std::vector<std::filesystem::path>& files,
                                const TBoxPrompts& prompts) {
    std::vector<TBox> boxes = LoadFiles(files, prompts, false);
    if (boxes.empty()) return false;
    // The count before adding is the index of the first new box: with 3 boxes, the new ones start
    // at 3.
    const int first = Count();
    for (TBox& box : boxes) Add(std::move(box));
    SetItemIndex(first);
    return true;
}

void TBoxSet::NewBox() {
    // An empty path makes AddBox create an empty box instead of loading one.
    AddBox({});
    SetItemIndex(Count() - 1);
}

bool TBoxSet::NewFile(const TBoxPrompts& prompts) {
    if (!MayDiscard(prompts)) return false;
    // Everything goes before the new box is made, which therefore ends up as box 1, right after
    // "Trash".
    DiscardAll();
    SetTitle({});
    NewBox();
    return true;
}

bool TBoxSet::Open(const std::vector<std::filesystem::path>& files, const TBoxPrompts& prompts) {
    // The empty list is tested first, so the user is not asked about discarding for nothing.
    if (files.empty() || !MayDiscard(prompts)) return false;
    // Reading comes after the question but before any discarding: if no file gives a box, the old
    // ones stay even though the user agreed to lose them.
    std::vector<TBox> boxes = LoadFiles(files, prompts, false);
    if (boxes.empty()) return false;
    // Named after the first file that gave a box.
    std::string title = boxes.front().Source.string();
    Replace(std::move(boxes), std::move(title));
    return true;
}

bool TBoxSet::Append(const std::filesystem::path& fileName, const TBoxPrompts& prompts) {
    return OpenSelectedFiles({fileName}, prompts);
}

bool TBoxSet::OpenMultiplay(const std::vector<std::filesystem::path>& files,
                            const std::string& listFileName, const TBoxPrompts& prompts) {
    if (!MayDiscard(prompts)) return false;
    // Unlike Open, a listed file that does not exist is reported by name before loading is tried.
    std::vector<TBox> boxes = LoadFiles(files, prompts, true);
    if (boxes.empty()) return false;
    Replace(std::move(boxes), listFileName);
    return true;
}

bool TBoxSet::CloseBox(const TBoxPrompts& prompts) {
    if (m_ItemIndex < 0) return false;
    const std::string text = CloseBoxText(ShownName(m_ItemIndex));
    // A missing ConfirmClose counts as No, the opposite of MayDiscard with its prompt.
    if (!prompts.ConfirmClose || !prompts.ConfirmClose(text)) return false;
    if (m_ItemIndex == 0) return false;
    // SetItemIndex below changes m_ItemIndex, so the index to remove is kept apart.
    const int closing = m_ItemIndex;
    // The box before it is on show before the box goes.
    SetItemIndex(closing - 1);
    Remove(closing);
    return true;
}

bool TBoxSet::CloseFile(const TBoxPrompts& prompts) {
    if (!MayDiscard(prompts)) return false;
    DiscardAll();
    SetTitle({});
    return true;
}

bool TBoxSet::PasteSpecial(const TBlockList& clipboard) {
    if (clipboard.empty()) return false;
    // NewBox makes the new box current, so m_ItemIndex names it in the lines below.
    NewBox();
    const bool pasted = PasteBlocks(List(m_ItemIndex), clipboard, 0);
    // NewBox told observers of an empty box; this tells them of the pasted blocks and marks the
    // box as holding work.
    if (pasted) BlocksChanged(m_ItemIndex);
    return pasted;
}

bool TBoxSet::RenameCurrent(const std::string& name) {
    // One test covers both no current box (-1) and "Trash" (0).
    if (m_ItemIndex < 1) return false;
    TBox& box = *m_Boxes[static_cast<std::size_t>(m_ItemIndex)];
    box.Name = ShownBoxName(name);
    // With the channel gone, the shown name is built from the new name alone.
    box.Channel.clear();
    box.Changed = true;
    // Skipping the box itself lets a box renamed to the name it already shows keep it, rather than
    // gain a " (2)".
    m_Shown[static_cast<std::size_t>(m_ItemIndex)] = DistinctShownName(box, m_ItemIndex);
    Notify(TSessionChange::BoxRenamed, m_ItemIndex);
    return true;
}
