// TFramesForm: the frames editor window, which draws sample blocks with the frames' measured points
// under the frame markers over a time axis that zooms, and lets the user pick, drag, type, switch
// on or off, give a kind to and count the frames.
#pragma once

#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"
#include "gui/base/TPlaceForm.h"
#include "gui/frames/TFramesPicture.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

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
    // How the frames' peaks and slopes are measured, for the points marked on the blocks.
    TMeasureOptions Measure;
};

// Edits the frame set it is given in place; the one that opens it puts the frames back when the
// window closes without OK, and keeps the window's Placement for the next opening. The selected
// frame is the one whose button is down on Btns. The drawing area PB shows a TFramesPicture, which
// keeps what is drawn on a surface of its own, so that markers can be drawn and erased at once
// between full repaints, as a drag does; TimeAxis under it carries the ticks of the time shown, in
// ms. The wheel zooms the time axis about the mouse (+ and - about the middle), F (Fit to Frames)
// shows the frames and Home (Whole Block) the whole axis again; a double click on a frame's marker
// or window, or "Set Start and Finish..." of PB's menu, asks for a frame's window in numbers.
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

    // The time axis: the frame set's MaxTime over the blocks (ms), read anew at each call; the
    // whole of it, or the part Shown, across PB's width.
    double MaxTime() const;
    int TimeToX(double t) const;
    double XToTime(int x) const;
    // The part of the axis shown (ms); none: the whole axis.
    std::optional<TFrameSpan> Shown() const { return m_Shown; }
    // The axis zoomed by factor (above 1 zooms in) about the time under x, which stays there; it
    // never shows less than kMinShownTime nor more than the whole axis.
    void ZoomTimeAt(double factor, int x);
    // The axis fitted to the frames (FitToFramesSpan), and back to the whole axis.
    void FitToFrames();
    void ShowWholeAxis();
    // Asks for frame i's window with its Start and Finish in ms (TFrameWindowDialog): the window
    // confirmed becomes the frame's and the frame is switched on, as a drag does. The window must
    // run forwards and lie within the longest block (from 0 on without blocks); another is refused
    // with a message that names the allowed times, and the dialog stays open.
    void SetFrameWindow(int i);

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
    // PB's own menu, offered by a right click on the drawing area: the types of Popup for a
    // measurement frame, then "Set Start and Finish...", "Fit to Frames" and "Whole Block". It is
    // filled as it is shown (PrepareMenu).
    QMenu* PBMenu() const { return m_PBMenu; }
    void PrepareMenu();
    QAction* SetWindowAction() const { return m_SetWindowAction; }
    QAction* FitAction() const { return m_FitAction; }
    QAction* WholeAction() const { return m_WholeAction; }

    TListBtnPanel* Btns() const { return m_Btns; }
    QLabel* Points() const { return m_Points; }
    QCheckBox* FrameType() const { return m_FrameType; }
    QLabel* MousePos() const { return m_MousePos; }
    QPushButton* BtnOk() const { return m_BtnOk; }
    QPushButton* BtnCancel() const { return m_BtnCancel; }
    QPushButton* BtnSet() const { return m_BtnSet; }
    QPushButton* BtnHelp() const { return m_BtnHelp; }
    QWidget* PB() const { return m_PB; }
    QWidget* TimeAxis() const { return m_TimeAxis; }
    QMenu* Popup() const { return m_Popup; }

    // Called by the drawing area (positions in PB's pixels).
    void PBMouseDown(Qt::MouseButton button, int x);
    void PBMouseMove(int x);
    void PBMouseUp(Qt::MouseButton button, int x);
    // A double click at x: the press and release before it, a click without movement, are undone
    // (the frame keeps its window), the frame under x (FrameAt) is selected and SetFrameWindow asks
    // for its window. Nothing is asked where there is no frame.
    void PBDoubleClick(Qt::MouseButton button, int x);
    // A turn of the wheel by delta eighths of a degree (120 a notch) at x.
    void PBWheel(int delta, int x);
    void PBPaint(QPainter& painter);
    void TimeAxisPaint(QPainter& painter);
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
    TFrameSpan WholeAxis() const;
    void SetShown(std::optional<TFrameSpan> shown);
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
    QWidget* m_TimeAxis = nullptr;
    QMenu* m_Popup = nullptr;
    bool m_PopupActive = false;
    QMenu* m_PBMenu = nullptr;
    QAction* m_SetWindowAction = nullptr;
    QAction* m_FitAction = nullptr;
    QAction* m_WholeAction = nullptr;

    TViewType m_View = dvReal;
    std::optional<TFrameSpan> m_Shown;
    int m_DownX = 0;
    bool m_Dragging = false;
    // The frame a drag began on and what it held, and after a click without movement, what a
    // double click there puts back.
    struct TClickUndo {
        int Frame = -1;
        TFrameSpan Span;
        bool Enabled = true;
        int X = 0;
    };
    TClickUndo m_DragStart;
    std::optional<TClickUndo> m_ClickUndo;

    TFramesPicture m_Picture;
    bool m_PaintErrorReported = false;

    int m_ModalResult = mrNone;
    QEventLoop* m_Loop = nullptr;
};
