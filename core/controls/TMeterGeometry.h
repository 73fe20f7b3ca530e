// TMeterGeometry: the progress meter's frame, bevel rings and its done and rest parts.
#pragma once

#include <cstdint>
#include <vector>

enum class TMeterDirection { mdLeftToRight, mdRightToLeft, mdTopToBottom, mdBottomToTop };
enum class TBevelType { btNone, btInset, btRaised };
enum class TBitmapDrawStyle { dsStretch, dsTile, dsTileInvert };

// A rectangle in pixels; Left and Top included, Right and Bottom excluded.
struct TMeterRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TMeterRect&, const TMeterRect&) = default;
};

struct TMeterGeometry {
    bool HasBorder = false;
    TMeterRect Border; // the one-pixel frame, drawn on the outermost pixels of this rectangle
    // One ring per bevel pixel, outermost first. On ring r the bottom row (Left .. Right - 2) and
    // the right column (Bottom - 1 up to Top + 1) take the first colour, the top row (Right - 1
    // down to Left + 1) and the left column (Top .. Bottom - 2) the second: for an inset bevel
    // the highlight and the shadow, for a raised bevel the other way about.
    std::vector<TMeterRect> BevelRings;
    TMeterRect Inner; // what the border and bevel leave: the bar's area
    TMeterRect Done;  // the part done
    TMeterRect Rest;  // the part not yet done
};

// The parts of a meter whose client area is width x height pixels. The done part is
// Inner.Width() * completed div total wide (or Inner.Height() * completed div total high for the
// vertical directions), on the side the bar grows from; the rest is the remainder of Inner.
// total must not be 0 (the meter's amounts never allow it).
TMeterGeometry MeterGeometry(int width, int height, bool singleBorder, TBevelType bevelType,
                             int bevelDepth, TMeterDirection direction, std::int32_t completed,
                             std::int32_t total);
