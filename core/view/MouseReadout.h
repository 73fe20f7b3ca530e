// MouseReadout: the time and value under the mouse in a cell of the box grid view, and their units.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TCurveTransform.h"
#include "core/model/TFrameSpan.h"
#include "core/view/TBoxerGeometry.h"

#include <string>

// Time in ms and value (physical units in the real and linearised views, multiples of the
// normalisation peak's reference otherwise) at a point of a drawing area.
struct TMouseReadout {
    bool Valid = false; // false: no block under the mouse, or outside its drawing area
    double Time = 0.0;  // ms
    double Value = 0.0;
    // The value is a ratio (the normalised views), without a unit.
    bool Ratio = false;
    const TBlock* Block = nullptr; // the block under the mouse, while Valid
};

// The units of a block's axes: "ms" and its channel's unit for a block of a recording that names
// its channels, else the fallbacks (the settings' titles, "ms" and "mV" by default).
struct TAxisUnits {
    std::string Time;
    std::string Value;
};
TAxisUnits AxisUnitsOf(const TBlock& block, const std::string& timeTitle,
                       const std::string& valueTitle);
// The units of a readout: the block's, without a value unit for a ratio.
TAxisUnits ReadoutUnitsOf(const TMouseReadout& readout, const std::string& timeTitle,
                          const std::string& valueTitle);

// How the grid's panes draw their blocks: the view and its gain, the box's scale with the view's
// offset applied (TBoxView::Shown; no span: each block's raw counts), and the time that a pane's
// width stands for (0: each block stretched to the pane).
struct TPaneMapping {
    TViewType View = dvReal;
    double Gain = 1.0;
    TDisplayScale Scale;
    double PaneDuration = 0.0;
};

// The readout at point p (relative to the drawing area, (-1, -1) off it) of block blockNum of
// a box of count blocks, drawn in a drawing area of cellSize as pane says. The inverse of the
// pixel mapping of the curves: in the real view the scale's center (or raw 0 for a block that
// draws raw counts) at mid-area, in the linearised view the baseline there, a normalisation peak
// at 0.45 of the height. A point off the blocks, right of the end of a block drawn over its share
// of the width, an empty drawing area or a gain of 0 gives no readout.
TMouseReadout MouseReadout(const TBlock* block, std::int64_t blockNum, std::int64_t count,
                           TGridPoint p, TGridPoint cellSize, const TPaneMapping& pane);
// The same for a block drawn in its own raw counts, stretched to the pane.
TMouseReadout MouseReadout(const TBlock* block, std::int64_t blockNum, std::int64_t count,
                           TGridPoint p, TGridPoint cellSize, TViewType view, double gain);
