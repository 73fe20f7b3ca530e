// TBoxView: how the grid shows one box (its view, the gain of each view and the real view's
// offset), the physical scale that the panes of a box share, and the fit of both to its blocks.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TCurveTransform.h"
#include "core/model/TFrameSpan.h"

// Each box keeps its own, so that choosing a box again shows it as it was left. The real and the
// linearised view each have a gain of their own (a fit of one would clip the other: the real view
// is centred on the blocks' mid-range, the linearised one on each block's baseline); the two
// normalised views share one, whose 1 puts the normalisation peak at 0.45 of the height.
struct TBoxView {
    TViewType View = dvReal;
    double RealGain = 1.0;
    // Physical units (the blocks' own) by which the middle row of a pane in the real view stands
    // above the middle of the box's scale.
    double Offset = 0.0;
    double LineGain = 1.0;
    double NormGain = 1.0;
    // The gains were fitted to the box's blocks (or the box was found to keep gain 1): the box
    // is not fitted again when shown.
    bool Fitted = false;

    // The gain of a view, and of the view on show.
    double GainOf(TViewType view) const;
    double Gain() const { return GainOf(View); }
    void SetGainOf(TViewType view, double gain);

    // The scale the real view of the box draws with: the box's, its middle moved by Offset.
    TDisplayScale Shown(const TDisplayScale& box) const { return {box.Center + Offset, box.Span}; }

    bool operator==(const TBoxView&) const = default;
};

// The share of a pane's height that a fit gives the blocks: a margin of 5 % at each edge, as the
// normalised views leave.
inline constexpr double kFitShare = 0.9;

// The scale that the blocks of a box share in the real and linearised views: the smallest range
// that holds every block's own (TBlock::DisplayScale), so the range of the channel for a box of a
// recording and the range of all the results for a box of results. Blocks that draw raw counts
// take no part; when every block does (an Oskan box, or no blocks) the scale has no span.
TDisplayScale BoxDisplayScale(const TBlockList& blocks);

// The longest Duration of the blocks (ms): the time a pane's width stands for when shorter blocks
// are drawn over their share of it. 0 without blocks.
double LongestDuration(const TBlockList& blocks);

// Fits the gain of view's kind (the real, the linearised, or the normalised views) to blocks:
// - real view: the middle row at the mid-range of all the blocks' values (Offset) and their range
//   over kFitShare of the height;
// - linearised view: the largest departure of a block from its baseline (its mean in baseFrame)
//   reaching kFitShare / 2 of the height from the middle row;
// - normalised views: 1.
// The scale is the box's (BoxDisplayScale); blocks that draw raw counts take part only when every
// block does, and then the real view keeps raw 0 on the middle row (no offset). A gain is rounded
// down to two significant digits (7.3, 18, 0.95). Blocks without samples, and in the linearised
// view blocks whose baseline cannot be measured, are left out; with nothing to measure, or values
// that do not vary, the gain stays (the real view still centres a constant).
void FitView(TBoxView& view, TViewType kind, const TBlockList& blocks, TFrameSpan baseFrame);

// The fit of a box when it is first shown with blocks: the real and linearised views fitted, the
// normalised ones at 1; a box whose blocks all draw raw counts keeps gain 1 and offset 0. Marks
// the view Fitted either way.
void FitNewBoxView(TBoxView& view, const TBlockList& blocks, TFrameSpan baseFrame);

// The gain steps steps away on the scale 1, 1.5, 2, 3, 5, 7, 10, 15, ... (and 0.7, 0.5, ...
// below 1): up to the next value of the scale above |gain|, down to the next one below, the sign
// kept. A gain of 0 goes up to 1 and stays when stepped down; the scale ends at 0.001 and
// 1,000,000.
double GeometricGainStep(double gain, int steps);
