// TSession: what the user works on: the boxes, the frame set, the block clipboard, the reference
// block and how files are read, with the commands that change them and the news of each change.
#pragma once

#include "core/boxes/TReferenceBlock.h"
#include "core/frames/TFrameSet.h"
#include "core/session/TBoxEvents.h"
#include "core/session/TBoxSet.h"
#include "core/session/TSessionEvent.h"

#include <filesystem>
#include <string>
#include <string_view>

// The windows show the session and change it only through it; each change reaches every observer
// (Subscribe) after it is made. The frame set is the one home of the baseline window (frame 0)
// and the normalisation window (frame 1): the views draw with them and every export reads them
// from here. The edit commands work on the current box as the Edit menu does (BlockEdits.h); each
// returns true when it changed something.
class TSession {
public:
    // "Trash" alone, the program's default frame set, an empty clipboard, no reference.
    TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    [[nodiscard]] TSessionObservers::TSubscription
    Subscribe(TSessionObservers::TObserver observer) {
        return m_Observers.Subscribe(std::move(observer));
    }

    TBoxSet& Boxes() { return m_Boxes; }
    const TBoxSet& Boxes() const { return m_Boxes; }

    // The frame set. A caller that edits it in place (the frames editor) calls FramesChanged
    // afterwards.
    const TFrameSet& Frames() const { return m_Frames; }
    TFrameSet& EditFrames() { return m_Frames; }
    void FramesChanged() const { m_Observers.Notify(TSessionChange::Frames); }
    // The frames file; nothing happens for a file that does not exist. Errors throw EInOutError
    // naming the file (the frames are then as they were).
    void LoadFrames(const std::filesystem::path& fileName);
    void SaveFrames(const std::filesystem::path& fileName) const { m_Frames.SaveFrames(fileName); }

    // How files are read into boxes.
    const TReadOptions& ReadOptions() const { return m_Boxes.ReadOptions(); }
    void SetReadOptions(const TReadOptions& options) { m_Boxes.SetReadOptions(options); }

    // The block clipboard: copies, never the blocks of a box.
    const TBlockList& Clipboard() const { return m_Clipboard; }
    void ClearClipboard() { m_Clipboard.clear(); }

    // The Edit menu on the current box; blockIndex is the grid's BlockIndex(CurrentCell).
    bool Copy();
    bool Cut();
    bool Paste(int blockIndex);
    bool Delete();
    // A new box "Data" + n holding copies of the clipboard's blocks, current.
    bool PasteSpecial();
    bool SelectAll();
    bool InvertSelection();
    // The blocks dragged from the grid dropped on box target (MoveBlocksTo).
    bool MoveBlocks(int target, int blockIndex);
    // Rename Box on the current box.
    bool RenameCurrent(const std::string& name);
    // The sample blocks of the frames editor: copies of the current box's first selected blocks.
    TBlockList SetFramesBlocks() const;

    // The reference of Subtract Reference: block blockIndex (0-based) of the current box. False
    // (the mark as it was) when that is no block.
    bool MarkReference(int blockIndex);
    // The mark, checked against the boxes there are: a block that has gone is forgotten.
    const TReferenceBlock& Reference();

    // The results of a Blocks command as a new box "<mark> <current box's name>" after the
    // others, made current. Returns the name the bar shows for it.
    std::string AddResults(std::string_view mark, TBlockList results);

    // The events of each box.
    TBoxEvents& Events() { return m_Events; }
    const TBoxEvents& Events() const { return m_Events; }

private:
    // The current box's index after a command on it, which changed its blocks.
    void CurrentChanged();

    TSessionObservers m_Observers;
    TBoxSet m_Boxes{&m_Observers};
    TFrameSet m_Frames;
    TBlockList m_Clipboard;
    TReferenceBlock m_Reference;
    // After the boxes, and the first to hear of their changes.
    TBoxEvents m_Events{m_Boxes, m_Observers};
};
