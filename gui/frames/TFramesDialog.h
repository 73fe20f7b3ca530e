// TFramesDialog: the component that holds the frame set, opens the frames editor on it and hands
// the baseline and normalisation windows to the block painter.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/model/TBlock.h"
#include "gui/view/TCustomBlockPainter.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <filesystem>

class QWidget;
struct TFramesFormSettings;

// Owns the frame set (frame 0 the baseline window, frame 1 the normalisation window, frames 2
// onward the measurement frames), its type names and the editor's icon. Execute edits the set in
// the frames editor; an edit that is not confirmed leaves the set as it was before.
class TFramesDialog : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultPlacement = "1,1,400,300,p";

    // Four frames (1, 10) .. (31, 40) ms, the type name "*Kind of frame*", an empty Placement, an
    // empty icon, no painter.
    explicit TFramesDialog(QObject* parent = nullptr);
    ~TFramesDialog() override;

    // Caption of the editor window.
    QString Title() const { return m_Title; }
    void SetTitle(const QString& title) { m_Title = title; }

    // The painter that receives the spans of frames 0 and 1 after every edit; may be null. Setting
    // one first raises the count to 2, and while one is set a count below 2 is ignored.
    TCustomBlockPainter* BlockPainter() const { return m_BlockPainter; }
    void SetBlockPainter(TCustomBlockPainter* painter);

    int Count() const { return m_Frames.Count(); }
    // Removes frames from the end or appends them with their defaults (10k + 1, 10k + 10) ms.
    void SetCount(int count) { m_Frames.SetCount(count); }

    // Names of the frame types; a frame's Kind indexes them. An empty list is refused with the
    // message box "FrameTypes.Count must be more then 0" and the old names stay.
    QStringList FrameTypes() const;
    void SetFrameTypes(const QStringList& names);

    // Icon of the editor window (a copy is kept).
    QIcon FormIcon() const { return m_FormIcon; }
    void SetFormIcon(const QIcon& icon) { m_FormIcon = icon; }

    // The help topic of the editor window, shown by its Help button.
    int HelpContext() const { return m_HelpContext; }
    void SetHelpContext(int context) { m_HelpContext = context; }

    // The frame set itself, edited in place by the editor.
    TFrameSet& Frames() { return m_Frames; }
    const TFrameSet& Frames() const { return m_Frames; }

    // Blocks drawn under the frames in the editor; not owned, may be null. Set by the caller
    // before Execute and read only during it.
    const TBlockList* Blocks() const { return m_Blocks; }
    void SetBlocks(const TBlockList* blocks) { m_Blocks = blocks; }

    // Placement text of the editor window, kept between openings; empty at first.
    QString Placement() const { return m_Placement; }
    void SetPlacement(const QString& placement) { m_Placement = placement; }

    // Time range of the editor's axis in ms: the longest block (100 without blocks), lengthened
    // to 3 ms past any frame that ends beyond it.
    double MaxTime() const { return m_Frames.MaxTime(m_Blocks); }

    // The frames file; errors throw EInOutError naming the file.
    void LoadFrames(const std::filesystem::path& fileName) { m_Frames.LoadFrames(fileName); }
    void SaveFrames(const std::filesystem::path& fileName) const { m_Frames.SaveFrames(fileName); }

    // What the frames editor reads from this dialog: caption, icon, help topic, placement and
    // blocks as they stand now.
    TFramesFormSettings FormSettings() const;

    // Shows the frames editor modally over parent; its placement is kept for the next opening. True
    // when it closed with OK; otherwise the frames are put back as they were. Either way the
    // painter then receives the spans of frames 0 (BaseFrame) and 1 (NormFrame). The caller
    // repaints the grid after true.
    bool Execute(QWidget* parent = nullptr);

private:
    void HandSpansToPainter();

    TFrameSet m_Frames;
    QString m_Title;
    QPointer<TCustomBlockPainter> m_BlockPainter;
    QIcon m_FormIcon;
    int m_HelpContext = 0;
    const TBlockList* m_Blocks = nullptr;
    QString m_Placement;
};
