// ScreenFit: bringing a window onto its screen at a usable size.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// A window whose client area is narrower or lower than this (in pixels) cannot be worked with: a
// damaged settings file may hold a width or height of 0. Such a side takes the fallback size.
inline constexpr int kUsableWidth = 200;
inline constexpr int kUsableHeight = 150;

// Room for the frame that the window manager puts around a window, while that frame is not known
// (before the window is first shown, or with no window manager): sides and bottom border, and a
// title bar. Pixels.
inline constexpr QMargins kFrameReserve{8, 32, 8, 8};

// The frame rectangle (outer corner and size) that a window with this frame takes so that all of
// it lies inside area: a side of the client area (frame less margins) below the usable minimum
// takes fallback's; a client area larger than the room in area shrinks to it; a frame that then
// reaches out of area moves in, as little as it can. A frame inside area stays as it is.
QRect FittedFrame(const QRect& frame, const QMargins& margins, const QRect& area,
                  const QSize& fallback);

// The client size that FittedFrame gives a window of that client size framed by kFrameReserve in
// area, for windows whose place the window system chooses (it keeps them on the screen).
QSize FittedClientSize(const QSize& client, const QRect& area, const QSize& fallback);

// The available area (without panels and docks) of the screen a frame lies on most; the primary
// screen's for a frame on none.
QRect ScreenAreaOf(const QRect& frame);

// Moves and resizes a top-level window as FittedFrame says, on the screen it lies on most; its
// frame is kFrameReserve while the window manager has not told it.
void FitOnScreen(QWidget* window, const QSize& fallback);

// The client size of the main window when no placement of it was saved (the first run): room for
// the labels of its panes, at most what the screen has.
inline constexpr QSize kFirstRunSize{800, 600};

// New windows that the program places itself (plot windows) step this many pixels right and down
// from the area's corner, one place per window open, and start again after kCascadePlaces.
inline constexpr int kCascadeStep = 24;
inline constexpr int kCascadePlaces = 10;
// The frame (framed by kFrameReserve) of a new window of that client size at place index of the
// cascade in area, fitted as FittedFrame says: all of it inside area, a window too large for the
// room at its place moved in towards the area's corner.
QRect CascadeFrame(const QSize& client, const QRect& area, int index, const QSize& fallback);
// Places a top-level window that is about to be shown at place index of the cascade on the screen
// of the active window (the primary screen without one), its size fitted to the room there. The
// window system then keeps that place instead of choosing one that may reach off the screen.
void PlaceInCascade(QWidget* window, int index, const QSize& fallback);
// A window just shown is fitted onto its screen again (FitOnScreen) once the window manager has
// put its frame around it, in case that frame is larger than kFrameReserve. A maximized window
// is left as it is.
void RefitWhenFramed(QWidget* window, const QSize& fallback);
