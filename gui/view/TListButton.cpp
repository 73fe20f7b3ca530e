// TListButton: the box bar's list button.
#include "gui/view/TListButton.h"

#include "core/view/BlocksMime.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <qdrawutil.h>

TListButton::TListButton(const QString& caption, bool acceleratorCaptions, QWidget* parent)
    : QAbstractButton(parent), m_AcceleratorCaptions(acceleratorCaptions) {
    setCheckable(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    SetCaption(caption);
}

TListButton::~TListButton() = default;

void TListButton::SetAcceleratorCaptions(bool on) {
    if (on == m_AcceleratorCaptions) return;
    m_AcceleratorCaptions = on;
    update();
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
    // Box names are data: an '&' in them is shown, not taken as an accelerator, unless the
    // button was made for captions that carry accelerators.
    const QRect textRect = rect().translated(down ? 1 : 0, down ? 1 : 0);
    p.drawText(textRect,
               Qt::AlignCenter | Qt::TextSingleLine |
                   (m_AcceleratorCaptions ? Qt::TextShowMnemonic : 0),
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
    emit BlocksDropped(this);
}
