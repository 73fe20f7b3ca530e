// Sweep arithmetic on the blocks of a box: the average (with its standard deviation), the
// subtraction of each block's baseline and the subtraction of a reference block.
//
// Every result is a new block. Its values are computed in double on the physical values of the
// sources and stored with a Scale and Offset chosen for that block (StoreValues), so that its
// 16-bit samples span its range; the results of one operation share the scale of their panes
// (ShareDisplayScale), so that equal heights show equal values. Its comment says what it is
// ("avg of 12", "- base", "- ref 3"), its time of day, duration and channel are those of its
// first source, and it is not selected.
//
// The blocks that take part are the selected blocks of the box, or all of them when none is
// selected, as for the exports. Where blocks are combined sample by sample (the average, the
// subtraction of a reference) they must share the Duration and the sample count of the first
// block taking part, and its unit; otherwise the operation throws EArithmeticError naming the box
// position of the first block that differs ("4th block have a different Size from others", the
// message of the exports) and makes nothing.
#pragma once

#include "core/boxes/BoxNames.h"
#include "core/boxes/ResultBlocks.h"
#include "core/export/TExportMeter.h"
#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The blocks minus their baseline: each value less the mean of the block's samples in baseWindow
// (frame 0; both ends included), as a physical value, so that the baseline sits at 0. position
// names the block in errors: EArithmeticError for a block without samples or a window that ends
// before it starts.
TBlock SubtractBaseline(const TBlock& block, TFrameSpan baseWindow, std::int64_t position);
// block minus reference, sample by sample, in physical values; the comment names the reference's
// 1-based position. The sizes are not checked here (CheckLikeFirst, CheckReference).
TBlock SubtractReference(const TBlock& block, const TBlock& reference,
                         std::int64_t referencePosition);

// The 1-based positions of the blocks of box that take part: the selected ones, or all when none
// is selected.
std::vector<std::int64_t> TakingPart(const TBlockList& box);

// The three operations on a box, as the program's Blocks menu runs them. Each returns its result
// blocks, in box order, for a new box, or throws (EArithmeticError) and returns nothing. A box
// without blocks throws kNoBlocksText. The meter runs one step per block taking part.
// One block, the average; with withDeviation a second, the standard deviation (n - 1 in the
// divisor; zero for a single block).
TBlockList AverageBlocks(const TBlockList& box, bool withDeviation, const TExportMeter& meter = {});
TBlockList SubtractBaselines(const TBlockList& box, TFrameSpan baseWindow,
                             const TExportMeter& meter = {});
// reference may belong to another box; referencePosition is its 1-based position in its own box.
TBlockList SubtractReferenceFrom(const TBlockList& box, const TBlock& reference,
                                 std::int64_t referencePosition, const TExportMeter& meter = {});

// The mark of the box of an average: kDeviationBoxMark with the standard deviation, else
// kAverageBoxMark (BoxNames.h).
std::string_view AverageBoxMark(bool withDeviation);
// The name of a result box: mark, a blank and the source box's whole name ("AVG A200.DAT",
// "BASE SWEEP0001.DAT"); the bar shows what ShownBoxName keeps of it.
std::string ResultBoxName(std::string_view mark, std::string_view sourceBox);
