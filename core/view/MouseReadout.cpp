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

// Works for a readout without a block too: it then takes the titles, still without a value unit
// for a ratio.
TAxisUnits ReadoutUnitsOf(const TMouseReadout& readout, const std::string& timeTitle,
                          const std::string& valueTitle) {
    if (!readout.Block) return {timeTitle, readout.Ratio ? std::string() : valueTitle};
    TAxisUnits units = AxisUnitsOf(*readout.Block, timeTitle, valueTitle);
    if (readout.Ratio) units.Value.clear();
    return units;
}

TMouseReadout MouseReadout(const TBlock* block, std::int64_t blockNum, std::int64_t count,
                           TGridPoint p, TGridPoint cellSize, const TPaneMapping& pane) {
    TMouseReadout r;
    // blockNum is tested against count because the cells after the last block are empty. The
    // negative test on p catches the (-1, -1) that TBoxerGeometry::CellPoint gives off the drawing
    // area.
    if (block == nullptr || blockNum < 0 || blockNum >= count || p.X < 0 || p.Y < 0) return r;
    if (cellSize.X <= 0 || cellSize.Y <= 0 || pane.Gain == 0.0) return r;
    // The block's own width: the whole area, or its share of it.
    const int width = TBoxerGeometry::CurveWidth(block->Duration, pane.PaneDuration, cellSize.X);
    if (p.X > width) return r;
    r.Valid = true;
    r.Block = block;
    // A width of 0 still lets p.X = 0 through, hence the guard against dividing by it. For 500 ms
    // drawn over 200 pixels, p.X = 50 gives 125 ms.
    r.Time = width > 0 ? block->Duration * p.X / width : 0.0;
    // Pixels count downwards and values upwards: the top edge gives 0.5, the bottom edge -0.5.
    const double fromMiddle = 0.5 - static_cast<double>(p.Y) / cellSize.Y;
    const bool physical = pane.View == dvReal || pane.View == dvLine;
    r.Ratio = !physical;
    if (!physical) {
        // At gain 1, 0.45 above the middle gives 2.2222 * 0.45, or 1: the peak itself.
        r.Value = kNormalisedRange * fromMiddle / pane.Gain;
        return r;
    }
    const bool shared = !block->DrawsRawCounts() && pane.Scale.Physical();
    const double range = shared ? pane.Scale.Span : block->DisplayRange();
    r.Value = range * fromMiddle / pane.Gain;
    // Only the real view adds a center, since the linearised one measures from the baseline. With
    // Span 200, Center 10, gain 2 and a quarter of the height above the middle, the value is 25 +
    // 10 = 35.
    if (pane.View == dvReal) r.Value += shared ? pane.Scale.Center : block->Offset;
    return r;
}

TMouseReadout MouseReadout(const TBlock* block, std::int64_t blockNum, std::int64_t count,
                           TGridPoint p, TGridPoint cellSize, TViewType view, double gain) {
    return MouseReadout(block, blockNum, count, p, cellSize, TPaneMapping{view, gain, {}, 0.0});
}
