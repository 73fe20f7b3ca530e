// TBoxer: the grid view of one box, a cell per block with its label, curve and comment, a scroll
// bar that pages through larger boxes, the current cell and right-button selection of cells.
#pragma once

#include "core/view/MouseReadout.h"
#include "core/view/TBoxerGeometry.h"
#include "gui/view/TBoxerCellPainter.h"
#include "gui/view/TCustomBlockPainter.h"
#include "gui/view/TTextImageCache.h"

#include <QPoint>

#include <optional>
#include <string>
#include <vector>

class QScrollBar;

// The blocks of Blocks fill the cells row by row from the block at the scroll position; a cell
// past the end of the list stays empty. The geometry (TBoxerGeometry) is in pixels of the view.
//
// Mouse: a press of any button makes its cell current (CurrentCell, marked by a border in
// ColorCurrentBoxBorder); the release of the right button toggles the selection of every block in
// the rectangle between the current cell and the cell under the release. MouseDown, MouseMove and
// MouseUp carry the point relative to the cell's drawing area ((-1, -1) off it). The wheel scrolls
// one row of cells per notch; with Ctrl it steps the gain as Ctrl and the keypad's plus and minus
// do (1, 1.5, 2, 3, 5, ...).
//
// Scale: in the real and linearised views every block of the box is drawn against the one
// physical scale its blocks share (BoxScale), so that equal heights are equal values in every
// cell; the real view puts the scale's middle, moved by Offset, on the middle row. Blocks of Oskan
// files keep their raw counts. A block shorter than the box's longest is drawn over its share of
// the cell's width unless StretchToPane.
class TBoxer : public TCustomBlockPainter {
    Q_OBJECT
public:
    explicit TBoxer(QWidget* parent = nullptr);
    ~TBoxer() override;

    // The vertical scroll bar at the right edge; its value is the index of the block in the first
    // cell. Shown only while the blocks do not fit the cells.
    QScrollBar* ScrollBar() const { return m_ScrollBar; }

    // Shows list (not owned; nullptr for none): re-evaluates the scroll bar (the position stays
    // where the new list still needs it, pulled back into range), gives the keyboard focus to the
    // scroll bar when it shows and to the view otherwise, takes the scale and the longest duration
    // of the blocks, and repaints.
    void SetBlocks(TBlockList* list) override;

    // The physical scale that the blocks on show share (BoxDisplayScale), as SetBlocks found it.
    const TDisplayScale& BoxScale() const { return m_BoxScale; }
    // How the panes draw now: the view, its gain, the box's scale with the offset applied, and the
    // time a pane's width stands for (0 when StretchToPane).
    TPaneMapping PaneMapping() const;
    // Fits the gain of the view on show to the blocks (and in the real view the offset): FitView.
    void Fit();
    // Every block drawn across the whole width of its cell, whatever its duration (off at
    // first). A change repaints.
    bool StretchToPane() const { return m_StretchToPane; }
    void SetStretchToPane(bool value);

    // Cells per row and rows of cells, 1 .. 20 (other values are brought into range). A change
    // re-evaluates the scroll bar (page step Columns x Rows) and the layout, and repaints.
    int Columns() const { return m_Geometry.Columns(); }
    void SetColumns(int value) { SetLayout(value, Rows()); }
    int Rows() const { return m_Geometry.Rows(); }
    void SetRows(int value) { SetLayout(Columns(), value); }
    void SetLayout(int newColumns, int newRows);
    // The two-value dialog "Set Blocks Count in" for Columns and Rows, 1 to 20 each; after OK
    // the new layout. True when confirmed.
    bool EditLayout();

    // Pixels between cells and from the edges, 0 .. 255; a change lays out and repaints.
    int Gap() const { return m_Geometry.Gap; }
    void SetGap(int value);

    // Size of a cell's drawing area in pixels, (0, 0) until the first layout.
    TGridPoint CellSize() const { return m_Geometry.CellSize(); }
    const TBoxerGeometry& Geometry() const { return m_Geometry; }

    // Append ": " and the block's time of day to its label / write its comment under the label.
    // With a Menu the "&Time" ("&Comment") command, eight (seven) places from its end, gets the
    // check mark and the view repaints; without one the change shows at the next repaint.
    bool ShowTime() const { return m_ShowTime; }
    void SetShowTime(bool value);
    bool ShowComment() const { return m_ShowComment; }
    void SetShowComment(bool value);

    // Stored only; shown at the next redraw. A selected block is drawn in ColorDataSelected;
    // BlackWhite adds "* " before its label as well.
    QColor ColorDataSelected() const { return m_ColorDataSelected; }
    void SetColorDataSelected(QColor value) { m_ColorDataSelected = value; }
    bool BlackWhite() const { return m_BlackWhite; }
    void SetBlackWhite(bool value) { m_BlackWhite = value; }
    QColor ColorCurrentBoxBorder() const { return m_ColorCurrentBoxBorder; }
    void SetColorCurrentBoxBorder(QColor value) { m_ColorCurrentBoxBorder = value; }

    // strftime pattern of the time of day in the labels (the locale's long time format).
    std::string TimePattern() const { return m_TimePattern; }
    void SetTimePattern(const std::string& pattern) { m_TimePattern = pattern; }

    // The cell (column, row) last pressed; it may be column Columns or row Rows after a press in
    // a margin. It names a cell position, not a block: it survives box changes and scrolling.
    TGridPoint CurrentCell() const { return m_CurrentCell; }
    // Index in Blocks of the block in a cell: column + scroll position + Columns x row (not
    // checked against the number of blocks).
    int BlockIndex(TGridPoint cell) const { return static_cast<int>(m_Geometry.BlockIndex(cell)); }
    int BlockIndex(int column, int row) const { return BlockIndex(TGridPoint{column, row}); }
    // Blocks of Blocks whose Selected is set; 0 without a list. Kept as the selection changes,
    // so that reading it costs nothing: SetBlocks counts the new list, the right button's
    // toggles count themselves, and a command that changes the selection of the blocks on show
    // without handing the list over again calls RecountSelected.
    int SelectedCount() const { return m_SelectedCount; }
    // Counts the selected blocks of Blocks anew and repaints (after Select All, Invert Selection).
    void RecountSelected();

    // Hit testing in view pixels (see TBoxerGeometry).
    TGridPoint CellAt(QPoint point) const { return m_Geometry.CellAt({point.x(), point.y()}); }
    TGridPoint CellPoint(QPoint point) const {
        return m_Geometry.CellPoint({point.x(), point.y()});
    }
    TGridPoint CellOrigin(TGridPoint cell) const { return m_Geometry.CellOrigin(cell); }

    // Draws the "&Fit" (Ctrl+F, Fit), "&Time", "&Comment" and "&Grid" commands (a separator first
    // unless the menu is empty or ends with one), then the view commands: the host's empty View
    // menu becomes "&Fit", "&Time", "&Comment", "&Grid", "-", "&Real", "&Linearised",
    // "Normalised+", "&Normalised-".
    void SetMenu(QMenu* value) override;

    // Frees the images of the labels and comments drawn so far (they are written anew when next
    // shown).
    void ClearTextCache();

    // The onsets of the events of each block of Blocks (ms from its first sample, by index in
    // Blocks), marked by ticks at the bottom of their cells in ColorEvents; empty for a box
    // without events, which draws none. A change repaints.
    void SetEventOnsets(std::vector<std::vector<double>> onsets);
    const std::vector<std::vector<double>>& EventOnsets() const { return m_EventOnsets; }
    QColor ColorEvents() const { return m_ColorEvents; }
    void SetColorEvents(QColor value) { m_ColorEvents = value; }

signals:
    // Every mouse move over the view: the index of the block in the cell under the mouse (not
    // checked against the number of blocks) and the point in its drawing area, (-1, -1) off it.
    // When the mouse leaves the view: block -1 at (-1, -1).
    void BoxesMouseEvent(int blockNum, int x, int y);
    // The same move as time (ms) and value under the mouse; Valid is false off the blocks and
    // when the mouse leaves the view. Sent again, with BoxesMouseEvent, for the mouse where it
    // stands when what lies under it changes: a scroll, new blocks, a view, gain or offset change.
    void MouseReadoutChanged(TMouseReadout readout);
    // Mouse events with the point relative to the drawing area of the cell.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint cellPoint);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint cellPoint);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint cellPoint);
    // A left press on a box that holds blocks: the host starts dragging the blocks (the selected
    // ones, or the block of CurrentCell when none is selected).
    void DragBlocksRequested(int selectedCount);
    // A right-button release toggled the selection of at least one block.
    void SelectionChanged();
    // A double click of the left button on a cell that shows a block, or Enter (on the view or
    // its scroll bar) while the current cell shows one: the host opens that block, index in
    // Blocks, in a window of its own.
    void OpenBlockRequested(int blockIndex);

protected:
    void CalcLayout() override;
    void EraseBackground() override;
    void DrawBlocks(QPainter& painter) override;
    void DrawGrid(QPainter& painter) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateScrollBar(std::int64_t count);
    // BoxesMouseEvent and MouseReadoutChanged for the mouse at pos (view pixels).
    void ReportMouse(QPoint pos);
    // The same for the mouse where it last moved over the view, when it is still there.
    void RefreshReadout();
    void SyncScrollBar();
    // The wheel over the view or its scroll bar: one row of cells per notch, or with Ctrl the
    // gain as the keypad's plus (turned away from the user) and minus do.
    void WheelTurned(QWheelEvent* event);
    void ToggleClick(QAction* item);
    int BlockCount() const;
    // Enter: OpenBlockRequested for the current cell's block. True for the key.
    bool OpenKey(int key);
    // What the cells of a pass are drawn with, as the view holds it now.
    TBoxerCellPass CellPass();

    // The surface of the current pass as the cell painter draws on it.
    class TCellSurface final : public TBoxerCellSurface {
    public:
        explicit TCellSurface(TBoxer& boxer) : m_Boxer(boxer) {}
        void FillRect(int x, int y, int w, int h, QColor colour) override;
        void CopyImage(int x, int y, const QImage& image) override;
        void DrawPolyline(const QPoint* points, int n, QColor colour) override;
        void NotePaintError(const std::string& message) override;

    private:
        TBoxer& m_Boxer;
    };

    QScrollBar* m_ScrollBar = nullptr;
    TBoxerGeometry m_Geometry;
    // Eighths of a degree turned and not yet a whole notch (15 degrees); fine-grained wheels and
    // touchpads send less than a notch at a time.
    int m_WheelAngle = 0;
    bool m_ShowTime = true;
    bool m_ShowComment = true;
    QColor m_ColorDataSelected{255, 0, 0};
    TGridPoint m_CurrentCell;
    bool m_BlackWhite = true;
    QColor m_ColorCurrentBoxBorder{0, 255, 0};
    std::string m_TimePattern = "%H:%M:%S";
    int m_SelectedCount = 0;      // of Blocks
    TDisplayScale m_BoxScale;     // of Blocks
    double m_LongestDuration = 0; // ms, of Blocks
    bool m_StretchToPane = false;
    // Where the mouse last moved over the view; none once it has left.
    std::optional<QPoint> m_MousePos;
    std::vector<std::vector<double>> m_EventOnsets;
    QColor m_ColorEvents{255, 128, 0};

    // The images of the labels and comments, kept from paint to paint.
    TTextImageCache m_Texts;
    TCellSurface m_CellSurface{*this};
    TBoxerCellPainter m_Cells{m_CellSurface, m_Geometry};
};
