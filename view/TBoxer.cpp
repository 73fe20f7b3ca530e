// TBoxer: layout, drawing, mouse selection and scrolling of the box grid view.
#include "view/TBoxer.h"

#include "model/TimeOfDay.h"
#include "view/BlockLabel.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// Shows a block list as a scrollable grid of cells, each with a label, a curve and an optional
// comment. m_Geometry holds the sizes, scroll position and cell arithmetic, and the scroll bar
// widget is kept in step with it in both directions. A new list or layout passes through
// UpdateScrollBar or CalcLayout before repainting, while mouse presses and releases redraw only
// the cells they touch through DrawNow. Mouse positions also go out as signals, relative to the
// cell.
constexpr int kTagTime = 1;
constexpr int kTagComment = 2;
constexpr int kTagGrid = 3;

// Distance in pixels of the label and the comment from the drawing area's top-left pixel.
constexpr int kLabelInset = 3;
// The comment starts 15 pixels below the label (18 - 3), whatever the height of the font.
constexpr int kCommentTop = 18;

QPoint ToQt(TGridPoint p) {
    return {p.X, p.Y};
}

// An empty result means the key does not scroll; eventFilter then offers it to the gain keys.
std::optional<TScrollKey> ScrollKeyOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return TScrollKey::Left;
    case Qt::Key_Right:
        return TScrollKey::Right;
    case Qt::Key_Up:
        return TScrollKey::Up;
    case Qt::Key_Down:
        return TScrollKey::Down;
    case Qt::Key_PageUp:
        return TScrollKey::PageUp;
    case Qt::Key_PageDown:
        return TScrollKey::PageDown;
    case Qt::Key_Home:
        return TScrollKey::Home;
    case Qt::Key_End:
        return TScrollKey::End;
    default:
        return std::nullopt;
    }
}

// Width 0 makes the pen cosmetic: it stays one pixel wide under any scaling of the painter.
QPen LinePen(QColor colour) {
    // One pixel wide, without the end point of a line: the pixels a line to a point covers.
    QPen pen(colour, 0);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

TBoxer::TBoxer(QWidget* parent) : TCustomBlockPainter(parent) {
    m_ScrollBar = new QScrollBar(Qt::Vertical, this);
    m_ScrollBar->hide();
    m_ScrollBar->move(m_ScrollBar->x(), 0);
    m_ScrollBar->setMinimum(0);
    m_ScrollBar->setMaximum(0);
    m_ScrollBar->setSingleStep(1);
    m_ScrollBar->setPageStep(m_Geometry.Cells());
    // The bar takes the keyboard focus while it is visible, so its key events have to be caught
    // here.
    m_ScrollBar->installEventFilter(this);
    connect(m_ScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_Geometry.SetPosition(value);
        // Moving the thumb alone redraws nothing; the end of the scroll action does.
        if (!m_ScrollBar->isSliderDown()) update();
    });
    // While the thumb is dragged only the position in m_Geometry follows; this one repaint shows
    // where it ended.
    connect(m_ScrollBar, &QScrollBar::sliderReleased, this, [this] { update(); });
    // Without tracking, move events arrive only while a button is held, and the readout would stop
    // following the pointer.
    setMouseTracking(true);
    m_Geometry.Width = width();
    m_Geometry.Height = height();
}

// The bar is a child widget and is deleted by the QWidget base, after this class's members are
// gone. Detaching it first keeps the filter and the lambdas from running on a half-destroyed
// object.
TBoxer::~TBoxer() {
    m_ScrollBar->removeEventFilter(this);
    disconnect(m_ScrollBar, nullptr, this, nullptr);
}

// Limited to INT32_MAX so that the cast to int cannot overflow; 0 without a list.
int TBoxer::BlockCount() const {
    return Blocks() ? static_cast<int>(std::min<std::size_t>(Blocks()->size(), INT32_MAX)) : 0;
}

// The count is taken from the argument and not from Blocks(), because the base class receives the
// new list only afterwards.
void TBoxer::SetBlocks(TBlockList* list) {
    UpdateScrollBar(list ? static_cast<std::int64_t>(list->size()) : 0);
    TCustomBlockPainter::SetBlocks(list);
}

// The geometry decides range and visibility first, and the widget then copies them. Focus goes to
// the bar when it is shown, otherwise to this widget. CalcLayout comes last because it places the
// bar only if it is visible.
void TBoxer::UpdateScrollBar(std::int64_t count) {
    m_Geometry.UpdateScrollBar(count);
    SyncScrollBar();
    if (m_Geometry.ScrollBarVisible()) {
        m_ScrollBar->setFocus();
    } else {
        setFocus();
    }
    CalcLayout();
}

void TBoxer::SyncScrollBar() {
    // Blocked signals keep these setters from firing valueChanged, which would write an
    // intermediate value back into m_Geometry.
    const QSignalBlocker blocker(m_ScrollBar);
    m_ScrollBar->setPageStep(m_Geometry.Cells());
    // The maximum must be set before the value, which Qt clamps to the range: with an old maximum
    // of 0, a position of 12 set first would end up as 0.
    m_ScrollBar->setMaximum(m_Geometry.ScrollMax());
    m_ScrollBar->setValue(m_Geometry.Position());
    m_ScrollBar->setVisible(m_Geometry.ScrollBarVisible());
}

void TBoxer::SetLayout(int newColumns, int newRows) {
    if (!m_Geometry.SetLayout(newColumns, newRows)) return;
    m_ScrollBar->setPageStep(m_Geometry.Cells());
    // UpdateScrollBar ends with CalcLayout itself, so the direct call is needed only when there is
    // no list.
    if (Blocks()) {
        UpdateScrollBar(static_cast<std::int64_t>(Blocks()->size()));
    } else {
        CalcLayout();
    }
    update();
}

void TBoxer::SetGap(int value) {
    if (value == m_Geometry.Gap) return;
    m_Geometry.Gap = value;
    CalcLayout();
    update();
}

// Width, height and bar width must be stored before m_Geometry.CalcLayout runs on them. A visible
// bar fills the right edge: with a width of 400 and an extent of 16 it starts at x = 384.
void TBoxer::CalcLayout() {
    const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_ScrollBar);
    m_Geometry.Width = width();
    m_Geometry.Height = height();
    m_Geometry.ScrollBarWidth = s;
    if (m_Geometry.ScrollBarVisible()) m_ScrollBar->setGeometry(width() - s, 0, s, height());
    m_Geometry.CalcLayout();
}

// The field changes in any case, but the check mark and the repaint depend on finding the menu
// item. The 8 here and the 7 in SetShowComment follow the order in which SetMenu appends Time and
// Comment.
void TBoxer::SetShowTime(bool value) {
    m_ShowTime = value;
    if (QAction* item = MenuItemFromEnd(8)) {
        // setChecked does not emit triggered, so ToggleClick is not called from here.
        item->setChecked(value);
        update();
    }
}

void TBoxer::SetShowComment(bool value) {
    m_ShowComment = value;
    if (QAction* item = MenuItemFromEnd(7)) {
        item->setChecked(value);
        update();
    }
}

// Counts by walking the whole list at each call; null entries are skipped.
int TBoxer::SelectedCount() const {
    if (!Blocks()) return 0;
    return static_cast<int>(std::count_if(Blocks()->begin(), Blocks()->end(),
                                          [](const auto& b) { return b && b->Selected; }));
}

// Our items are appended before the base class gets the menu, so they precede whatever is added
// later. A null menu adds nothing but is still passed on.
void TBoxer::SetMenu(QMenu* value) {
    if (value != nullptr) {
        AppendMenuSeparator(value);
        struct TItem {
            const char* Caption;
            int Tag;
            bool Checked;
        };
        const TItem items[] = {{"&Time", kTagTime, m_ShowTime},
                               {"&Comment", kTagComment, m_ShowComment},
                               {"&Grid", kTagGrid, ShowGrid()}};
        for (const TItem& item : items) {
            // The menu is the parent of the action and deletes it.
            auto* action = new QAction(QString::fromLatin1(item.Caption), value);
            // ToggleClick tells the items apart by this tag, not by caption or position.
            action->setData(item.Tag);
            action->setCheckable(true);
            action->setChecked(item.Checked);
            connect(action, &QAction::triggered, this, [this, action] { ToggleClick(action); });
            value->addAction(action);
        }
    }
    TCustomBlockPainter::SetMenu(value);
}

void TBoxer::ToggleClick(QAction* item) {
    // The action has already inverted its own check mark; the fields take it without their
    // setters, and one full repaint shows it.
    const bool checked = item->isChecked();
    switch (item->data().toInt()) {
    case kTagTime:
        m_ShowTime = checked;
        break;
    case kTagComment:
        m_ShowComment = checked;
        break;
    case kTagGrid:
        SetShowGridField(checked);
        break;
    default:
        break;
    }
    Paint();
}

// Fills the whole cell with the border colour and then its inside with the field colour; what is
// left of the first fill is the frame. This also erases the old contents.
void TBoxer::DrawCellFrame(QPainter& painter, TGridPoint cell) {
    const TGridRect r = m_Geometry.CellRect(cell);
    painter.fillRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, ColorBoxBorder());
    const TGridPoint o = m_Geometry.CellOrigin(cell);
    const TGridPoint size = m_Geometry.CellSize();
    painter.fillRect(o.X, o.Y, size.X, size.Y, ColorField());
}

void TBoxer::DrawCellBorder(QPainter& painter, TGridPoint cell, QColor colour) {
    const TGridRect r = m_Geometry.CellRect(cell);
    const int w = r.Right - r.Left;
    const int h = r.Bottom - r.Top;
    // Right and Bottom are exclusive, so the last column is Right - 1: a cell from 10 to 60 has
    // its right edge at x = 59. In an empty cell that edge would fall outside.
    if (w <= 0 || h <= 0) return;
    painter.fillRect(r.Left, r.Top, 1, h, colour);
    painter.fillRect(r.Left, r.Bottom - 1, w, 1, colour);
    painter.fillRect(r.Right - 1, r.Top, 1, h, colour);
    painter.fillRect(r.Left, r.Top, w, 1, colour);
}

// Draws label, curve and comment in that order. Since DrawBlocks and RedrawCell set an opaque text
// background, the curve runs over the label, while the comment covers the curve.
void TBoxer::DrawCellBlock(QPainter& painter, TGridPoint cell) {
    const std::int64_t i = m_Geometry.BlockIndex(cell);
    // Cells beyond the last block keep just their empty frame, as do null entries.
    if (!Blocks() || i < 0 || i >= static_cast<std::int64_t>(Blocks()->size())) return;
    const TBlock* block = (*Blocks())[static_cast<std::size_t>(i)].get();
    if (block == nullptr) return;

    const TGridPoint o = m_Geometry.CellOrigin(cell);
    const TGridPoint size = m_Geometry.CellSize();
    const QColor colour = block->Selected ? ColorDataSelected() : ColorData();
    TData& curve = Curve();
    bool curveDrawn = false;
    try {
        block->GetCurve(View(), Gain(), BaseFrame(), NormFrame(), size.Y, &curve);
        // Reached only if GetCurve did not throw, so a partly filled curve is never drawn.
        curveDrawn = true;
    } catch (const std::exception& e) {
        // The label and comment still tell which block could not be drawn.
        NotePaintError(e.what());
    }

    const std::string timeText =
        m_ShowTime ? FormatTimeOfDay(block->Time, m_TimePattern.c_str()) : std::string();
    const QString label =
        QString::fromStdString(BlockLabel(i, block->Selected, m_BlackWhite, m_ShowTime, timeText));
    // drawText takes the baseline; adding the ascent makes the offsets count from the top of the
    // text.
    const int ascent = painter.fontMetrics().ascent();
    painter.setPen(colour);
    painter.drawText(o.X + kLabelInset, o.Y + kLabelInset + ascent, label);

    if (curveDrawn) {
        const int n = curve.Count();
        const std::int16_t* rows = curve.Items();
        painter.setPen(LinePen(colour));
        if (n >= 2) {
            m_Points.resize(n);
            QPoint* points = m_Points.data();
            for (int k = 0; k < n; ++k)
                points[k] = QPoint(TBoxerGeometry::CurveX(o.X, k, n, size.X), o.Y + rows[k]);
            painter.drawPolyline(points, n);
        } else if (n == 1) {
            // A single sample cannot be laid across the area: its row is drawn across it.
            painter.drawLine(o.X, o.Y + rows[0], o.X + size.X, o.Y + rows[0]);
        }
    }

    if (m_ShowComment) {
        painter.setPen(colour);
        painter.drawText(o.X + kLabelInset, o.Y + kCommentTop + ascent,
                         QString::fromLatin1(block->Comment.data(),
                                             static_cast<qsizetype>(block->Comment.size())));
    }
}

// Frames come first because their fill would wipe out the contents, and the current cell's border
// comes last because a frame would cover it.
void TBoxer::DrawBlocks(QPainter& painter) {
    const int columns = Columns();
    const int rows = Rows();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) DrawCellFrame(painter, {c, r});
    if (Blocks()) {
        // Text is written on the field colour.
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(ColorField());
        painter.setFont(font());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) DrawCellBlock(painter, {c, r});
        painter.setBackgroundMode(Qt::TransparentMode);
    }
    DrawCellBorder(painter, m_CurrentCell, m_ColorCurrentBoxBorder);
}

// Collects inner lines only, as the frame already bounds the cell: a count of 10 gives 9 lines,
// and 1 or 0 gives none.
void TBoxer::AddCellGrid(TGridPoint cell) {
    const TGridPoint o = m_Geometry.CellOrigin(cell);
    const TGridPoint size = m_Geometry.CellSize();
    for (int k = 1; k < GridVertical(); ++k) {
        const int x = o.X + TBoxerGeometry::GridLineOffset(k, size.X, GridVertical());
        m_GridLines.append(QLine(x, o.Y, x, o.Y + size.Y));
    }
    for (int k = 1; k < GridHorisontal(); ++k) {
        const int y = o.Y + TBoxerGeometry::GridLineOffset(k, size.Y, GridHorisontal());
        m_GridLines.append(QLine(o.X, y, o.X + size.X, y));
    }
}

void TBoxer::FlushGridLines(QPainter& painter) {
    // Lines stop one pixel short of their end point.
    painter.setPen(LinePen(ColorGrid()));
    if (!m_GridLines.isEmpty()) painter.drawLines(m_GridLines.constData(), m_GridLines.size());
    m_GridLines.clear();
}

// The lines of all cells are gathered and drawn in one call.
void TBoxer::DrawGrid(QPainter& painter) {
    TCustomBlockPainter::DrawGrid(painter);
    m_GridLines.clear();
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c) AddCellGrid({c, r});
    FlushGridLines(painter);
}

void TBoxer::RedrawCell(QPainter& painter, TGridPoint cell) {
    // Here the grid lies under the curve; after a full repaint it lies over it.
    DrawCellFrame(painter, cell);
    if (ShowGrid()) {
        m_GridLines.clear();
        AddCellGrid(cell);
        FlushGridLines(painter);
    }
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(ColorField());
    painter.setFont(font());
    DrawCellBlock(painter, cell);
    painter.setBackgroundMode(Qt::TransparentMode);
}

void TBoxer::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const TGridPoint old = m_CurrentCell;
    m_CurrentCell = CellAt(pos);
    // The old border is reset first, so that pressing the current cell again still leaves it
    // highlighted.
    DrawNow([this, old](QPainter& p) {
        DrawCellBorder(p, old, ColorBoxBorder());
        DrawCellBorder(p, m_CurrentCell, m_ColorCurrentBoxBorder);
    });
    const QPoint cellPoint = ToQt(CellPoint(pos));
    emit MouseDown(event->button(), event->modifiers(), cellPoint);
    if (event->button() == Qt::LeftButton && BlockCount() > 0)
        emit DragBlocksRequested(SelectedCount());
    event->accept();
}

void TBoxer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const TGridPoint cell = CellAt(pos);
    const TGridPoint p = CellPoint(pos);
    const std::int64_t blockNum = m_Geometry.BlockIndex(cell);
    emit BoxesMouseEvent(static_cast<int>(blockNum), p.X, p.Y);
    const std::int64_t count = BlockCount();
    // Positions without a block, before or past the list, pass a null block on to MouseReadout.
    const TBlock* block = blockNum >= 0 && blockNum < count
                              ? (*Blocks())[static_cast<std::size_t>(blockNum)].get()
                              : nullptr;
    emit MouseReadoutChanged(MouseReadout(block, blockNum, count, p, CellSize(), View(), Gain()));
    emit MouseMove(event->buttons(), event->modifiers(), ToQt(p));
    event->accept();
}

// The right button inverts the selection of the cells between the one pressed, kept in
// m_CurrentCell, and the one under the pointer at release.
void TBoxer::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (Blocks() && event->button() == Qt::RightButton) {
        const std::vector<TToggledCell> cells =
            m_Geometry.ToggledCells(m_CurrentCell, CellAt(pos), BlockCount());
        for (const TToggledCell& t : cells) {
            TBlock* block = (*Blocks())[static_cast<std::size_t>(t.Index)].get();
            if (block) block->Selected = !block->Selected;
        }
        DrawNow([this, &cells](QPainter& p) {
            for (const TToggledCell& t : cells) {
                // The cell that shows the block: a corner in a margin names blocks of the next
                // row or page, which are redrawn where they stand, or not at all when off the page.
                const int k = t.Index - m_Geometry.Position();
                // With position 12, 4 columns and 3 rows, index 18 gives k = 6, so column 2 of row
                // 1; index 30 gives k = 18 and is not on the page.
                if (k >= 0 && k < m_Geometry.Cells()) RedrawCell(p, {k % Columns(), k / Columns()});
            }
            // RedrawCell may have painted over the current cell's border, so it is drawn again.
            DrawCellBorder(p, m_CurrentCell, m_ColorCurrentBoxBorder);
        });
        if (!cells.empty()) emit SelectionChanged();
    }
    emit MouseUp(event->button(), event->modifiers(), ToQt(CellPoint(pos)));
    event->accept();
}

// Returning true consumes the event; false lets the scroll bar handle it as well.
bool TBoxer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_ScrollBar) return TCustomBlockPainter::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const std::optional<TScrollKey> scroll = ScrollKeyOf(key->key())) {
            // setValue fires valueChanged, which moves m_Geometry and repaints. The key is then
            // consumed so that the bar does not scroll a second time.
            m_ScrollBar->setValue(m_Geometry.ScrollKeyPosition(*scroll));
            return true;
        }
        return GainKeyDown(key->key(), key->modifiers());
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases; only the real one may reach GainKeyUp.
        if (key->isAutoRepeat()) return false;
        return GainKeyUp(key->key(), key->modifiers());
    }
    return false;
}
