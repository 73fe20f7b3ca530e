// TListBtnPanel: the box bar's buttons, their choice, layout and scrolling.
#include "gui/view/TListBtnPanel.h"

#include "core/view/TListBtnPanelLayout.h"
#include "gui/view/TListButton.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolButton>
#include <qdrawutil.h>

// An unknown name gives a null pixmap. The 16 x 16 size is also the icon size set in MakeArrow, so
// the glyph is shown unscaled.
QPixmap TListBtnPanel::ArrowGlyph(const QString& name, bool enabled) {
    const bool left = name == QLatin1String("LEFTBTN");
    if (!left && name != QLatin1String("RIGHTBTN")) return {};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor fill = enabled ? QColor(0, 0, 255) : QColor(128, 128, 128);
    p.setPen(enabled ? QColor(0, 0, 128) : QColor(96, 96, 96));
    p.setBrush(fill);
    const QPolygon triangle = left ? QPolygon({QPoint(4, 7), QPoint(11, 1), QPoint(11, 14)})
                                   : QPolygon({QPoint(11, 7), QPoint(4, 1), QPoint(4, 14)});
    p.drawPolygon(triangle);
    return pixmap;
}

namespace {
QToolButton* MakeArrow(QWidget* parent, const QString& name) {
    auto* button = new QToolButton(parent);
    QIcon icon;
    icon.addPixmap(TListBtnPanel::ArrowGlyph(name, true), QIcon::Normal);
    icon.addPixmap(TListBtnPanel::ArrowGlyph(name, false), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    return button;
}
} // namespace

TListBtnPanel::TListBtnPanel(QWidget* parent) : QWidget(parent) {
    m_Group = new QButtonGroup(this);
    // Exclusive: checking one button unchecks the one before, so ButtonClick only has to check the
    // new one.
    m_Group->setExclusive(true);
    m_LeftButton = MakeArrow(this, QStringLiteral("LEFTBTN"));
    m_RightButton = MakeArrow(this, QStringLiteral("RIGHTBTN"));
    connect(m_LeftButton, &QToolButton::clicked, this, [this] { ScrollClick(0); });
    connect(m_RightButton, &QToolButton::clicked, this, [this] { ScrollClick(1); });
    resize(185, 41);
    // Called directly because a widget not yet shown gets its resize event only later. Both arrows
    // must exist by now, since Arrange places them unconditionally.
    Arrange();
}

TListBtnPanel::~TListBtnPanel() {
    // No one hears of buttons that go with the panel: the window around it is going too.
    blockSignals(true);
    m_Items.clear();
    while (!m_Buttons.empty()) DestroyButton(Count() - 1);
}

void TListBtnPanel::SetItems(const QStringList& items) {
    m_Items = items;
    ItemsChange();
}

void TListBtnPanel::SetGap(int gap) {
    gap = std::clamp(gap, 0, 255);
    if (gap == m_Gap) return;
    m_Gap = gap;
    Arrange();
}

void TListBtnPanel::SetBevelWidth(int width) {
    width = std::max(width, 0);
    if (width == m_BevelWidth) return;
    m_BevelWidth = width;
    // Arrange only moves the child widgets; the bevel itself needs this repaint.
    update();
    Arrange();
}

void TListBtnPanel::SetAcceleratorCaptions(bool on) {
    m_AcceleratorCaptions = on;
    for (TListButton* button : m_Buttons) button->SetAcceleratorCaptions(on);
}

TListButton* TListBtnPanel::Button(int index) const {
    return index >= 0 && index < Count() ? m_Buttons[static_cast<std::size_t>(index)] : nullptr;
}

// A valid index takes the same path as a click, so CurrentBoxChanged and Clicked are emitted for
// choices made in code too, even when the index is the present one. Any other index only sets -1,
// without a signal.
void TListBtnPanel::SetItemIndex(int index) {
    if (TListButton* button = Button(index)) {
        ButtonClick(button);
        return;
    }
    m_ItemIndex = -1;
}

void TListBtnPanel::ButtonClick(TListButton* sender) {
    // The tag may be stale between a deletion and the next Arrange; the row position never is.
    const auto it = std::find(m_Buttons.begin(), m_Buttons.end(), sender);
    if (it == m_Buttons.end()) return;
    m_ItemIndex = static_cast<int>(it - m_Buttons.begin());
    // Needed for a call from SetItemIndex, where no click has checked the button. setChecked does
    // not emit clicked, so this does not come back here.
    sender->setChecked(true);
    emit CurrentBoxChanged(m_ItemIndex);
    emit Clicked();
}

void TListBtnPanel::ButtonDrop(TListButton* target) {
    const auto it = std::find(m_Buttons.begin(), m_Buttons.end(), target);
    if (it != m_Buttons.end()) emit BlocksDropped(static_cast<int>(it - m_Buttons.begin()));
}

void TListBtnPanel::AddButton(const QString& caption) {
    auto* button = new TListButton(caption, m_AcceleratorCaptions, this);
    connect(button, &QAbstractButton::clicked, this, [this, button] { ButtonClick(button); });
    connect(button, &TListButton::BlocksDropped, this, &TListBtnPanel::ButtonDrop);
    m_Group->addButton(button);
    m_Buttons.push_back(button);
    // A child added to a panel already on screen stays hidden until it is shown; Arrange does that
    // along with giving it its place.
    Arrange();
}

// index must be valid. The button leaves the row and the group before it is deleted, so no lookup
// can find it half gone. The choice and the layout are left to the caller.
void TListBtnPanel::DestroyButton(int index) {
    TListButton* button = m_Buttons[static_cast<std::size_t>(index)];
    m_Buttons.erase(m_Buttons.begin() + index);
    m_Group->removeButton(button);
    delete button;
}

// Only buttons after those of m_Items can go: with 3 items and 5 buttons, just 3 and 4. The choice
// then moves one place left through SetItemIndex, signals included: with 4 chosen, 3 is next, and
// from 0 it becomes -1.
void TListBtnPanel::DeleteButton(int index) {
    if (index >= m_Items.size() && index < Count()) {
        DestroyButton(index);
        SetItemIndex(m_ItemIndex - 1);
    }
    Arrange();
}

// Unlike DeleteButton, this keeps the same button chosen and emits no CurrentBoxChanged: with 4
// chosen, removing 3 makes the index 3, and removing 4 makes it -1.
void TListBtnPanel::RemoveButton(int index) {
    if (index >= m_Items.size() && index < Count()) {
        DestroyButton(index);
        if (m_ItemIndex == index)
            m_ItemIndex = -1;
        else if (m_ItemIndex > index)
            --m_ItemIndex;
    }
    Arrange();
}

void TListBtnPanel::SetCaption(int index, const QString& caption) {
    if (TListButton* button = Button(index)) button->SetCaption(caption);
    Arrange();
}

void TListBtnPanel::DeleteExtraButtons() {
    while (Count() > m_Items.size()) DestroyButton(Count() - 1);
    Arrange();
}

void TListBtnPanel::ItemsChange() {
    m_FirstVisible = 0;
    while (!m_Buttons.empty()) DestroyButton(Count() - 1);
    for (const QString& item : m_Items) AddButton(item);
    // The last item becomes the chosen one; an empty list gives -1, which clears the choice.
    SetItemIndex(static_cast<int>(m_Items.size()) - 1);
}

void TListBtnPanel::ScrollClick(int tag) {
    // No bound is checked here: an arrow that Arrange has disabled sends no click.
    m_FirstVisible += tag != 0 ? 1 : -1;
    Arrange();
}

void TListBtnPanel::Arrange() {
    std::vector<int> widths;
    widths.reserve(m_Buttons.size());
    for (const TListButton* button : m_Buttons) widths.push_back(button->CaptionWidth());
    const TListBtnPanelLayout layout = ArrangeListButtons(
        width(), height(), m_Gap, m_BevelWidth, kArrowWidth, kArrowWidth, widths, m_FirstVisible);
    const auto place = [](QWidget* w, const TBtnPlace& p) {
        w->setGeometry(p.Left, p.Top, p.Width, std::max(p.Height, 0));
    };
    place(m_RightButton, layout.RightButton);
    place(m_LeftButton, layout.LeftButton);
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        TListButton* button = m_Buttons[i];
        button->SetTag(static_cast<int>(i));
        place(button, layout.Buttons[i]);
        button->setVisible(layout.Buttons[i].Visible);
    }
    m_LeftButton->setEnabled(layout.LeftEnabled);
    m_RightButton->setEnabled(layout.RightEnabled);
}

void TListBtnPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().brush(QPalette::Window));
    if (m_BevelWidth <= 0) return;
    // Outer bevel raised, inner bevel lowered, each BevelWidth pixels.
    qDrawShadePanel(&p, rect(), palette(), false, m_BevelWidth);
    const int b = m_BevelWidth;
    // With BevelWidth 2 the raised frame takes pixels 0 and 1 from each edge and the lowered one 2
    // and 3.
    qDrawShadePanel(&p, rect().adjusted(b, b, -b, -b), palette(), true, m_BevelWidth);
}

void TListBtnPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Sent before Arrange, so that changes made by a receiver are already in this layout.
    emit Resized();
    Arrange();
}

void TListBtnPanel::contextMenuEvent(QContextMenuEvent* event) {
    int index = -1;
    for (std::size_t i = 0; i < m_Buttons.size(); ++i)
        if (!m_Buttons[i]->isHidden() && m_Buttons[i]->geometry().contains(event->pos()))
            index = static_cast<int>(i);
    // Emitted before the menu opens, so a receiver can prepare it for the button at index, or for
    // none at -1.
    emit PopupRequested(event->globalPos(), index);
    if (m_PopupMenu) m_PopupMenu->popup(event->globalPos());
    event->accept();
}

void TListBtnPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The buttons' widths follow their captions' text widths in the panel's font.
    if (event->type() == QEvent::FontChange) Arrange();
}
