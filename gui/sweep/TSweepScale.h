// TSweepScale: how a block's raw samples become the values on the sweep window's value axis in
// each view, and the pixel rows of those values.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TCurveTransform.h"
#include "core/model/TFrameSpan.h"
#include "gui/sweep/TSweepRange.h"

// value = (raw - Base) x PerCount + AtBase, raw in counts. In the real view the physical value
// (raw / 4096 x Scale + Offset, in the channel's unit); in the linearised view the physical value
// less the baseline (the mean of frame 0's window); in the normalised views the distance from the
// baseline in multiples of the distance of the normalisation window's extreme from it (its maximum
// for Normalised+, its minimum for Normalised-), so that the extreme lies at 1 or -1 as the grid
// draws it at 0.45 of a cell's height. An extreme equal to the baseline, or a normalisation window
// that cannot be measured, makes every value 0: a flat line, as in the grid.
struct TSweepScale {
    double Base = 0.0;
    double PerCount = 0.0;
    double AtBase = 0.0;
    // Values in the channel's unit (the real and linearised views), not ratios.
    bool Physical = true;

    double ValueOf(double raw) const { return (raw - Base) * PerCount + AtBase; }

    // The scale of block in view. Throws what the block throws for a baseline window it cannot
    // measure (EBlockError for one that ends before it starts, EDataListError for an empty block)
    // in the views that use it.
    static TSweepScale Of(const TBlock& block, TViewType view, TFrameSpan baseFrame,
                          TFrameSpan normFrame);

    // The rows of a plot area height pixels high (rows 0 .. height - 1) showing values: what
    // TCurveTransform::Row gives a raw sample is the row of its value, limited to the area.
    TCurveTransform Transform(TSweepSpan values, int height) const;

    // The values a block's samples take, from its smallest to its largest (TBlock::SampleRange),
    // widened by a twentieth of their spread each way; for a block whose samples do not vary (or a
    // flat scale), a span about their value: half the block's DisplayRange each way in physical
    // units, 1 each way in the normalised views. An empty block gives -1 .. 1.
    TSweepSpan Extent(const TBlock& block) const;
};
