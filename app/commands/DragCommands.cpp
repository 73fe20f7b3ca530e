// TDragCommands: the drag of blocks and the drop of files.
#include "app/commands/DragCommands.h"

#include "core/session/TSession.h"
#include "core/view/BlocksMime.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWidget>

// Drags the grid's blocks with a payload that holds only the number selected; the blocks stay in
// the session, and DropOn has it move them. The flag behind Dragging is set just around the drag's
// own loop.
void TDragCommands::StartDrag(int selectedCount) {
    const TBlockList* list = m_Context.Session.Boxes().Current();
    if (!list || list->empty()) return;
    // Neither object is deleted here: Qt disposes of the drag, and the drag owns its mime data.
    auto* drag = new QDrag(m_DragSource);
    auto* mime = new QMimeData;
    mime->setData(kBlocksMimeType, QByteArray::number(selectedCount));
    drag->setMimeData(mime);
    drag->setPixmap(DragCursor(selectedCount >= 2));
    m_Dragging = true;
    drag->exec(Qt::MoveAction);
    m_Dragging = false;
}

void TDragCommands::DropOn(int index) {
    m_Context.Session.MoveBlocks(index, m_Context.Block());
}

QStringList TDragCommands::DroppedFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files << url.toLocalFile();
    return files;
}

QPixmap TDragCommands::DragCursor(bool many) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int sheets = many ? 3 : 1;
    // Drawn from back to front: three sheets start at x 12, 8 and 4, so the front one covers the
    // others and alone carries the trace.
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
