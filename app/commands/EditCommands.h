// TEditCommands: the Edit menu (the block clipboard, Delete, the selection) and Rename Box, on
// the current box of the session.
#pragma once

#include "app/commands/TCommandContext.h"
#include "app/commands/TCommandTable.h"

class TEditCommands {
public:
    explicit TEditCommands(const TCommandContext& context) : m_Context(context) {}
    void AddTo(TCommandTable& table);

    // Rename Box: for a box after "Trash", the one-line input box (empty caption and prompt, the
    // shown name as default); on OK the box takes the text cut to the bar's 12 characters.
    void RenameBox();

private:
    TCommandContext m_Context;
};
