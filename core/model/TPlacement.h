// TPlacement: a window's placement text ("L,T,W,H," and an optional flag) read and written.
#pragma once

#include <string>
#include <string_view>

// Where a window opens. Left and Top are the window's outer corner, Width and Height its size, all
// in pixels; Left and Top may be negative.
struct TPlacement {
    // The values a field takes when the text does not hold a number for it.
    static constexpr int kDefaultLeft = 50;
    static constexpr int kDefaultTop = 50;
    static constexpr int kDefaultWidth = 410;
    static constexpr int kDefaultHeight = 320;
    // The smallest window that can still be used, in pixels: room for its title bar, its menu and
    // a little of its content. A smaller (or negative) width or height is no place to open at.
    static constexpr int kMinUsableWidth = 100;
    static constexpr int kMinUsableHeight = 60;

    int Left = kDefaultLeft;
    int Top = kDefaultTop;
    int Width = kDefaultWidth;
    int Height = kDefaultHeight;
    // 'm': open maximized; 'p': open centred on the display (Left and Top unused); 0: neither.
    char Flag = 0;

    bool Maximized() const { return Flag == 'm'; }
    bool Centred() const { return Flag == 'p'; }
    bool Usable() const { return Width >= kMinUsableWidth && Height >= kMinUsableHeight; }

    friend bool operator==(const TPlacement&, const TPlacement&) = default;
};

// Reads a placement text. Each of the four fields is the text up to its first comma, read as a
// decimal integer (blanks before it and a sign allowed, nothing after it, within the range of a
// 16-bit window coordinate -32768 .. 32767), else that field's default. A missing comma gives an
// empty field and consumes nothing, so the remaining fields take their defaults too. What is left
// after the fourth comma is the flag: its first character counts when it is 'm' or 'p'. Any text,
// however malformed, gives a placement; nothing throws.
TPlacement ParsePlacement(std::string_view text);

// Whether a placement text gives a usable window (TPlacement::Usable). A text that does not is
// treated as absent: its reader takes the default place, and it is not saved.
bool UsablePlacementText(std::string_view text);

// The text of a placement: "L,T,W,H," followed by "m" for a maximized window. The flag 'p' is never
// written: it only comes from default texts, so a window opens centred until it has been closed
// once with its placement saved.
std::string FormatPlacement(int left, int top, int width, int height, bool maximized);
inline std::string FormatPlacement(const TPlacement& p) {
    return FormatPlacement(p.Left, p.Top, p.Width, p.Height, p.Maximized());
}
