// TMainForm: the grid's drag of blocks onto a box button: the drag, its cursor and the drop.
#include "app/TMainForm.h"

#include "core/boxes/BlockEdits.h"
#include "core/view/BlocksMime.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>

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
