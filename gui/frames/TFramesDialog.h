// TFramesDialog: the component that opens the frames editor on a frame set and keeps what the
// editor window needs between openings.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <filesystem>

class QWidget;
struct TFramesFormSettings;

// Edits a frame set it is given (frame 0 the baseline window, frame 1 the normalisation window,
// frames 2 onward the measurement frames; the session's, which the views read directly) in the
// frames editor; an edit that is not confirmed leaves the set as it was before. Keeps the editor's
// caption, icon, help topic and placement.
class TFramesDialog : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultPlacement = "1,1,400,300,p";

    // Edits frames, which must outlive the dialog. An empty Placement, an empty icon.
    explicit TFramesDialog(TFrameSet& frames, QObject* parent = nullptr);
    ~TFramesDialog() override;

    // Caption of the editor window.
    QString Title() const { return m_Title; }
    void SetTitle(const QString& title) { m_Title = title; }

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

    // The frame set, edited in place by the editor.
    TFrameSet& Frames() { return m_Frames; }
    const TFrameSet& Frames() const { return m_Frames; }

    // Blocks drawn under the frames in the editor; not owned, may be null. Set by the caller
    // before Execute and read only during it.
    const TBlockList* Blocks() const { return m_Blocks; }
    void SetBlocks(const TBlockList* blocks) { m_Blocks = blocks; }

    // How the frames' peaks and slopes are measured, for the points the editor marks on the
    // blocks (the export options' measure options). Set by the caller before Execute.
    const TMeasureOptions& MeasureOptions() const { return m_Measure; }
    void SetMeasureOptions(const TMeasureOptions& options) { m_Measure = options; }

    // Placement text of the editor window, kept between openings; empty at first.
    QString Placement() const { return m_Placement; }
    void SetPlacement(const QString& placement) { m_Placement = placement; }

    // Time range of the editor's axis in ms: the longest block (100 without blocks), lengthened
    // to 3 ms past any frame that ends beyond it.
    double MaxTime() const { return m_Frames.MaxTime(m_Blocks); }

    // The frames file; errors throw EInOutError naming the file.
    void LoadFrames(const std::filesystem::path& fileName) { m_Frames.LoadFrames(fileName); }
    void SaveFrames(const std::filesystem::path& fileName) const { m_Frames.SaveFrames(fileName); }

    // What the frames editor reads from this dialog: caption, icon, help topic, placement, blocks
    // and measure options as they stand now.
    TFramesFormSettings FormSettings() const;

    // Shows the frames editor modally over parent; its placement is kept for the next opening. True
    // when it closed with OK; otherwise the frames are put back as they were. The caller tells the
    // frames' owner that they may have changed.
    bool Execute(QWidget* parent = nullptr);

private:
    TFrameSet& m_Frames;
    QString m_Title;
    QIcon m_FormIcon;
    int m_HelpContext = 0;
    const TBlockList* m_Blocks = nullptr;
    TMeasureOptions m_Measure;
    QString m_Placement;
};
