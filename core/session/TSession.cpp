// TSession: the owner of the user's work and the commands on the current box.
#include "core/session/TSession.h"

#include "core/boxes/BlockArithmetic.h"
#include "core/boxes/BlockEdits.h"

// Each edit command takes the current box, hands it to a block function with the clipboard or
// Trash where needed, and returns false without news when there is no box or the function changed
// nothing. News goes out only after the change, so observers see finished lists. Changed blocks
// and changed selection marks are told apart.
TSession::TSession() : m_Frames(DefaultFrameSet()) {}

void TSession::LoadFrames(const std::filesystem::path& fileName) {
    m_Frames.LoadFrames(fileName);
    // An error thrown by the read skips this, so no news goes out for frames that stayed as they
    // were.
    FramesChanged();
}

void TSession::CurrentChanged() {
    m_Boxes.BlocksChanged(m_Boxes.ItemIndex());
}

bool TSession::Copy() {
    const TBlockList* current = m_Boxes.Current();
    return current && CopyBlocks(*current, m_Clipboard);
}

bool TSession::Cut() {
    TBlockList* current = m_Boxes.Current();
    // With Trash current, the box and Trash are one list; the last argument tells CutBlocks so.
    if (!current || !CutBlocks(*current, m_Clipboard, m_Boxes.Trash(), m_Boxes.IsTrashCurrent()))
        return false;
    CurrentChanged();
    // Trash, at index 0, needs news of its own unless CurrentChanged has just sent it.
    if (!m_Boxes.IsTrashCurrent()) m_Boxes.BlocksChanged(0);
    return true;
}

bool TSession::Paste(int blockIndex) {
    TBlockList* current = m_Boxes.Current();
    if (!current || !PasteBlocks(*current, m_Clipboard, blockIndex)) return false;
    CurrentChanged();
    return true;
}

bool TSession::Delete() {
    TBlockList* current = m_Boxes.Current();
    if (!current || !DeleteBlocks(*current, m_Boxes.Trash(), m_Boxes.IsTrashCurrent()))
        return false;
    CurrentChanged();
    if (!m_Boxes.IsTrashCurrent()) m_Boxes.BlocksChanged(0);
    return true;
}

bool TSession::PasteSpecial() {
    return m_Boxes.PasteSpecial(m_Clipboard);
}

bool TSession::SelectAll() {
    TBlockList* current = m_Boxes.Current();
    if (!current || !SelectAllBlocks(*current)) return false;
    // Only marks changed, so this is not told as a change of blocks.
    m_Boxes.SelectionChanged(m_Boxes.ItemIndex());
    return true;
}

bool TSession::InvertSelection() {
    TBlockList* current = m_Boxes.Current();
    // The :: reaches the free function; without it the name would find this member, which takes no
    // argument.
    if (!current || !::InvertSelection(*current)) return false;
    m_Boxes.SelectionChanged(m_Boxes.ItemIndex());
    return true;
}

bool TSession::MoveBlocks(int target, int blockIndex) {
    TBlockList* current = m_Boxes.Current();
    // The range is checked before List(target) is reached: with 3 boxes, 0 to 2 pass and 3 gives
    // false.
    if (!current || target < 0 || target >= m_Boxes.Count()) return false;
    if (!MoveBlocksTo(*current, m_Boxes.List(target), blockIndex)) return false;
    CurrentChanged();
    // A drop on the same box is one change, already told above.
    if (target != m_Boxes.ItemIndex()) m_Boxes.BlocksChanged(target);
    return true;
}

bool TSession::RenameCurrent(const std::string& name) {
    return m_Boxes.RenameCurrent(name);
}

TBlockList TSession::SetFramesBlocks() const {
    const TBlockList* current = m_Boxes.Current();
    return current ? ::SetFramesBlocks(*current) : TBlockList{};
}

bool TSession::MarkReference(int blockIndex) {
    const TBlockList* current = m_Boxes.Current();
    return current && m_Reference.Mark(*current, blockIndex);
}

const TReferenceBlock& TSession::Reference() {
    // The mark is checked when it is asked for, not at each box change, so this getter cannot be
    // const.
    m_Reference.Refresh(m_Boxes.Lists());
    return m_Reference;
}

std::string TSession::AddResults(std::string_view mark, TBlockList results) {
    // Taken before AddResultBox, which makes the new box current.
    const int source = m_Boxes.ItemIndex();
    // The whole name of the source, and its channel, which the bar keeps in sight.
    const TBox* box = source >= 0 ? &m_Boxes.Box(source) : nullptr;
    const int index = m_Boxes.AddResultBox(ResultBoxName(mark, box ? box->Name : std::string()),
                                           std::move(results), box ? box->Channel : std::string());
    return m_Boxes.ShownName(index);
}
