// TBoxer: layout, mouse selection and scrolling of the box grid view; its cells are drawn by
// TBoxerCellPainter.
#include "gui/view/TBoxer.h"

#include "gui/base/TPointDialog.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace {

// These tags travel in each menu action's data. ToggleClick switches on the first three to find
// the field to set; kTagFit has no case there, because the Fit action is connected straight to
// Fit.
constexpr int kTagTime = 1;
constexpr int kTagComment = 2;
constexpr int kTagGrid = 3;
constexpr int kTagFit = 4;

QPoint ToQt(TGridPoint p) {
    return {p.X, p.Y};
}

// Translates only the keys that move the scroll position. An empty result lets eventFilter offer
// the key to OpenKey and then to the gain keys.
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

} // namespace

// The scroll bar's value is the single route for scrolling: wheel and keys set it, and the
// valueChanged handler below carries it into the geometry, the picture and the readout. The event
// filter is needed because the bar takes the keyboard focus while it shows, so keys and wheel
// turns reach it instead of the view.
TBoxer::TBoxer(QWidget* parent) : TCustomBlockPainter(parent) {
    m_ScrollBar = new QScrollBar(Qt::Vertical, this);
    m_ScrollBar->hide();
    m_ScrollBar->move(m_ScrollBar->x(), 0);
    m_ScrollBar->setMinimum(0);
    m_ScrollBar->setMaximum(0);
    m_ScrollBar->setSingleStep(1);
    m_ScrollBar->setPageStep(m_Geometry.Cells());
    m_ScrollBar->installEventFilter(this);
    connect(m_ScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_Geometry.SetPosition(value);
        // Moving the thumb alone redraws nothing; the end of the scroll action does.
        if (!m_ScrollBar->isSliderDown()) Paint();
        RefreshReadout();
    });
    connect(this, &TCustomBlockPainter::ViewStateChanged, this, [this] { RefreshReadout(); });
    connect(m_ScrollBar, &QScrollBar::sliderReleased, this, [this] { Paint(); });
    // Without tracking Qt sends move events only while a button is held, and the readout would
    // stand still under a plain hover.
    setMouseTracking(true);
    m_Geometry.Width = width();
    m_Geometry.Height = height();
}

// The scroll bar is a child widget, deleted by the base class's destructor after the members here
// are gone. Cutting the filter and the connections first keeps its last events and signals from
// reaching a half-destroyed view.
TBoxer::~TBoxer() {
    m_ScrollBar->removeEventFilter(this);
    disconnect(m_ScrollBar, nullptr, this, nullptr);
}

// Block numbers are int in the signals and in the scroll bar, so the count is capped at the
// largest 32-bit value. It is 0 without a list, which lets callers use it as a range check before
// they touch Blocks().
int TBoxer::BlockCount() const {
    return Blocks() ? static_cast<int>(std::min<std::size_t>(Blocks()->size(), INT32_MAX)) : 0;
}

// The scroll range, scale and longest duration are taken from the new list before the base class
// receives it, so that whatever is drawn from then on fits the new blocks. The selection count and
// the readout come last because both read Blocks().
void TBoxer::SetBlocks(TBlockList* list) {
    UpdateScrollBar(list ? static_cast<std::int64_t>(list->size()) : 0);
    m_BoxScale = list ? BoxDisplayScale(*list) : TDisplayScale{};
    m_LongestDuration = list ? LongestDuration(*list) : 0.0;
    TCustomBlockPainter::SetBlocks(list);
    RecountSelected();
    RefreshReadout();
}

// CellPass hands the cell painter the same scale and pane duration, so that the readout matches
// the curves; change the two together. With a longest duration of 200 ms, a pane's width stands
// for 200 ms and a 50 ms block takes a quarter of it. A duration of 0 means that each block fills
// its pane.
TPaneMapping TBoxer::PaneMapping() const {
    return TPaneMapping{View(), Gain(), ViewState().Shown(m_BoxScale),
                        m_StretchToPane ? 0.0 : m_LongestDuration};
}

// FitView works on a copy of the view state, which is then handed back whole through SetViewState,
// so gain and offset change in one step.
void TBoxer::Fit() {
    if (!Blocks()) return;
    TBoxView state = ViewState();
    FitView(state, View(), *Blocks(), BaseFrame());
    SetViewState(state);
}

void TBoxer::SetStretchToPane(bool value) {
    if (value == m_StretchToPane) return;
    m_StretchToPane = value;
    Invalidate();
    RefreshReadout();
}

// Takes the count as an argument because SetBlocks calls it before the new list is in place. Focus
// follows the bar's visibility, so a change of layout can move it too. The layout comes last,
// since the width left for the cells depends on whether the bar shows.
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
    // The geometry already holds the new position. With signals let through, each setter could run
    // the valueChanged handler and paint in the middle of the update.
    const QSignalBlocker blocker(m_ScrollBar);
    m_ScrollBar->setPageStep(m_Geometry.Cells());
    // The maximum must be set before the value: Qt clamps a value to the current range, so a
    // position beyond the old maximum would be cut short.
    m_ScrollBar->setMaximum(m_Geometry.ScrollMax());
    m_ScrollBar->setValue(m_Geometry.Position());
    m_ScrollBar->setVisible(m_Geometry.ScrollBarVisible());
}

bool TBoxer::EditLayout() {
    TPointDialog dialog(this);
    dialog.Title = QStringLiteral("Set Blocks Count in");
    dialog.Label1 = QStringLiteral("Column&s");
    dialog.Label2 = QStringLiteral("&Rows");
    dialog.MinItems = 1;
    dialog.MaxItems = 20;
    dialog.Value1 = Columns();
    dialog.Value2 = Rows();
    if (!dialog.Execute()) return false;
    SetLayout(dialog.Value1, dialog.Value2);
    return true;
}

void TBoxer::SetLayout(int newColumns, int newRows) {
    // The geometry reports whether the layout changed; when it did not, neither the focus nor the
    // picture is touched.
    if (!m_Geometry.SetLayout(newColumns, newRows)) return;
    m_ScrollBar->setPageStep(m_Geometry.Cells());
    if (Blocks()) {
        UpdateScrollBar(static_cast<std::int64_t>(Blocks()->size()));
    } else {
        CalcLayout();
    }
    Invalidate();
}

void TBoxer::SetGap(int value) {
    // Clamping comes before the comparison, so asking for 300 when the gap is already 255 counts
    // as no change and causes no repaint.
    value = std::clamp(value, 0, 255);
    if (value == m_Geometry.Gap) return;
    m_Geometry.Gap = value;
    CalcLayout();
    Invalidate();
}

// Reads the widget's size and the style's scroll bar width afresh, then lets the geometry work out
// the cells. The bar is laid over the right edge at full height, and is placed only while it is
// visible.
void TBoxer::CalcLayout() {
    const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_ScrollBar);
    m_Geometry.Width = width();
    m_Geometry.Height = height();
    m_Geometry.ScrollBarWidth = s;
    if (m_Geometry.ScrollBarVisible()) m_ScrollBar->setGeometry(width() - s, 0, s, height());
    m_Geometry.CalcLayout();
}

void TBoxer::SetShowTime(bool value) {
    m_ShowTime = value;
    // The place is counted from the end of the finished menu, so adding or moving commands after
    // "&Time" means changing this number and the one in SetShowComment. Setting the check mark by
    // code does not emit triggered, so ToggleClick does not run.
    if (QAction* item = MenuItemFromEnd(8)) {
        item->setChecked(value);
        Invalidate();
    }
}

void TBoxer::SetShowComment(bool value) {
    m_ShowComment = value;
    if (QAction* item = MenuItemFromEnd(7)) {
        item->setChecked(value);
        Invalidate();
    }
}

// Full count for changes made outside this view; null entries in the list are skipped. The right
// button's release adjusts the count by itself instead.
void TBoxer::RecountSelected() {
    const TBlockList* list = Blocks();
    m_SelectedCount =
        list ? static_cast<int>(std::count_if(list->begin(), list->end(),
                                              [](const auto& b) { return b && b->Selected; }))
             : 0;
    Invalidate();
}

// Appends this view's commands first and leaves the view commands to the base class, an order on
// which the places used by SetShowTime and SetShowComment depend. The actions belong to the menu.
// A null menu goes straight to the base class.
void TBoxer::SetMenu(QMenu* value) {
    if (value != nullptr) {
        AppendMenuSeparator(value);
        auto* fit = new QAction(QStringLiteral("&Fit"), value);
        fit->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
        fit->setData(kTagFit);
        connect(fit, &QAction::triggered, this, [this] { Fit(); });
        value->addAction(fit);
        struct TItem {
            const char* Caption;
            int Tag;
            bool Checked;
        };
        const TItem items[] = {{"&Time", kTagTime, m_ShowTime},
                               {"&Comment", kTagComment, m_ShowComment},
                               {"&Grid", kTagGrid, ShowGrid()}};
        for (const TItem& item : items) {
            auto* action = new QAction(QString::fromLatin1(item.Caption), value);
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

void TBoxer::EraseBackground() {
    // Every cell is drawn whole by DrawBlocks: only the gaps and margins around them are filled.
    const int px = m_Geometry.PitchX();
    const int py = m_Geometry.PitchY();
    const int gap = m_Geometry.Gap;
    const int w = width();
    const QColor colour = Color();
    // For each row this fills the strip above it, the gap to the left of each cell and the rest to
    // the right of the last one. With a pitch of 100, a gap of 4 and 3 columns, that is x from 0,
    // 100 and 200, each 4 wide, then everything from 300 on.
    for (int r = 0; r < Rows(); ++r) {
        FillRect(0, r * py, w, gap, colour);
        const int top = gap + r * py;
        for (int c = 0; c < Columns(); ++c) FillRect(c * px, top, gap, py - gap, colour);
        FillRect(Columns() * px, top, w - Columns() * px, py - gap, colour);
    }
    FillRect(0, Rows() * py, w, height() - Rows() * py, colour);
}

void TBoxer::ClearTextCache() {
    m_Texts.Clear();
}

void TBoxer::SetEventOnsets(std::vector<std::vector<double>> onsets) {
    // Equal onsets return early, so a host may hand them over after each change of the session
    // without causing needless repaints.
    if (onsets == m_EventOnsets) return;
    m_EventOnsets = std::move(onsets);
    Invalidate();
}

// Gathers the drawing settings at one moment, so that all cells of a pass are drawn alike. Blocks,
// Texts, Curve and EventOnsets point to data held elsewhere, not copies: build a pass for each
// drawing and do not keep it.
TBoxerCellPass TBoxer::CellPass() {
    TBoxerCellPass pass;
    pass.Blocks = Blocks();
    pass.View = View();
    pass.Gain = Gain();
    pass.Scale = ViewState().Shown(m_BoxScale);
    pass.PaneDuration = m_StretchToPane ? 0.0 : m_LongestDuration;
    pass.BaseFrame = BaseFrame();
    pass.NormFrame = NormFrame();
    pass.ColorField = ColorField();
    pass.ColorData = ColorData();
    pass.ColorDataSelected = m_ColorDataSelected;
    pass.ColorBoxBorder = ColorBoxBorder();
    pass.ColorCurrentBoxBorder = m_ColorCurrentBoxBorder;
    pass.ColorGrid = ColorGrid();
    pass.GridVertical = GridVertical();
    pass.GridHorisontal = GridHorisontal();
    pass.ShowGrid = ShowGrid();
    pass.ShowTime = m_ShowTime;
    pass.ShowComment = m_ShowComment;
    pass.BlackWhite = m_BlackWhite;
    pass.TimePattern = m_TimePattern;
    pass.CurrentCell = m_CurrentCell;
    pass.Font = font();
    pass.Texts = &m_Texts;
    pass.Curve = &Curve();
    if (!m_EventOnsets.empty()) pass.EventOnsets = &m_EventOnsets;
    pass.ColorEvents = m_ColorEvents;
    return pass;
}

// The surface's methods pass each call on to the view's own drawing functions, so the cell painter
// depends on the surface interface and not on TBoxer.
void TBoxer::TCellSurface::FillRect(int x, int y, int w, int h, QColor colour) {
    m_Boxer.FillRect(x, y, w, h, colour);
}

void TBoxer::TCellSurface::CopyImage(int x, int y, const QImage& image) {
    m_Boxer.CopyImage(x, y, image);
}

void TBoxer::TCellSurface::DrawPolyline(const QPoint* points, int n, QColor colour) {
    m_Boxer.DrawPolyline(points, n, colour);
}

void TBoxer::TCellSurface::NotePaintError(const std::string& message) {
    m_Boxer.NotePaintError(message);
}

void TBoxer::DrawBlocks(QPainter&) {
    m_Cells.DrawCells(CellPass());
}

void TBoxer::DrawGrid(QPainter& painter) {
    TCustomBlockPainter::DrawGrid(painter);
    m_Cells.DrawGrid(CellPass());
}

// Any button makes the cell current, and the right button's release later uses that cell as the
// first corner of its rectangle. Only the two borders are drawn, not the cells. MouseDown goes out
// before the drag request, so a host hears of the press first.
void TBoxer::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const TGridPoint old = m_CurrentCell;
    m_CurrentCell = CellAt(pos);
    DrawNow([this, old](QPainter&) {
        // The old border is reset first, so that a second press on the same cell still ends with
        // the current cell's colour.
        m_Cells.DrawBorder(old, ColorBoxBorder());
        m_Cells.DrawBorder(m_CurrentCell, m_ColorCurrentBoxBorder);
    });
    const QPoint cellPoint = ToQt(CellPoint(pos));
    emit MouseDown(event->button(), event->modifiers(), cellPoint);
    if (event->button() == Qt::LeftButton && BlockCount() > 0)
        emit DragBlocksRequested(SelectedCount());
    event->accept();
}

// BoxesMouseEvent carries the unchecked index, while the readout gets a block only when the index
// lies within the list. Without a list the count is 0, so Blocks() is not dereferenced.
void TBoxer::ReportMouse(QPoint pos) {
    const TGridPoint cell = CellAt(pos);
    const TGridPoint p = CellPoint(pos);
    const std::int64_t blockNum = m_Geometry.BlockIndex(cell);
    emit BoxesMouseEvent(static_cast<int>(blockNum), p.X, p.Y);
    const std::int64_t count = BlockCount();
    const TBlock* block = blockNum >= 0 && blockNum < count
                              ? (*Blocks())[static_cast<std::size_t>(blockNum)].get()
                              : nullptr;
    emit MouseReadoutChanged(MouseReadout(block, blockNum, count, p, CellSize(), PaneMapping()));
}

void TBoxer::RefreshReadout() {
    if (m_MousePos) ReportMouse(*m_MousePos);
}

void TBoxer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_MousePos = pos;
    ReportMouse(pos);
    emit MouseMove(event->buttons(), event->modifiers(), ToQt(CellPoint(pos)));
    event->accept();
}

// The right button toggles the blocks between the cell of the press and the cell of the release,
// and dragging over the same rectangle again restores them. MouseUp is sent for every button,
// after any SelectionChanged, so its receivers see the new selection.
void TBoxer::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (Blocks() && event->button() == Qt::RightButton) {
        const std::vector<TToggledCell> cells =
            m_Geometry.ToggledCells(m_CurrentCell, CellAt(pos), BlockCount());
        for (const TToggledCell& t : cells) {
            TBlock* block = (*Blocks())[static_cast<std::size_t>(t.Index)].get();
            if (!block) continue;
            block->Selected = !block->Selected;
            // Keeps SelectedCount right without going through the whole list; it must change
            // together with the block's flag.
            m_SelectedCount += block->Selected ? 1 : -1;
        }
        DrawNow([this, &cells](QPainter&) {
            const TBoxerCellPass pass = CellPass();
            for (const TToggledCell& t : cells) {
                // The cell that shows the block: a corner in a margin names blocks of the next
                // row or page, which are redrawn where they stand, or not at all when off the page.
                const int k = t.Index - m_Geometry.Position();
                // With 4 columns, 3 rows and position 8, the margin cell (4, 1) names block 4 + 8
                // + 4 = 16. Then k is 8, and the block is redrawn in cell (0, 2), where it really
                // stands.
                if (k >= 0 && k < m_Geometry.Cells())
                    m_Cells.RedrawCell(pass, {k % Columns(), k / Columns()});
            }
            // Drawn after the cells, so that the current cell's border lies on top of whatever was
            // redrawn.
            m_Cells.DrawBorder(m_CurrentCell, m_ColorCurrentBoxBorder);
        });
        if (!cells.empty()) emit SelectionChanged();
    }
    emit MouseUp(event->button(), event->modifiers(), ToQt(CellPoint(pos)));
    event->accept();
}

void TBoxer::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press before it has made the cell current and begun what a press begins.
    event->accept();
    const QPoint pos = event->position().toPoint();
    // Only on a drawing area: a cell's index past a margin names a block of the next row.
    if (event->button() != Qt::LeftButton || CellPoint(pos).X < 0) return;
    const std::int64_t block = m_Geometry.BlockIndex(CellAt(pos));
    if (block >= 0 && block < BlockCount()) emit OpenBlockRequested(static_cast<int>(block));
}

// Returns true for both Enter keys even when nothing is opened, so they go no further. The view
// and the scroll bar's filter share it, so Enter works the same whichever has the focus.
bool TBoxer::OpenKey(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    const std::int64_t block = m_Geometry.BlockIndex(m_CurrentCell);
    // The current cell can lie in a margin, or outside the grid after the layout has shrunk. Its
    // index could still name a real block shown in another cell, so the cell itself is checked
    // too.
    const bool inGrid = m_CurrentCell.X < Columns() && m_CurrentCell.Y < Rows();
    if (inGrid && block >= 0 && block < BlockCount())
        emit OpenBlockRequested(static_cast<int>(block));
    return true;
}

void TBoxer::keyPressEvent(QKeyEvent* event) {
    if (OpenKey(event->key())) {
        event->accept();
        return;
    }
    TCustomBlockPainter::keyPressEvent(event);
}

void TBoxer::WheelTurned(QWheelEvent* event) {
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    // A turn the other way starts afresh.
    if ((delta > 0) != (m_WheelAngle > 0)) m_WheelAngle = 0;
    // Small turns add up until they make a notch: three of 50 give 150, which is one notch with 30
    // kept for the next. Division truncates towards zero, so the same holds for negative turns.
    m_WheelAngle += delta;
    constexpr int kNotch = 120; // eighths of a degree
    const int notches = m_WheelAngle / kNotch;
    m_WheelAngle -= notches * kNotch;
    if (notches == 0) return;
    if (event->modifiers() & Qt::ControlModifier) {
        StepGain(notches, true);
        return;
    }
    // Turned away from the user (positive) goes back towards the first block.
    const long long position =
        static_cast<long long>(m_Geometry.Position()) - static_cast<long long>(notches) * Columns();
    // Going through the scroll bar runs the valueChanged handler, which moves the geometry and
    // repaints. From position 20 with 4 columns, two notches away from the user give 12. The clamp
    // stops at the first block and at the last scroll position.
    m_ScrollBar->setValue(
        static_cast<int>(std::clamp<long long>(position, 0, m_Geometry.ScrollMax())));
}

void TBoxer::wheelEvent(QWheelEvent* event) {
    WheelTurned(event);
}

void TBoxer::leaveEvent(QEvent* event) {
    TCustomBlockPainter::leaveEvent(event);
    // Forgetting the position stops RefreshReadout from reporting a mouse that is no longer over
    // the view when blocks or scale change later.
    m_MousePos.reset();
    emit BoxesMouseEvent(-1, -1, -1);
    emit MouseReadoutChanged(TMouseReadout{});
}

// Returning true keeps an event from the scroll bar, and false lets the bar handle it. Keys are
// tried in order: scrolling, Enter, then gain.
bool TBoxer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_ScrollBar) return TCustomBlockPainter::eventFilter(watched, event);
    if (event->type() == QEvent::Wheel) {
        // The scroll bar's own wheel steps would be blocks, not rows.
        WheelTurned(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const std::optional<TScrollKey> scroll = ScrollKeyOf(key->key())) {
            m_ScrollBar->setValue(m_Geometry.ScrollKeyPosition(*scroll));
            return true;
        }
        if (OpenKey(key->key())) return true;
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
