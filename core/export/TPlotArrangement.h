// TileRects, CascadeRects: where Tools > Plots > Tile and Cascade put the program's windows.
#pragma once

#include <vector>

// A window's outer rectangle in pixels of the desktop: left, top, width, height.
struct TWindowRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const TWindowRect&) const = default;
};

// The windows are counted as in the activation list with the main window first (window 0), so n is
// the number of plot windows + 1. Tile leaves the main window where it is and returns the places of
// windows 1 .. n - 1 (item k for window k + 1): the most recently active plot takes the top-left
// cell, the cells fill row by row. tileVertical gives more columns than rows, otherwise more rows
// than columns. Nothing when n <= 1.
std::vector<TWindowRect> TileRects(int n, bool tileVertical, const TWindowRect& workArea);

// The places of windows 0 .. n - 1 (item i for window i): each half the work area wide and high,
// window i 17 pixels further right and down than window i - 1, the main window in the top-left
// corner.
std::vector<TWindowRect> CascadeRects(int n, const TWindowRect& workArea);
