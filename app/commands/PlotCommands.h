// TPlotCommands: Export > Overlay Blocks and Frames -> Plot, and Tools > Plots: Tile, Cascade and
// Close All of the plot windows.
#pragma once

#include "app/commands/TCommandContext.h"
#include "app/commands/TCommandTable.h"
#include "core/export/TPlotAgainst.h"

#include <QRect>

class TPlotCommands {
public:
    explicit TPlotCommands(const TCommandContext& context) : m_Context(context) {}
    void AddTo(TCommandTable& table);

    // A plot window of the selected blocks (or all) of the current box: their curves in the grid's
    // view (overlay), or the values of the enabled measurement frames against what the Options'
    // "Plot against" names, or against the choice given: the blocks' start times, their numbers
    // or the values of a frame. The frames plot names its curves in a legend.
    void OverlayBlocks();
    void FramesPlot();
    void FramesPlot(const TPlotAgainst& against);
    void Tile();
    void Cascade();
    void CloseAll();

private:
    void Plot(const TPlotAgainst* framesAgainst);
    QRect WorkArea() const;

    TCommandContext m_Context;
};
