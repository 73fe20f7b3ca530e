// TBoxerGeometry: cell layout, hit testing, scroll bar rules and the toggled rectangle.
#include "core/view/TBoxerGeometry.h"

#include "core/model/Nearest.h"

#include <algorithm>
#include <limits>

// Returns whether the layout changed, after the clamp. The cell size stays that of the old layout
// until CalcLayout or UpdateScrollBar runs.
bool TBoxerGeometry::SetLayout(int columns, int rows) {
    columns = std::clamp(columns, kMinCells, kMaxCells);
    rows = std::clamp(rows, kMinCells, kMaxCells);
    if (columns == m_Columns && rows == m_Rows) return false;
    m_Columns = columns;
    m_Rows = rows;
    return true;
}

// n columns have n + 1 gaps, and each cell gives up 2 pixels, one on each side of its drawing
// area. With a Gap of 4, a Width of 420, 4 columns and no scroll bar, the drawing area is 400 / 4
// - 2 = 98 wide. A window too small for its cells gives 0, not a negative size.
void TBoxerGeometry::CalcLayout() {
    const int s = m_ScrollVisible ? ScrollBarWidth : 0;
    // C++ division truncates toward zero, as the layout wants.
    m_CellSize.X = std::max(0, (Width - s - Gap * (m_Columns + 1)) / m_Columns - 2);
    m_CellSize.Y = std::max(0, (Height - Gap * (m_Rows + 1)) / m_Rows - 2);
}

// The visibility is settled first because CalcLayout takes the bar's width from it. Positions
// count blocks, so the largest is count - 1: 17 blocks in 16 cells show the bar with a maximum of
// 16. A position past a shrunken count is pulled back.
void TBoxerGeometry::UpdateScrollBar(std::int64_t count) {
    m_ScrollVisible = count > Cells();
    if (!m_ScrollVisible) m_Position = 0;
    const std::int64_t max =
        std::clamp<std::int64_t>(count - 1, 0, std::numeric_limits<int>::max());
    m_ScrollMax = static_cast<int>(max);
    m_Position = std::min(m_Position, m_ScrollMax);
    CalcLayout();
}

void TBoxerGeometry::SetPosition(int position) {
    m_Position = std::clamp(position, 0, m_ScrollMax);
}

TGridRect TBoxerGeometry::CellRect(TGridPoint cell) const {
    return {Gap + cell.X * PitchX(), Gap + cell.Y * PitchY(), (cell.X + 1) * PitchX(),
            (cell.Y + 1) * PitchY()};
}

// With a Gap of 4 and a drawing area 98 wide, column 1 starts at 4 * 2 + 100 + 1 = 109.
TGridPoint TBoxerGeometry::CellOrigin(TGridPoint cell) const {
    return {Gap * (cell.X + 1) + cell.X * (m_CellSize.X + 2) + 1,
            Gap * (cell.Y + 1) + cell.Y * (m_CellSize.Y + 2) + 1};
}

TGridPoint TBoxerGeometry::CellAt(TGridPoint point) const {
    return {std::clamp(point.X / PitchX(), 0, m_Columns),
            std::clamp(point.Y / PitchY(), 0, m_Rows)};
}

// A point on a gap or border gives (-1, -1). The far edges are included, so a point may equal the
// cell size.
TGridPoint TBoxerGeometry::CellPoint(TGridPoint point) const {
    const TGridPoint o = CellOrigin(CellAt(point));
    const TGridPoint p{point.X - o.X, point.Y - o.Y};
    if (p.X < 0 || p.X > m_CellSize.X || p.Y < 0 || p.Y > m_CellSize.Y) return {-1, -1};
    return p;
}

// m_Position is the block in the top left cell, and cells fill row by row: at position 3 with 4
// columns, cell (2, 1) is 2 + 3 + 4 = 9. The result can lie past the last block.
std::int64_t TBoxerGeometry::BlockIndex(TGridPoint cell) const {
    return static_cast<std::int64_t>(cell.X) + m_Position +
           static_cast<std::int64_t>(m_Columns) * cell.Y;
}

int TBoxerGeometry::ScrollKeyPosition(TScrollKey key) const {
    const int min = 0;
    const int max = m_ScrollMax;
    const auto limit = [&](long long p) {
        return static_cast<int>(std::clamp<long long>(p, min, max));
    };
    switch (key) {
    case TScrollKey::Left:
        // The grid first steps Columns - 1 back (not below Min + 1), then the scroll bar's own
        // step of one follows: one row back in all.
        return limit(std::max<long long>(m_Position - m_Columns + 1, min + 1) - 1);
    // The mirror of Left: with 4 columns, position 10 goes to 14, or to 12 when that is the
    // maximum.
    case TScrollKey::Right:
        return limit(std::min<long long>(m_Position + m_Columns - 1, max - 1) + 1);
    case TScrollKey::Up:
        return limit(m_Position - 1LL);
    case TScrollKey::Down:
        return limit(m_Position + 1LL);
    case TScrollKey::PageUp:
        return limit(static_cast<long long>(m_Position) - Cells());
    case TScrollKey::PageDown:
        return limit(static_cast<long long>(m_Position) + Cells());
    case TScrollKey::Home:
        return min;
    case TScrollKey::End:
        return max;
    }
    return m_Position;
}

// a and b may be any two opposite corners, both included. Cells that hold no block are left out,
// and the rest come row by row.
std::vector<TToggledCell> TBoxerGeometry::ToggledCells(TGridPoint a, TGridPoint b,
                                                       std::int64_t count) const {
    std::vector<TToggledCell> cells;
    for (int r = std::min(a.Y, b.Y); r <= std::max(a.Y, b.Y); ++r) {
        for (int c = std::min(a.X, b.X); c <= std::max(a.X, b.X); ++c) {
            const std::int64_t i = BlockIndex({c, r});
            if (i >= 0 && i < count) cells.push_back({{c, r}, static_cast<int>(i)});
        }
    }
    return cells;
}

int TBoxerGeometry::GridLineOffset(int k, int size, int parts) {
    return static_cast<int>(Nearest(static_cast<double>(k) * size / parts));
}

int TBoxerGeometry::CurveX(int x0, int k, int n, int width) {
    // The n points span the width with n - 1 steps: for x0 = 10, n = 5 and width 100, k = 4 lands
    // on 110.
    return static_cast<int>(Nearest(x0 + static_cast<double>(k) / (n - 1) * width));
}

int TBoxerGeometry::CurveWidth(double duration, double paneDuration, int width) {
    // The negated comparisons also send a NaN to the full width. A block as long as the pane or
    // longer is never drawn wider than it; 500 ms in a pane of 1000 ms takes half.
    if (!(paneDuration > 0) || !(duration < paneDuration)) return width;
    if (!(duration > 0)) return 0;
    return static_cast<int>(Nearest(width * (duration / paneDuration)));
}
