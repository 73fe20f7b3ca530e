// TFramesCommands: Export > Set Frames, the frames editor over the session's frame set.
#pragma once

#include "app/commands/TCommandContext.h"
#include "app/commands/TCommandTable.h"

class TFramesCommands {
public:
    explicit TFramesCommands(const TCommandContext& context) : m_Context(context) {}
    void AddTo(TCommandTable& table);

    // The editor shows copies of the current box's first selected blocks (or its first blocks);
    // after it closes, confirmed or not, the views hear that the frames may have changed.
    void SetFrames();

private:
    TCommandContext m_Context;
};
