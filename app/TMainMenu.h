// TMainMenu: the main window's menu bar built from one table of items, and the box bar's pop-up.
#pragma once

#include "app/commands/TCommand.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class TCommandTable;

// Each item has its object name ("MMFileOpen"), caption, Tag, shortcut and the command it runs;
// the help topic of each menu and item is its "helpContext" property. Save and Save As are there,
// hidden and disabled.
class TMainMenu : public QObject {
    Q_OBJECT
public:
    using TRunner = std::function<void(TCommand)>;

    // Fills bar; every item runs its command through run.
    TMainMenu(QMenuBar* bar, TRunner run, QObject* parent = nullptr);

    // The item of that name; nullptr for an unknown name.
    QAction* Item(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    // File > Recent Files, before the separator above Exit.
    QMenu* Recent() const { return m_Recent; }
    // The box bar's pop-up: Close Box and Rename Box.
    QMenu* BoxPopup() const { return m_BoxPopup; }
    // The items whose command may not run now are disabled, the others enabled.
    void UpdateEnabled(const TCommandTable& table) const;

private:
    QMenuBar* m_Bar = nullptr;
    QMenu* m_Recent = nullptr;
    QMenu* m_BoxPopup = nullptr;
    std::map<QAction*, TCommand> m_Commands;
};
