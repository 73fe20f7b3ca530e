// TPlotWindows: the activation list of the program's windows and the Tools > Plots commands.
#include "gui/export/TPlotWindows.h"

#include "core/export/TPlotArrangement.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace {
TWindowRect ToWindowRect(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

// Gives a top-level window the outer rectangle r: width and height include the frame of the
// window system, left and top are those of the frame.
void PlaceWindow(QWidget* w, const TWindowRect& r) {
    if (w->windowState() & Qt::WindowMaximized)
        w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
    const QSize frame = w->frameGeometry().size() - w->geometry().size();
    w->resize(std::max(1, r.Width - frame.width()), std::max(1, r.Height - frame.height()));
    w->move(r.Left, r.Top);
}
} // namespace

TPlotWindows& TPlotWindows::Instance() {
    static TPlotWindows* instance = new TPlotWindows; // outlives every window, never destroyed
    return *instance;
}

TActivationOrder::TId TPlotWindows::IdOf(const QWidget* w) {
    return reinterpret_cast<std::uintptr_t>(w);
}

void TPlotWindows::SetMainWindow(QWidget* mainWindow) {
    if (m_Main) {
        m_Main->removeEventFilter(this);
        m_Order.Removed(IdOf(m_Main));
    }
    m_Main = mainWindow;
    if (!mainWindow) return;
    mainWindow->installEventFilter(this);
    m_Order.Added(IdOf(mainWindow));
    connect(mainWindow, &QObject::destroyed, this,
            [this, mainWindow](QObject*) { m_Order.Removed(IdOf(mainWindow)); });
}

bool TPlotWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched == m_Main) Activated(m_Main);
    return QObject::eventFilter(watched, event);
}

void TPlotWindows::Add(QWidget* plot) {
    if (std::find(m_Plots.begin(), m_Plots.end(), plot) == m_Plots.end()) m_Plots.push_back(plot);
    m_Order.Added(IdOf(plot));
}

void TPlotWindows::Remove(QWidget* plot) {
    std::erase(m_Plots, plot);
    m_Order.Removed(IdOf(plot));
}

void TPlotWindows::Activated(QWidget* window) {
    if (window &&
        (window == m_Main || std::find(m_Plots.begin(), m_Plots.end(), window) != m_Plots.end()))
        m_Order.Activated(IdOf(window));
}

std::vector<QWidget*> TPlotWindows::Windows() const {
    std::vector<QWidget*> windows;
    for (TActivationOrder::TId id : m_Order.Ids()) {
        if (m_Main && id == IdOf(m_Main)) {
            windows.push_back(m_Main);
            continue;
        }
        for (QWidget* p : m_Plots)
            if (IdOf(p) == id) windows.push_back(p);
    }
    return windows;
}

std::vector<QWidget*> TPlotWindows::ArrangedList() {
    std::vector<QWidget*> list;
    list.push_back(m_Main);
    if (m_Main) {
        m_Main->activateWindow();
        Activated(m_Main);
    }
    for (QWidget* w : Windows())
        if (w != m_Main) list.push_back(w);
    return list;
}

void TPlotWindows::Tile(bool tileVertical, const QRect& workArea) {
    if (m_Plots.empty()) return;
    const std::vector<QWidget*> list = ArrangedList();
    const int n = static_cast<int>(list.size());
    const std::vector<TWindowRect> rects = TileRects(n, tileVertical, ToWindowRect(workArea));
    for (int i = n - 1; i >= 1; --i)
        PlaceWindow(list[static_cast<std::size_t>(i)], rects[static_cast<std::size_t>(i - 1)]);
    // Later windows come to the front over earlier ones; the activation order is left as it is.
    for (int i = 1; i < n; ++i) list[static_cast<std::size_t>(i)]->raise();
}

void TPlotWindows::Cascade(const QRect& workArea) {
    const std::vector<QWidget*> list = ArrangedList();
    const int n = static_cast<int>(list.size());
    const std::vector<TWindowRect> rects = CascadeRects(n, ToWindowRect(workArea));
    for (int i = 0; i < n; ++i)
        if (QWidget* w = list[static_cast<std::size_t>(i)])
            PlaceWindow(w, rects[static_cast<std::size_t>(i)]);
    for (QWidget* w : list)
        if (w) w->raise();
}

void TPlotWindows::CloseAll() {
    // Deleting a plot removes it from m_Plots, so take the last one each time.
    while (!m_Plots.empty()) delete m_Plots.back();
}
