// TBoxerGeometry: the cell layout of the box grid view in integer pixels, hit testing, the scroll
// bar's rules and keyboard steps, and the cells that a right-button drag toggles.
#pragma once

#include <cstdint>
#include <vector>

// A pixel point, a size (X = width, Y = height) or a cell (X = column, Y = row).
struct TGridPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridPoint&) const = default;
};

// A pixel rectangle; Right and Bottom are excluded.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

// The keys that move the grid's scroll bar.
enum class TScrollKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// One cell whose block changes its selection: the cell and the block's index in the box.
struct TToggledCell {
    TGridPoint Cell;
    int Index = 0;
    bool operator==(const TToggledCell&) const = default;
};

// The geometry of the grid: a view Width x Height pixels holding Columns x Rows cells, each a
// one-pixel border around a drawing area of CellSize, Gap pixels apart and from the edges. What the
// integer division leaves over stays as a margin right of the last column and below the last row.
// The scroll bar (minimum 0) names the index of the block in the first cell.
class TBoxerGeometry {
public:
    static constexpr int kMinCells = 1;  // fewest columns or rows
    static constexpr int kMaxCells = 20; // most columns or rows

    // Inputs of CalcLayout, in pixels.
    int Width = 180;
    int Height = 100;
    int Gap = 3;
    int ScrollBarWidth = 16; // taken off the width only while the scroll bar shows

    // Stores both counts, each brought into 1 .. 20; false when both were already so.
    bool SetLayout(int columns, int rows);
    int Columns() const { return m_Columns; }
    int Rows() const { return m_Rows; }
    // Cells on one page; also the scroll bar's page step.
    int Cells() const { return m_Columns * m_Rows; }

    // Size of a drawing area: (Width - scroll bar - Gap x (Columns + 1)) div Columns - 2, and the
    // same for the height without scroll bar. A view too small for its cells gets empty areas (0),
    // never negative ones.
    void CalcLayout();
    TGridPoint CellSize() const { return m_CellSize; }

    // Shows the scroll bar exactly when count blocks do not fit the cells, resets the position
    // to 0 when hidden, sets the maximum to count - 1 (the last block may scroll up to the first
    // cell) and pulls the position back into range; then CalcLayout.
    void UpdateScrollBar(std::int64_t count);
    bool ScrollBarVisible() const { return m_ScrollVisible; }
    int ScrollMax() const { return m_ScrollMax; }
    int Position() const { return m_Position; }
    // The position limited to 0 .. ScrollMax.
    void SetPosition(int position);

    // Distance in pixels from one cell to the next: CellSize + 2 + Gap.
    int PitchX() const { return m_CellSize.X + 2 + Gap; }
    int PitchY() const { return m_CellSize.Y + 2 + Gap; }

    // The cell rectangle with its border: from (Gap + c x pitchX, Gap + r x pitchY) to
    // ((c + 1) x pitchX, (r + 1) x pitchY), right and bottom excluded.
    TGridRect CellRect(TGridPoint cell) const;
    // Top-left pixel of a cell's drawing area.
    TGridPoint CellOrigin(TGridPoint cell) const;
    // The cell of a view point: (X div pitchX, Y div pitchY). A point in a gap belongs to the next
    // cell; a point in the right or bottom margin gives column Columns or row Rows. Points outside
    // the view (the mouse held outside while a button is down) count as the nearest of columns
    // 0 .. Columns and rows 0 .. Rows.
    TGridPoint CellAt(TGridPoint point) const;
    // The point relative to the drawing area of its cell, or (-1, -1) outside any drawing area.
    TGridPoint CellPoint(TGridPoint point) const;
    // Index in the box of the block shown in a cell: c + Position + Columns x r (not checked
    // against the number of blocks).
    std::int64_t BlockIndex(TGridPoint cell) const;

    // Scroll position after one key on the scroll bar: Left and Right go one row of cells back or
    // forward, Up and Down one block, Page Up and Page Down one page, Home and End to the ends;
    // never past 0 or ScrollMax.
    int ScrollKeyPosition(TScrollKey key) const;

    // The cells of the rectangle between cells a and b (both included), row by row, whose block
    // index lies in 0 .. count - 1: the blocks that a right-button drag from a to b toggles. A
    // corner in a margin reaches into the next row or page.
    std::vector<TToggledCell> ToggledCells(TGridPoint a, TGridPoint b, std::int64_t count) const;

    // Offset of grid line k (1 .. parts - 1) across a drawing area of size pixels:
    // nearest(k x size / parts).
    static int GridLineOffset(int k, int size, int parts);
    // Column of curve point k of n across a drawing area starting at x0, width pixels wide:
    // nearest(x0 + k / (n - 1) x width), formed in floating point and rounded as a whole.
    static int CurveX(int x0, int k, int n, int width);
    // The width in pixels of a block of duration ms drawn over its share of a drawing area width
    // pixels wide whose width stands for paneDuration ms: nearest(width x duration /
    // paneDuration). The whole width for a block as long as the pane or longer, and for a pane
    // duration of 0 (every block stretched to the pane).
    static int CurveWidth(double duration, double paneDuration, int width);

private:
    int m_Columns = 4;
    int m_Rows = 4;
    TGridPoint m_CellSize;
    bool m_ScrollVisible = false;
    int m_ScrollMax = 0;
    int m_Position = 0;
};
