// MouseReadout: the time and value under the mouse in a cell of the box grid view, and their units.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"
#include "core/view/TBoxerGeometry.h"

#include <string>

// Time in ms and value (physical units in the real and linearised views, multiples of the
// normalisation peak's reference otherwise) at a point of a drawing area.
struct TMouseReadout {
    bool Valid = false; // false: no block under the mouse, or outside its drawing area
    double Time = 0.0;  // ms
    double Value = 0.0;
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

// The readout at point p (relative to the drawing area, (-1, -1) off it) of block blockNum of
// a box of count blocks, drawn in a drawing area of cellSize with view and gain. The inverse of
// the pixel mapping of the curves: the zero line at mid-area, a normalisation peak at 0.45 of the
// height. A point off the blocks, an empty drawing area or a gain of 0 gives no readout.
TMouseReadout MouseReadout(const TBlock* block, std::int64_t blockNum, std::int64_t count,
                           TGridPoint p, TGridPoint cellSize, TViewType view, double gain);
