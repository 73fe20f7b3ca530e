// The sweep windows a test has opened.
#pragma once

#include "gui/sweep/TSweepWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <vector>

// The sweep windows open now, the first opened first.
inline std::vector<TSweepWindow*> SweepWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<TSweepWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sweep = qobject_cast<TSweepWindow*>(w); sweep && sweep->isVisible())
            windows.push_back(sweep);
    std::sort(windows.begin(), windows.end(),
              [](TSweepWindow* a, TSweepWindow* b) { return a->winId() < b->winId(); });
    return windows;
}
