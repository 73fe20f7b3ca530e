// Export to plot: the data, caption and result text of the overlay of blocks and of the frames
// plot. The window that shows them is the gui's.
#pragma once

#include "core/export/TExpoBlock.h"
#include "core/export/TExportMeter.h"
#include "core/export/TExportOptions.h"
#include "core/export/TPlotAgainst.h"
#include "core/export/TPlotData.h"
#include "core/export/TViewSettings.h"
#include "core/frames/TFrameSet.h"

#include <string>
#include <string_view>
#include <vector>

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

// One curve per enabled measurement frame (FramesPlotCurves), one point per block in box order,
// against what against names:
// - Time: the block's start in s from the start of the first block of the list (negative for a
//   block that started before it): from the blocks' date and time (Time) when every block has one,
//   else from their starts in their recordings (StartMs) when every block has one; EExportError
//   naming the first block that has neither;
// - Number: NumberInBox;
// - Frame: the value of that frame in the block, as the curves' values are found (a NaN leaves
//   the point out); EExportError for a frame the set does not have.
// The values are those the frames export computes, negated and measured as options say, without
// the 3000 / X factor; NaN for a value that cannot be found. Caption "<c> frames from <selection>
// blocks", followed by " against number" or " against frame <k>" for those axes. With no curve
// the data holds only the x values, which a plot window refuses. The meter runs with "EXPORTING"
// and Count - 1 steps.
TPlotExport PlotFrames(const std::string& selectionText, const TFrameSet& frames,
                       const TExpoList& list, const TExportOptions& options,
                       const TPlotAgainst& against = {}, const TExportMeter& meter = {});

// The frames Frames -> Plot draws as curves, in order: the enabled measurement frames (2 onward),
// but the one on the x axis.
std::vector<int> FramesPlotCurves(const TFrameSet& frames, const TPlotAgainst& against = {});

// The unit of the frames plot's values: the units of the enabled frames' kinds, each once, in the
// order value unit, "ms", "<value unit>/ms", "<value unit>*ms", joined by ", " ("mV, ms"); empty
// with no enabled frame. The frame on the x axis of against takes no part.
std::string FramesPlotUnit(const TFrameSet& frames, std::string_view valueUnit,
                           const TPlotAgainst& against = {});

// What a frames plot writes at its axes and in its legend.
struct TFramesPlotLabels {
    std::string XUnit; // "s", none for the numbers, the unit of the x frame's kind
    std::string YUnit; // FramesPlotUnit
    // One per curve: the frame's number, its type name and its unit in parentheses ("2 Peak
    // (pA)"; no parentheses for an empty unit).
    std::vector<std::string> Names;
};
TFramesPlotLabels FramesPlotLabels(const TFrameSet& frames, std::string_view valueUnit,
                                   const TPlotAgainst& against = {});
