// TMainForm: the grid's drag of blocks onto a box button: the drag, its cursor and the drop; files
// dropped onto the window.
#include "app/TMainForm.h"

#include "core/boxes/BlockEdits.h"
#include "core/view/BlocksMime.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace {

// The local files of a drop, in order; nothing for a drag of anything else (the grid's blocks,
// text, addresses on the network).
QStringList DroppedFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files << url.toLocalFile();
    return files;
}

} // namespace

void TMainForm::BoxesMouseDown(int selectedCount) {
    TBlockList* list = CurrentList();
    if (!list || list->empty()) return;
    auto* drag = new QDrag(Boxes);
    auto* mime = new QMimeData;
    mime->setData(kBlocksMimeType, QByteArray::number(selectedCount));
    drag->setMimeData(mime);
    drag->setPixmap(DragCursor(selectedCount >= 2));
    m_DraggingBlocks = true;
    drag->exec(Qt::MoveAction);
    m_DraggingBlocks = false;
}

void TMainForm::DropBlocksOn(int index) {
    TBlockList* current = CurrentList();
    if (!current || index < 0 || index >= SBPanel->Count()) return;
    TBlockList* target = SBPanel->Lists(index);
    if (!target) return;
    if (MoveBlocksTo(*current, *target, Boxes->BlockIndex(Boxes->CurrentCell())))
        Boxes->SetBlocks(current);
}

// A sheet of paper for one block, a small stack of them for several.
QPixmap TMainForm::DragCursor(bool many) const {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int sheets = many ? 3 : 1;
    for (int i = sheets - 1; i >= 0; --i) {
        const QRect sheet(4 + 4 * i, 2 + 4 * i, 18, 22);
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(sheet);
        if (i == 0)
            painter.drawPolyline(QPolygon({{7, 16}, {10, 9}, {13, 19}, {16, 12}, {19, 14}}));
    }
    return pixmap;
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop has ended: loading may ask "Try repair?", and the program that the
    // files came from waits for the drop to end.
    QTimer::singleShot(0, this, [this, files] {
        Guard([&] {
            OpenFiles(files);
            SBPanel->Arrange();
        });
    });
}
