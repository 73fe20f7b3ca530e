// TDragCommands: the grid's blocks dragged onto a box button, and recordings dropped on the
// window from a file manager.
#pragma once

#include "app/commands/TCommandContext.h"

#include <QPixmap>
#include <QStringList>

class QMimeData;

class TDragCommands {
public:
    // dragSource: the grid the blocks are dragged from.
    TDragCommands(const TCommandContext& context, QWidget* dragSource)
        : m_Context(context), m_DragSource(dragSource) {}

    // A left press on a box that holds blocks: drags the selected blocks (or the block of the
    // current cell) until the drop; only a drop on a box button moves them.
    void StartDrag(int selectedCount);
    // While this window's own drag runs: a drop of the same data from another program must not
    // move blocks.
    bool Dragging() const { return m_Dragging; }
    // The blocks dropped on box index move to its end (MoveBlocksTo).
    void DropOn(int index);

    // The local files of a drop, in order; nothing for a drag of anything else (the grid's blocks,
    // text, addresses on the network).
    static QStringList DroppedFiles(const QMimeData* mime);
    // A sheet of paper for one block, a small stack of them for several.
    static QPixmap DragCursor(bool many);

private:
    TCommandContext m_Context;
    QWidget* m_DragSource = nullptr;
    bool m_Dragging = false;
};
