// TFramesForm: the frames editor window, which draws sample blocks under the frame markers and
// lets the user pick, drag, switch on or off, type and count the frames.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"
#include "gui/base/TPlaceForm.h"
#include "gui/frames/TFramesPicture.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QEventLoop;
class QFrame;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QWidget;
class TFrameSet;
class TFramesEditorGeometry;
class TListBtnPanel;

// What the editor reads from the one that opens it, besides the frame set.
struct TFramesFormSettings {
    QString Title;
    QIcon Icon;
    // The help topic of the Help button and F1.
    int HelpContext = 0;
    // The placement text the window opens at (empty: where it is made).
    QString Placement;
    // Blocks drawn under the frames; not owned, may be null, read while the window is open.
    const TBlockList* Blocks = nullptr;
};

// Edits the frame set it is given in place; the one that opens it puts the frames back when the
// window closes without OK, and keeps the window's Placement for the next opening. The selected
// frame is the one whose button is down on Btns. The drawing area PB shows a TFramesPicture, which
// keeps what is drawn on a surface of its own, so that markers can be drawn and erased at once
// between full repaints, as a drag does.
class TFramesForm : public TPlaceForm {
    Q_OBJECT
public:
    enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    static constexpr int kInitialWidth = 478;
    static constexpr int kInitialHeight = 281;
    static constexpr int kBtnsHeight = 33;
    static constexpr int kFrameViewHeight = 20;
    static constexpr int kBtnPanelWidth = 100;

    // Takes help context, placement, caption and icon from settings, fills the type pop-up from
    // the frame set's type names and builds the frame buttons (frame min(2, count - 1) selected).
    // frames must outlive the window.
    TFramesForm(TFrameSet& frames, const TFramesFormSettings& settings, QWidget* parent = nullptr);
    ~TFramesForm() override;

    // The window's placement text as it stands now.
    QString Placement() const;

    // Shows the window modally and returns how it closed (mrOk, or mrCancel for Cancel, Escape and
    // the close box).
    int ShowModal();
    int ModalResult() const { return m_ModalResult; }
    // A result other than mrNone closes the modal window with it.
    void SetModalResult(int result);

    // The view of the curves: dvReal at each opening; F11 and F12 switch it.
    TViewType View() const { return m_View; }
    // The selected frame (Btns' ItemIndex), -1 for none.
    int SelectedFrame() const;

    // The time axis: the frame set's MaxTime over the blocks (ms) across PB's width, read anew at
    // each call.
    double MaxTime() const;
    int TimeToX(double t) const;
    double XToTime(int x) const;

    // While the bar has more buttons than frames, removes its last one; while fewer, adds "&k";
    // then selects button min(2, count - 1).
    void RebuildFrameButtons();
    // Draws frame i's markers at once: full height in its colour when it is on; else erased and
    // drawn again a third high.
    void DrawFrame(int i);
    // Draws a vertical line at x from the top of PB (its full height, or a third when
    // shortMarker) and text centred on x at y 3, both in colour, the text over the background.
    void DrawMarker(const QString& text, int x, QColor colour, bool shortMarker);
    // Has PB drawn anew at its next paint.
    void RepaintPB();
    // PB's surface as it stands now (a pending full repaint is done first).
    QImage Canvas();

    // The pop-up menu when the selected frame is a measurement frame (2 onward), else null.
    QMenu* ContextMenu() const;

    TListBtnPanel* Btns() const { return m_Btns; }
    QLabel* Points() const { return m_Points; }
    QCheckBox* FrameType() const { return m_FrameType; }
    QLabel* MousePos() const { return m_MousePos; }
    QPushButton* BtnOk() const { return m_BtnOk; }
    QPushButton* BtnCancel() const { return m_BtnCancel; }
    QPushButton* BtnSet() const { return m_BtnSet; }
    QPushButton* BtnHelp() const { return m_BtnHelp; }
    QWidget* PB() const { return m_PB; }
    QMenu* Popup() const { return m_Popup; }

    // Called by the drawing area (positions in PB's pixels).
    void PBMouseDown(Qt::MouseButton button, int x);
    void PBMouseMove(int x);
    void PBMouseUp(Qt::MouseButton button, int x);
    void PBPaint(QPainter& painter);
    // Called by the client area after a resize.
    void LayoutControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BtnsClick();
    void FrameTypeClick();
    void PopupClick(QAction* item);
    void BtnSetClick();
    void BtnHelpClick();
    // Enter, Escape, F11, F12 and F1 (the help topic); true when the key was one of them.
    bool FormKeyDown(int key);
    void SetView(TViewType view);

    TFramesEditorGeometry Geometry() const;
    TFrameSpan SpanOf(int i) const;
    bool ValidFrame(int i) const;
    // What PB's picture shows now: the frames, the blocks, the view, PB's size and the font.
    TFramesScene Scene() const;
    void PlaceMousePos();
    // Runs a handler; an error that leaves it is shown in a message box.
    void Guard(const std::function<void()>& handler);
    void ReportPaintError(const QString& message);

    TFrameSet& m_Frames;
    TFramesFormSettings m_Settings;
    TListBtnPanel* m_Btns = nullptr;
    QFrame* m_FrameView = nullptr;
    QLabel* m_Points = nullptr;
    QCheckBox* m_FrameType = nullptr;
    QLabel* m_MousePos = nullptr;
    QFrame* m_BtnPanel = nullptr;
    QPushButton* m_BtnOk = nullptr;
    QPushButton* m_BtnCancel = nullptr;
    QPushButton* m_BtnSet = nullptr;
    QPushButton* m_BtnHelp = nullptr;
    QWidget* m_PB = nullptr;
    QMenu* m_Popup = nullptr;
    bool m_PopupActive = false;

    TViewType m_View = dvReal;
    int m_DownX = 0;
    bool m_Dragging = false;

    TFramesPicture m_Picture;
    bool m_PaintErrorReported = false;

    int m_ModalResult = mrNone;
    QEventLoop* m_Loop = nullptr;
};
