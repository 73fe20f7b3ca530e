// Export to plot: the data, caption and result text of the overlay of blocks and of the frames
// plot. The window that shows them is the gui's.
#pragma once

#include "core/export/TExpoBlock.h"
#include "core/export/TExportMeter.h"
#include "core/export/TExportOptions.h"
#include "core/export/TPlotData.h"
#include "core/export/TViewSettings.h"
#include "core/frames/TFrameSet.h"

#include <string>
#include <string_view>

// What a plot command hands to a new plot window, and the text it then shows.
struct TPlotExport {
    std::string Caption;    // at most 255 characters
    TPlotSeries Data;       // item 0 the x values, then one curve per item
    std::string ResultText; // "Overlay " and the caption, at most 255 characters
};

// "real", "linearised", "normalised+", "normalised-".
std::string ViewName(TViewType view);

// One curve per block against the row times (j + 1) / n * Duration of the first block, in the
// view of settings, with the values of the blocks export (4096 / Scale divides every sample, so a
// Scale of 0 fails in every view). Caption "<selection> <view name> blocks". Throws EExportError
// naming the block whose measurement or division fails, and for an empty list. The meter runs
// with "EXPORTING" and blocks + 1 steps.
TPlotExport PlotBlocks(const std::string& selectionText, const TViewSettings& settings,
                       const TExpoList& list, const TExportMeter& meter = {});

// One curve per enabled measurement frame, one point per block, against the block times
// (TimeToMs / divisor of options.ExportBlockTime, "NONE" counting as minutes, or NumberInBox for
// "number"); values as the frames export computes them, negated and measured as options say,
// without the 3000 / X factor; NaN for a value that cannot be found. Caption "<c> frames from
// <selection> blocks". With no enabled frame the data holds only the x values, which a plot window
// refuses. The meter runs with "EXPORTING" and Count - 1 steps.
TPlotExport PlotFrames(const std::string& selectionText, const TFrameSet& frames,
                       const TExpoList& list, const TExportOptions& options,
                       const TExportMeter& meter = {});

// The unit of the frames plot's values: the units of the enabled frames' kinds, each once, in the
// order value unit, "ms", "<value unit>/ms", "<value unit>*ms", joined by ", " ("mV, ms"); empty
// with no enabled frame.
std::string FramesPlotUnit(const TFrameSet& frames, std::string_view valueUnit);
