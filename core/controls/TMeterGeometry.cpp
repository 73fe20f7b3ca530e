// TMeterGeometry: the meter's part rectangles.
#include "core/controls/TMeterGeometry.h"

namespace {
TMeterRect Shrunk(TMeterRect r) {
    return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
}
} // namespace

// Works from the outside in, r being the area still free. For 100 x 20 with a border and a bevel
// of 2, Inner is {3, 3, 97, 17}; at 50 of 100 from left to right, w is 47, Done ends at 50 and
// Rest starts there.
TMeterGeometry MeterGeometry(int width, int height, bool singleBorder, TBevelType bevelType,
                             int bevelDepth, TMeterDirection direction, std::int32_t completed,
                             std::int32_t total) {
    TMeterGeometry g;
    TMeterRect r{0, 0, width, height};
    if (singleBorder) {
        g.HasBorder = true;
        g.Border = r;
        r = Shrunk(r);
    }
    if (bevelDepth > 0 && bevelType != TBevelType::btNone) {
        for (int i = 0; i < bevelDepth; ++i) {
            // Stored before shrinking, so the first ring is the outermost and r ends up inside the
            // last one.
            g.BevelRings.push_back(r);
            r = Shrunk(r);
        }
    }
    g.Inner = r;
    // 64-bit products: a wide meter times a large Completed overflows 32 bits.
    const auto part = [&](int extent) {
        // The division truncates: over 94 pixels, 1 of 100 gives no done pixel and 2 of 100 gives
        // one.
        return static_cast<int>(std::int64_t{extent} * completed / (total == 0 ? 1 : total));
    };
    const int w = part(r.Width());
    const int h = part(r.Height());
    // Done and Rest take their common edge from the same w or h, so they meet without a gap and
    // the rounding falls to Rest.
    switch (direction) {
    case TMeterDirection::mdLeftToRight:
        g.Done = {r.Left, r.Top, r.Left + w, r.Bottom};
        g.Rest = {r.Left + w, r.Top, r.Right, r.Bottom};
        break;
    case TMeterDirection::mdRightToLeft:
        g.Done = {r.Right - w, r.Top, r.Right, r.Bottom};
        g.Rest = {r.Left, r.Top, r.Right - w, r.Bottom};
        break;
    case TMeterDirection::mdTopToBottom:
        g.Done = {r.Left, r.Top, r.Right, r.Top + h};
        g.Rest = {r.Left, r.Top + h, r.Right, r.Bottom};
        break;
    case TMeterDirection::mdBottomToTop:
        g.Done = {r.Left, r.Bottom - h, r.Right, r.Bottom};
        g.Rest = {r.Left, r.Top, r.Right, r.Bottom - h};
        break;
    }
    return g;
}
