// TCustomBlockPainter: the base widget on which blocks are drawn; it holds the view, the gains and
// the offset, the baseline and normalisation windows, the colours and the grid settings, builds
// the view commands into a host menu and handles the gain and grid keys.
#pragma once

#include "core/boxes/TBoxView.h"
#include "core/frames/TFrameSet.h"
#include "core/model/TBlock.h"
#include "core/model/TData.h"
#include "core/model/TFrameSpan.h"

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

class QAction;

class QPainter;

// The painter's own failure, which nothing in the program raises: a block error with its own
// message.
class EBlockerError : public EBlockError {
public:
    EBlockerError() : EBlockError("Blocker Error") {}
};

// A descendant places the blocks on the surface through CalcLayout, DrawBlocks and DrawGrid.
// The surface is an image of the widget's size that keeps what is shown, so that a partial
// redraw draws over it. Drawing is either a full repaint (update() or Paint(), which fills the
// background, draws the blocks, the grid when ShowGrid, and emits Painted) or an immediate partial
// redraw over what is on screen (DrawNow): the view and gain changes redraw the blocks at once,
// switching the grid on only draws its lines over them.
class TCustomBlockPainter : public QWidget {
    Q_OBJECT
public:
    explicit TCustomBlockPainter(QWidget* parent = nullptr);
    ~TCustomBlockPainter() override;

    // The blocks on show (a box's list); referenced, never owned. Stores the list and repaints.
    TBlockList* Blocks() const { return m_Blocks; }
    virtual void SetBlocks(TBlockList* list);

    // Grid lines over every drawing area. Switching on draws the lines at once over what is
    // shown, switching off repaints everything. Either way (changed or not) the "&Grid" command
    // (six places from the end of Menu) gets its check mark.
    bool ShowGrid() const { return m_ShowGrid; }
    void SetShowGrid(bool value);
    // Equal parts of a drawing area's width (height): GridVertical - 1 vertical lines
    // (GridHorisontal - 1 horizontal ones). Stored only; shown at the next redraw.
    int GridVertical() const { return m_GridVertical; }
    void SetGridVertical(int value) { m_GridVertical = std::clamp(value, 0, 255); }
    int GridHorisontal() const { return m_GridHorisontal; }
    void SetGridHorisontal(int value) { m_GridHorisontal = std::clamp(value, 0, 255); }

    // The view of the curves. A new value redraws the blocks (and the grid) at once, with the gain
    // of that view; every assignment, changed or not, emits ViewChange. The check marks of the
    // view commands stay.
    TViewType View() const { return m_State.View; }
    void SetView(TViewType value);

    // Amplification of the curves in the view on show (1.0 at first; no bounds: 0 draws flat
    // lines, negative values turn the curves upside down). The real and the linearised view each
    // keep their own, the normalised views share one. A new value redraws the blocks at once
    // without the grid; the release of the gain key draws the grid again.
    double Gain() const { return m_State.Gain(); }
    void SetGain(double value);
    // Physical units by which the middle row of a pane in the real view stands above the middle
    // of the scale of the blocks (0 at first). A new value redraws the blocks at once.
    double Offset() const { return m_State.Offset; }
    void SetOffset(double value);
    // The view, the gains and the offset at once, as a box keeps them: a new state repaints
    // (from the event loop), emits ViewChange and checks the view's command in Menu.
    const TBoxView& ViewState() const { return m_State; }
    void SetViewState(const TBoxView& state);
    // Step of the keyboard gain change in percent (50 = 0.5).
    int Increment() const { return m_Increment; }
    void SetIncrement(int value) { m_Increment = std::clamp(value, 0, 255); }

    // The frame set whose frame 0 is the baseline window of the linearised and normalised views
    // and whose frame 1 is the window whose extreme scales the normalised views; referenced, never
    // owned (the session's). Setting it repaints.
    const TFrameSet* Frames() const { return m_Frames; }
    void SetFrames(const TFrameSet* frames);
    // The frames changed: the view is drawn again, and a failure is reported again.
    void FramesChanged();
    // The two windows, in ms, as the frame set holds them now; without a frame set (1, 9) and
    // (12, 45) ms.
    TFrameSpan BaseFrame() const;
    TFrameSpan NormFrame() const;

    // Colours. ColorField (background of a drawing area) repaints when it changes; the others are
    // stored only. Color shows between the drawing areas.
    QColor ColorGrid() const { return m_ColorGrid; }
    void SetColorGrid(QColor value) { m_ColorGrid = value; }
    QColor ColorData() const { return m_ColorData; }
    void SetColorData(QColor value) { m_ColorData = value; }
    QColor ColorField() const { return m_ColorField; }
    void SetColorField(QColor value);
    QColor ColorBoxBorder() const { return m_ColorBoxBorder; }
    void SetColorBoxBorder(QColor value) { m_ColorBoxBorder = value; }
    QColor Color() const { return m_Color; }
    void SetColor(QColor value);

    // The host menu into which the view commands are appended: a separator unless the menu is
    // empty or ends with one, then "&Real" F10, "&Linearised" F11, "Normalised+",
    // "&Normalised-" F12. Referenced, not owned; assigning again appends another set.
    QMenu* Menu() const { return m_Menu; }
    virtual void SetMenu(QMenu* value);

    // What the widget shows: the image that every full repaint and partial redraw draws on
    // before it goes to the screen (null before the first paint).
    const QImage& Surface() const { return m_Surface; }

    // The receiver of every block's pixel rows while drawing, reused from cell to cell.
    TData& Curve() { return m_Curve; }

    // The gain and grid keys: keypad minus and plus step Gain by Increment / 100 (with Ctrl, a step
    // of the scale 1, 1.5, 2, 3, 5, 7, 10, ...: GeometricGainStep), keypad asterisk sets 1.0 (and
    // in the real view the offset 0: the whole scale of the blocks), keypad slash negates it, the
    // main keyboard's slash key switches the grid. True when the key was one of these (it then goes
    // no further). The grid's scroll bar passes its other keys here.
    bool GainKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Release of one of the four keypad keys: the grid comes back (when ShowGrid). True for them.
    bool GainKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // What pressing and releasing keypad plus (steps > 0) or minus (steps < 0) |steps| times does,
    // with Ctrl when geometric: Gain moves by Increment / 100 per step, or by steps of the gain
    // scale, and the grid comes back once at the end.
    void StepGain(int steps, bool geometric = false);

    [[noreturn]] virtual void Error() const { throw EBlockerError(); }

signals:
    // At the end of every full repaint.
    void Painted();
    // At every assignment of View, from code or from the menu, and when a new view state comes.
    void ViewChange(TViewType view);
    // The view, a gain or the offset changed (ViewState), by the user or from code.
    void ViewStateChanged();
    // A block could not be drawn (its message, for example "Internal Block Calculations Error" for
    // a baseline window whose finish lies before its start). Sent once, after the paint and from
    // the event loop, until the view, the windows or the blocks change; the other cells are drawn.
    void PaintError(const QString& message);

protected:
    // Full repaint from the event loop (the control invalidated). A partial redraw that comes
    // first is then drawn as the full repaint.
    void Invalidate();
    // Full repaint at once (the background, the blocks, the grid when ShowGrid, Painted).
    void Paint();
    // Geometry of the drawing areas after a size change; nothing here.
    virtual void CalcLayout() {}
    // Fills the widget with Color before a full repaint; a descendant whose drawing areas cover
    // parts of it may fill only the rest.
    virtual void EraseBackground();
    // Draws the drawing areas and their blocks, without erasing the widget first; nothing here.
    virtual void DrawBlocks(QPainter& painter);
    // Sets the grid colour; a descendant then draws the lines.
    virtual void DrawGrid(QPainter& painter);
    // One-pixel lines from each point to the next, each without its end point, in colour, drawn
    // straight into the surface of the current pass (clipped to it). Does nothing outside a pass.
    void DrawPolyline(const QPoint* points, int n, QColor colour);
    // A filled rectangle of w x h pixels from (x, y), straight into the surface (clipped).
    void FillRect(int x, int y, int w, int h, QColor colour);
    // Copies an image (RGB32) with its top-left pixel at (x, y) into the surface (clipped).
    void CopyImage(int x, int y, const QImage& image);
    // Runs step at once on the widget's surface, over what is shown (nothing when hidden).
    void DrawNow(const std::function<void(QPainter&)>& step);

    // A block could not be drawn in the current pass (the first message of the pass is kept).
    void NotePaintError(const std::string& message);
    // The inputs of drawing changed: the next failure is reported again.
    void ResetPaintError() { m_PaintErrorReported = false; }

    // Stores ShowGrid without drawing or touching the menu (the menu's own toggle).
    void SetShowGridField(bool value) { m_ShowGrid = value; }

    // The action index from the end of Menu (1 = the last), or none.
    QAction* MenuItemFromEnd(int placesFromEnd) const;
    // Appends a separator (Tag 0) to menu unless it is empty or already ends with one.
    static void AppendMenuSeparator(QMenu* menu);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ViewClick(QAction* item);
    // Checks the view command of view in Menu, and only that one.
    void MarkView(TViewType view);
    void FinishPaintPass(bool full);

    TBlockList* m_Blocks = nullptr;
    bool m_ShowGrid = true;
    int m_GridVertical = 5;
    int m_GridHorisontal = 5;
    TBoxView m_State;
    int m_Increment = 50;
    static constexpr TFrameSpan kNoFramesBase{1.0, 9.0};
    static constexpr TFrameSpan kNoFramesNorm{12.0, 45.0};
    const TFrameSet* m_Frames = nullptr;
    QColor m_ColorGrid{0, 128, 0};
    QColor m_ColorData{0, 0, 0};
    QColor m_ColorField{255, 255, 255};
    QColor m_ColorBoxBorder{0, 0, 255};
    QColor m_Color;
    QPointer<QMenu> m_Menu;
    TData m_Curve;

    // What the widget shows: every pass draws here, then copies it to the screen.
    QImage m_Surface;
    quint32* m_SurfaceBits = nullptr; // during a pass
    int m_SurfaceStride = 0;          // pixels per row of m_Surface
    std::function<void(QPainter&)> m_PartialStep;
    bool m_FullPending = false; // invalidated, not yet repainted
    std::string m_PassError;
    bool m_PaintErrorReported = false;
};
