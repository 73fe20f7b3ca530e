// TPlotWindows: the program's plot windows and its main window in activation order, with the
// Tools > Plots commands Tile, Cascade and Close All.
#pragma once

#include "core/export/TActivationOrder.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QWidget;

// One list for the whole program. Plot windows enter it when created and leave it when
// destroyed (the list knows them only as windows, so that it needs nothing of the plot window's
// class); the main window enters it through SetMainWindow. Activation moves a window to the
// front, as the window system reports it.
class TPlotWindows : public QObject {
    Q_OBJECT

public:
    static TPlotWindows& Instance();

    void SetMainWindow(QWidget* mainWindow);
    QWidget* MainWindow() const { return m_Main; }

    void Add(QWidget* plot);
    void Remove(QWidget* plot);
    void Activated(QWidget* window);

    // The windows in activation order, the last activated first (the main window among them).
    std::vector<QWidget*> Windows() const;
    // The plot windows in the order of their creation.
    const std::vector<QWidget*>& Plots() const { return m_Plots; }

    // workArea is the desktop's available geometry, in pixels. Tile activates the main window,
    // leaves it in place and shares the area among the plot windows, the most recently active in
    // the top-left cell; with tileVertical more columns than rows. Nothing without plot windows.
    void Tile(bool tileVertical, const QRect& workArea);
    // Activates the main window and puts it and every plot window at half the area's size, the
    // main window at the top left and each plot window 17 pixels further right and down.
    void Cascade(const QRect& workArea);
    // Destroys every plot window, the last created first; each hands back its placement.
    void CloseAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPlotWindows() = default;
    static TActivationOrder::TId IdOf(const QWidget* w);
    // The main window (or nullptr when none is set) followed by the plot windows in activation
    // order, after the main window has been activated.
    std::vector<QWidget*> ArrangedList();

    QPointer<QWidget> m_Main;
    std::vector<QWidget*> m_Plots;
    TActivationOrder m_Order;
};
