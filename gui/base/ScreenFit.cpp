// ScreenFit: the frame of a window fitted into its screen's available area.
#include "gui/base/ScreenFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// One side of the client area: the fallback below the usable minimum, at most the room.
int FittedSide(int side, int usable, int fallback, int room) {
    if (side < usable) side = fallback;
    return std::max(1, std::min(side, room));
}

// The start of a span of length inside [areaStart, areaStart + areaLength): moved in as little as
// it can; a span longer than the area starts at the area's start.
int FittedStart(int start, int length, int areaStart, int areaLength) {
    start = std::min(start, areaStart + areaLength - length);
    return std::max(start, areaStart);
}

} // namespace

QRect FittedFrame(const QRect& frame, const QMargins& margins, const QRect& area,
                  const QSize& fallback) {
    const int horizontal = margins.left() + margins.right();
    const int vertical = margins.top() + margins.bottom();
    const int width = FittedSide(frame.width() - horizontal, kUsableWidth, fallback.width(),
                                 area.width() - horizontal);
    const int height = FittedSide(frame.height() - vertical, kUsableHeight, fallback.height(),
                                  area.height() - vertical);
    const QSize outer(width + horizontal, height + vertical);
    return QRect(QPoint(FittedStart(frame.left(), outer.width(), area.left(), area.width()),
                        FittedStart(frame.top(), outer.height(), area.top(), area.height())),
                 outer);
}

QSize FittedClientSize(const QSize& client, const QRect& area, const QSize& fallback) {
    const QRect frame(area.topLeft(), client.grownBy(kFrameReserve));
    return FittedFrame(frame, kFrameReserve, area, fallback).size().shrunkBy(kFrameReserve);
}

QRect ScreenAreaOf(const QRect& frame) {
    const QScreen* best = nullptr;
    long long bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const long long size = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
        if (size > bestArea) {
            best = screen;
            bestArea = size;
        }
    }
    if (!best) best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

void FitOnScreen(QWidget* window, const QSize& fallback) {
    if (!window) return;
    // The frame is known once the window manager has put it around a shown window; until then
    // (and without a window manager) room is kept for one.
    const QRect client = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins margins =
        outer != client ? QMargins(client.left() - outer.left(), client.top() - outer.top(),
                                   outer.right() - client.right(), outer.bottom() - client.bottom())
                        : kFrameReserve;
    // The window cannot become smaller than its own minimum (its layout's): the fit counts with
    // the size it will have.
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect frame(window->pos(), client.size().expandedTo(least).grownBy(margins));
    const QRect area = ScreenAreaOf(frame);
    if (area.isEmpty()) return;
    QRect fitted = FittedFrame(frame, margins, area, fallback.expandedTo(least));
    if (fitted.width() < least.width() + margins.left() + margins.right() ||
        fitted.height() < least.height() + margins.top() + margins.bottom()) {
        // A screen smaller than the window's minimum: the window starts at its top left corner.
        fitted.setSize(fitted.size().expandedTo(least.grownBy(margins)));
        fitted.moveTopLeft(area.topLeft());
    }
    if (fitted.topLeft() != frame.topLeft()) window->move(fitted.topLeft());
    const QSize size = fitted.size().shrunkBy(margins);
    if (size != client.size()) window->resize(size);
}

QRect CascadeFrame(const QSize& client, const QRect& area, int index, const QSize& fallback) {
    const int step = kCascadeStep * (std::max(0, index) % kCascadePlaces);
    const QRect frame(area.topLeft() + QPoint(step, step), client.grownBy(kFrameReserve));
    return FittedFrame(frame, kFrameReserve, area, fallback);
}

void PlaceInCascade(QWidget* window, int index, const QSize& fallback) {
    if (!window) return;
    const QWidget* active = QApplication::activeWindow();
    const QRect area = ScreenAreaOf(active && active != window ? active->frameGeometry() : QRect());
    if (area.isEmpty()) return;
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect frame =
        CascadeFrame(window->size().expandedTo(least), area, index, fallback.expandedTo(least));
    window->resize(frame.size().shrunkBy(kFrameReserve).expandedTo(least));
    window->move(frame.topLeft());
}

void RefitWhenFramed(QWidget* window, const QSize& fallback) {
    if (!window) return;
    // The frame comes some time after the window is mapped; the timers die with the window.
    for (const int ms : {0, 100, 400}) {
        QTimer::singleShot(ms, window, [window, fallback] {
            if (!window->isVisible() ||
                (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                return;
            FitOnScreen(window, fallback);
        });
    }
}
