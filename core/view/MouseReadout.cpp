// MouseReadout: the time and value under the mouse in a cell of the box grid view.
#include "core/view/MouseReadout.h"

namespace {
// 20 / 9 as the settings of the normalised views store it.
constexpr double kNormalisedRange = 2.2222222222;
} // namespace

TAxisUnits AxisUnitsOf(const TBlock& block, const std::string& timeTitle,
                       const std::string& valueTitle) {
    if (!block.Channel) return {timeTitle, valueTitle};
    return {"ms", block.Channel->Unit};
}

TMouseReadout MouseReadout(const TBlock* block, std::int64_t blockNum, std::int64_t count,
                           TGridPoint p, TGridPoint cellSize, TViewType view, double gain) {
    TMouseReadout r;
    if (block == nullptr || blockNum < 0 || blockNum >= count || p.X < 0 || p.Y < 0) return r;
    if (cellSize.X <= 0 || cellSize.Y <= 0 || gain == 0.0) return r;
    r.Valid = true;
    r.Block = block;
    r.Time = block->Duration * p.X / cellSize.X;
    const double fromMiddle = 0.5 - static_cast<double>(p.Y) / cellSize.Y;
    const double range = (view == dvReal || view == dvLine) ? block->DisplayRange() : kNormalisedRange;
    r.Value = range * fromMiddle / gain;
    if (view == dvReal) r.Value += block->Offset;
    return r;
}
