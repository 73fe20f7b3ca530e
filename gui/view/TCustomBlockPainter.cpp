// TCustomBlockPainter: view state, the view commands of the host menu, the gain and grid keys,
// and the full and immediate partial redraws.
#include "gui/view/TCustomBlockPainter.h"

#include "gui/base/PixelPolyline.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

// Tags of the four view commands, in menu order.
constexpr int kTagReal = 1;
constexpr int kTagLine = 2;
constexpr int kTagNorP = 3;
constexpr int kTagNorN = 4;

bool IsKeypad(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::KeypadModifier);
}

// These are the four keys that the keypad switch of GainKeyDown handles. The two lists must agree:
// a key that changes the gain there but is missing here would leave the curves without their grid
// after its release.
bool IsGainKey(int key, Qt::KeyboardModifiers modifiers) {
    return IsKeypad(modifiers) && (key == Qt::Key_Minus || key == Qt::Key_Plus ||
                                   key == Qt::Key_Asterisk || key == Qt::Key_Slash);
}

} // namespace

TCustomBlockPainter::TCustomBlockPainter(QWidget* parent) : QWidget(parent) {
    m_Color = palette().color(QPalette::Base);
    // Partial redraws draw over what the previous paint left.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The focus comes by code (the grid gives it to its scroll bar or to itself when it gets new
    // blocks), never by a click: a press on a cell leaves the keys with the scroll bar.
    setFocusPolicy(Qt::TabFocus);
    resize(180, 100);
}

TCustomBlockPainter::~TCustomBlockPainter() = default;

void TCustomBlockPainter::SetBlocks(TBlockList* list) {
    // The pointer is not compared with the old one, so giving the same list again after its
    // contents changed still redraws it.
    m_Blocks = list;
    ResetPaintError();
    Invalidate();
}

void TCustomBlockPainter::SetShowGrid(bool value) {
    if (value != m_ShowGrid) {
        m_ShowGrid = value;
        if (value) {
            DrawNow([this](QPainter& p) { DrawGrid(p); });
        } else {
            Paint();
        }
    }
    // The four view commands hold places 1 to 4 from the end and the separator before them place
    // 5, which puts the last command of the host's own menu at 6.
    if (QAction* item = MenuItemFromEnd(6)) item->setChecked(value);
}

void TCustomBlockPainter::SetView(TViewType value) {
    const bool changed = value != m_State.View;
    if (changed) {
        m_State.View = value;
        ResetPaintError();
        DrawNow([this](QPainter& p) {
            DrawBlocks(p);
            if (m_ShowGrid) DrawGrid(p);
        });
    }
    emit ViewChange(value);
    if (changed) emit ViewStateChanged();
}

void TCustomBlockPainter::SetGain(double value) {
    if (value == Gain()) return;
    m_State.SetGainOf(m_State.View, value);
    DrawNow([this](QPainter& p) { DrawBlocks(p); });
    emit ViewStateChanged();
}

void TCustomBlockPainter::SetOffset(double value) {
    if (value == m_State.Offset) return;
    m_State.Offset = value;
    DrawNow([this](QPainter& p) {
        DrawBlocks(p);
        if (m_ShowGrid) DrawGrid(p);
    });
    emit ViewStateChanged();
}

void TCustomBlockPainter::SetViewState(const TBoxView& state) {
    if (state == m_State) return;
    const bool newView = state.View != m_State.View;
    m_State = state;
    ResetPaintError();
    Invalidate();
    if (newView) MarkView(state.View);
    emit ViewChange(state.View);
    emit ViewStateChanged();
}

void TCustomBlockPainter::SetFrames(const TFrameSet* frames) {
    m_Frames = frames;
    FramesChanged();
}

void TCustomBlockPainter::FramesChanged() {
    ResetPaintError();
    Invalidate();
}

TFrameSpan TCustomBlockPainter::BaseFrame() const {
    return m_Frames && m_Frames->Count() > 0 ? m_Frames->Frame(0).Span : kNoFramesBase;
}

TFrameSpan TCustomBlockPainter::NormFrame() const {
    return m_Frames && m_Frames->Count() > 1 ? m_Frames->Frame(1).Span : kNoFramesNorm;
}

void TCustomBlockPainter::SetColorField(QColor value) {
    if (value == m_ColorField) return;
    m_ColorField = value;
    Invalidate();
}

void TCustomBlockPainter::SetColor(QColor value) {
    if (value == m_Color) return;
    m_Color = value;
    Invalidate();
}

// With 7 actions, place 1 is index 6, place 7 is index 0, and place 8 gives -1 and so null. Place
// 0 would be index 7, one past the end, which the check placesFromEnd >= 1 keeps out.
QAction* TCustomBlockPainter::MenuItemFromEnd(int placesFromEnd) const {
    if (m_Menu == nullptr) return nullptr;
    const QList<QAction*> items = m_Menu->actions();
    const qsizetype i = items.size() - placesFromEnd;
    return i >= 0 && placesFromEnd >= 1 ? items[i] : nullptr;
}

void TCustomBlockPainter::AppendMenuSeparator(QMenu* menu) {
    const QList<QAction*> items = menu->actions();
    if (items.isEmpty()) return;
    const QAction* last = items.back();
    if (last->isSeparator() || last->text() == "-") return;
    QAction* separator = menu->addSeparator();
    separator->setData(0);
}

void TCustomBlockPainter::SetMenu(QMenu* value) {
    m_Menu = value;
    if (value == nullptr) return;
    AppendMenuSeparator(value);
    struct TItem {
        const char* Caption;
        const char* Shortcut;
        int Tag;
    };
    static constexpr TItem kItems[] = {{"&Real", "F10", kTagReal},
                                       {"&Linearised", "F11", kTagLine},
                                       {"Normalised+", "", kTagNorP},
                                       {"&Normalised-", "F12", kTagNorN}};
    for (const TItem& item : kItems) {
        auto* action = new QAction(QString::fromLatin1(item.Caption), value);
        // An empty text makes an empty key sequence, so Normalised+ has no key until ViewClick
        // moves F12 to it.
        action->setShortcut(QKeySequence(QString::fromLatin1(item.Shortcut)));
        action->setData(item.Tag);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, action] { ViewClick(action); });
        value->addAction(action);
    }
}

void TCustomBlockPainter::MarkView(TViewType view) {
    // Indexed by the view's value, so the enumerators must count from 0 in the order real,
    // linearised, Normalised+, Normalised-.
    static constexpr int kTags[] = {kTagReal, kTagLine, kTagNorP, kTagNorN};
    for (int k = 1; k <= 4; ++k) {
        QAction* a = MenuItemFromEnd(k);
        // setChecked emits toggled but not triggered, so marking a command does not run ViewClick.
        if (a && a->isCheckable()) a->setChecked(a->data().toInt() == kTags[view]);
    }
}

void TCustomBlockPainter::ViewClick(QAction* item) {
    // A click toggles a checkable action before triggered arrives, so clicking the checked command
    // would leave it unchecked. All four are cleared and the clicked one is then checked again.
    for (int k = 1; k <= 4; ++k) {
        if (QAction* a = MenuItemFromEnd(k)) a->setChecked(false);
    }
    const int tag = item->data().toInt();
    if (tag != 0) item->setChecked(true);
    // Both are found by place, not by tag: the order of kItems puts Normalised+ second from the
    // end and Normalised- last, so nothing may be appended to the menu after them.
    QAction* plus = MenuItemFromEnd(2);
    QAction* minus = MenuItemFromEnd(1);
    switch (tag) {
    case kTagReal:
        SetView(dvReal);
        break;
    case kTagLine:
        SetView(dvLine);
        break;
    case kTagNorP:
        // F12 always offers the normalised view not chosen last.
        if (plus && minus) {
            plus->setText("Normalised+");
            // The old holder gives up its key before the other gets F12; with two actions on one
            // shortcut Qt treats the key as ambiguous and triggers neither.
            plus->setShortcut(QKeySequence());
            minus->setText("&Normalised-");
            minus->setShortcut(QKeySequence(Qt::Key_F12));
        }
        SetView(dvNorP);
        break;
    case kTagNorN:
        if (plus && minus) {
            minus->setShortcut(QKeySequence());
            plus->setText("&Normalised+");
            plus->setShortcut(QKeySequence(Qt::Key_F12));
            minus->setText("Normalised-");
        }
        SetView(dvNorN);
        break;
    default:
        break;
    }
}

// From gain 1.0 with Increment 50, keypad minus gives 0.5, then 0.0, then -0.5: the plain step
// passes through zero and turns the curves over. Auto-repeated presses come through here too, each
// one a step.
bool TCustomBlockPainter::GainKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (IsKeypad(modifiers)) {
        const bool geometric = modifiers.testFlag(Qt::ControlModifier);
        switch (key) {
        case Qt::Key_Minus:
            SetGain(geometric ? GeometricGainStep(Gain(), -1) : Gain() - m_Increment / 100.0);
            return true;
        case Qt::Key_Plus:
            SetGain(geometric ? GeometricGainStep(Gain(), 1) : Gain() + m_Increment / 100.0);
            return true;
        case Qt::Key_Asterisk:
            // The real view comes back to the whole scale of the blocks, its middle included.
            if (m_State.View == dvReal) SetOffset(0.0);
            SetGain(1.0);
            return true;
        case Qt::Key_Slash:
            SetGain(-Gain());
            return true;
        default:
            return false;
        }
    }
    if (key == Qt::Key_Slash || key == Qt::Key_Question) {
        SetShowGrid(!m_ShowGrid);
        return true;
    }
    return false;
}

bool TCustomBlockPainter::GainKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    if (!IsGainKey(key, modifiers)) return false;
    // The gain change redrew the areas without their grid.
    if (m_ShowGrid) DrawNow([this](QPainter& p) { DrawGrid(p); });
    return true;
}

// The steps run one by one, since each geometric step starts from the gain that the last one left.
// With 3 plain steps and Increment 50 the gain goes 1.0, 1.5, 2.0, 2.5, and each of them redraws
// the blocks and emits ViewStateChanged.
void TCustomBlockPainter::StepGain(int steps, bool geometric) {
    if (steps == 0) return;
    const int step = steps > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(steps); ++i)
        SetGain(geometric ? GeometricGainStep(Gain(), step)
                          : Gain() + step * (m_Increment / 100.0));
    if (m_ShowGrid) DrawNow([this](QPainter& p) { DrawGrid(p); });
}

void TCustomBlockPainter::keyPressEvent(QKeyEvent* event) {
    if (GainKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCustomBlockPainter::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && GainKeyUp(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // GainKeyUp takes every real release of a gain key, so only auto-repeat releases get here.
    // They are swallowed without drawing the grid, which would otherwise flash between the steps
    // of a held key.
    if (IsGainKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TCustomBlockPainter::EraseBackground() {
    FillRect(0, 0, width(), height(), m_Color);
}

void TCustomBlockPainter::DrawBlocks(QPainter&) {}

void TCustomBlockPainter::DrawGrid(QPainter& painter) {
    QPen pen(m_ColorGrid, 0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
}

void TCustomBlockPainter::Invalidate() {
    // Tells a DrawNow that runs before the scheduled paint to draw everything: its step alone
    // would draw over outdated pixels.
    m_FullPending = true;
    update();
}

void TCustomBlockPainter::Paint() {
    m_PartialStep = nullptr;
    repaint();
}

void TCustomBlockPainter::DrawNow(const std::function<void(QPainter&)>& step) {
    // A step dropped here is not lost, because paintEvent draws everything whenever no step is
    // set, and showing the widget or enabling its updates again brings such a paint.
    if (!isVisible() || !updatesEnabled()) return;
    m_PartialStep = step;
    repaint();
    // paintEvent returns before clearing the step when the widget has no area; a step left behind
    // would turn the next ordinary paint into a partial one.
    m_PartialStep = nullptr;
}

void TCustomBlockPainter::paintEvent(QPaintEvent* event) {
    if (width() <= 0 || height() <= 0) return;
    // Every pass draws on the surface, which then goes to the screen in one copy; a partial
    // pass draws over what the surface holds. A pending invalidation served by the same pass
    // makes it a full one.
    bool full = !m_PartialStep || m_FullPending;
    if (m_Surface.size() != size()) {
        // A new QImage holds undefined pixels, so a partial step would have nothing to draw over.
        m_Surface = QImage(size(), QImage::Format_RGB32);
        full = true;
    }
    m_PassError.clear();
    // bits() detaches the image from any copy taken through Surface(), so raw writes and the
    // painter below reach the same pixels. The stride counts pixels of 4 bytes: a width of 180 has
    // 720 bytes a row, hence 180.
    m_SurfaceBits = reinterpret_cast<quint32*>(m_Surface.bits());
    m_SurfaceStride = static_cast<int>(m_Surface.bytesPerLine() / 4);
    {
        QPainter painter(&m_Surface);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (full) {
            EraseBackground();
            DrawBlocks(painter);
            if (m_ShowGrid) DrawGrid(painter);
        } else {
            m_PartialStep(painter);
        }
    }
    m_PartialStep = nullptr;
    if (full) m_FullPending = false;
    m_SurfaceBits = nullptr;
    {
        QPainter screen(this);
        const QRect r = event->rect();
        screen.drawImage(r.topLeft(), m_Surface, r);
    }
    FinishPaintPass(full);
    if (full) emit Painted();
}

// right and bottom are exclusive. With x = -5 and w = 20 the columns 0 to 14 are filled; a
// rectangle wholly outside gives left >= right or top >= bottom and nothing is written.
void TCustomBlockPainter::FillRect(int x, int y, int w, int h, QColor colour) {
    if (m_SurfaceBits == nullptr) return;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + w, m_Surface.width());
    const int bottom = std::min(y + h, m_Surface.height());
    if (left >= right || top >= bottom) return;
    const quint32 pixel = colour.rgb();
    for (int row = top; row < bottom; ++row) {
        quint32* line = m_SurfaceBits + static_cast<std::ptrdiff_t>(row) * m_SurfaceStride;
        std::fill(line + left, line + right, pixel);
    }
}

// Pixels are copied as whole 32-bit words, so an image of another format is ignored. The clipped
// part is skipped in the source as well: with x = -3, left is 0 and each row starts at the image's
// pixel 3.
void TCustomBlockPainter::CopyImage(int x, int y, const QImage& image) {
    if (m_SurfaceBits == nullptr || image.format() != QImage::Format_RGB32) return;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + image.width(), m_Surface.width());
    const int bottom = std::min(y + image.height(), m_Surface.height());
    if (left >= right || top >= bottom) return;
    for (int row = top; row < bottom; ++row) {
        const auto* from =
            reinterpret_cast<const quint32*>(image.constScanLine(row - y)) + (left - x);
        quint32* to = m_SurfaceBits + static_cast<std::ptrdiff_t>(row) * m_SurfaceStride + left;
        std::copy(from, from + (right - left), to);
    }
}

void TCustomBlockPainter::DrawPolyline(const QPoint* points, int n, QColor colour) {
    if (m_SurfaceBits == nullptr || n < 2) return;
    DrawPixelPolyline(m_SurfaceBits, m_SurfaceStride, m_Surface.width(), m_Surface.height(), points,
                      n, colour.rgb());
}

void TCustomBlockPainter::NotePaintError(const std::string& message) {
    // An empty m_PassError means a pass without failure, so an empty message is replaced by a
    // text.
    if (m_PassError.empty()) m_PassError = message.empty() ? std::string("Error") : message;
}

void TCustomBlockPainter::FinishPaintPass(bool full) {
    if (m_PassError.empty()) {
        // A whole view drawn without failure: the cause has gone.
        if (full) m_PaintErrorReported = false;
        return;
    }
    if (m_PaintErrorReported) return;
    m_PaintErrorReported = true;
    // Sent from the event loop, so that a message box shown for it does not run inside the paint.
    const QString message = QString::fromStdString(m_PassError);
    // The lambda carries its own copy of the message, because the next pass clears m_PassError,
    // perhaps before the event loop gets here. With this as context, the call is dropped if the
    // painter is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, message] { emit PaintError(message); }, Qt::QueuedConnection);
}

void TCustomBlockPainter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    CalcLayout();
}
