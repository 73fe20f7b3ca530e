// TListButton: the box bar's list button.
#include "gui/view/TListButton.h"

#include "core/view/BlocksMime.h"
#include "gui/view/TListBtnPanel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <qdrawutil.h>

TListButton::TListButton(const QString& caption, std::unique_ptr<TBlockList> list,
                         TListBtnPanel* panel)
    : QAbstractButton(panel), m_List(std::move(list)), m_Panel(panel) {
    setCheckable(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    SetCaption(caption);
    connect(this, &QAbstractButton::clicked, this, [this] { m_Panel->ButtonClick(this); });
}

TListButton::~TListButton() = default;

void TListButton::ClearList() {
    if (m_List) m_List->clear();
}

void TListButton::SetCaption(const QString& caption) {
    setText(caption.left(kMaxCaption));
    resize(CaptionWidth(), height());
}

int TListButton::CaptionWidth() const {
    // The caption as written, an accelerator's '&' included, though it is not drawn: the frames
    // editor's "&0" is as wide as its caption says.
    return fontMetrics().horizontalAdvance(text()) + 8;
}

QSize TListButton::sizeHint() const {
    return {CaptionWidth(), fontMetrics().height() + 8};
}

void TListButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool down = isDown() || isChecked();
    qDrawWinButton(&p, rect(), palette(), down, &palette().brush(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    // Box names are data: an '&' in them is shown, not taken as an accelerator, unless the panel
    // says its captions carry accelerators.
    const QRect textRect = rect().translated(down ? 1 : 0, down ? 1 : 0);
    const bool accelerators = m_Panel && m_Panel->AcceleratorCaptions();
    p.drawText(textRect,
               Qt::AlignCenter | Qt::TextSingleLine | (accelerators ? Qt::TextShowMnemonic : 0),
               text());
}

void TListButton::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kBlocksMimeType)) event->acceptProposedAction();
}

void TListButton::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(kBlocksMimeType)) event->acceptProposedAction();
}

void TListButton::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(kBlocksMimeType)) return;
    event->acceptProposedAction();
    m_Panel->ButtonDrop(this);
}
