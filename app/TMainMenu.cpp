// TMainMenu: the table of the main menu's items and its building.
#include "app/TMainMenu.h"

#include "app/HelpContexts.h"
#include "app/commands/TCommandTable.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

#include <optional>

namespace {

// One row of the main menu: where it goes, its caption, Tag, shortcut and command.
struct TMenuRow {
    // Becomes the object name that Item() searches for. The constructor looks up Contents, About,
    // Sweep and Exit by it, so those names must stay the same in both places.
    const char* Name;
    const char* Menu;    // top-level menu caption
    const char* Submenu; // "" or the caption of the submenu
    const char* Caption;
    // Stored as the action's data only. What an item does is decided by Command, so equal Tags,
    // such as 1 for both Cut and Average, do not clash.
    int Tag;
    const char* Shortcut;
    // Within a submenu it has an effect only on the row that creates "&Plots", and draws the line
    // above the submenu.
    bool SeparatorBefore;
    std::optional<TCommand> Command; // none: never used, hidden
};

using C = TCommand;
// Items appear in the order of the rows, and a submenu takes the place of its first row. Menu must
// repeat a caption of kMenus exactly, "&" included, or the constructor would get a null menu for
// the row.
const TMenuRow kRows[] = {
    {"MMFileNewBox", "&File", "&New", "&Box", 11, "", false, C::FileNewBox},
    {"MMFileNewFile", "&File", "&New", "&File", 12, "", false, C::FileNewFile},
    {"MMFileOpen", "&File", "", "&Open...", 2, "Ctrl+O", false, C::FileOpen},
    {"MMFileOpenMultiplay", "&File", "", "Open &Multiplay", 5, "", false, C::FileOpenMultiplay},
    {"MMFileCloseBox", "&File", "&Close", "&Box", 31, "", false, C::FileCloseBox},
    {"MMFileCloseFile", "&File", "&Close", "&File", 32, "", false, C::FileCloseFile},
    {"MMFileAppend", "&File", "", "&Append...", 4, "Ctrl+D", false, C::FileAppend},
    {"MMFileSave", "&File", "", "&Save", 1, "Ctrl+S", false, std::nullopt},
    {"MMFileSaveAs", "&File", "", "Save &As...", 2, "Ctrl+A", false, std::nullopt},
    {"MMFileExit", "&File", "", "E&xit", 99, "", true, C::FileExit},
    {"MMEditCut", "&Edit", "", "Cu&t", 1, "Ctrl+X", false, C::EditCut},
    {"MMEditCopy", "&Edit", "", "&Copy", 2, "Ctrl+C", false, C::EditCopy},
    {"MMEditPaste", "&Edit", "", "&Paste", 3, "Ctrl+V", false, C::EditPaste},
    {"MMEditPasteSpecial", "&Edit", "", "Paste &Special...", 4, "", false, C::EditPasteSpecial},
    {"MMEditDelete", "&Edit", "", "&Delete", 5, "Del", false, C::EditDelete},
    {"MMEditSelectAll", "&Edit", "", "Select &All", 1, "A", true, C::EditSelectAll},
    {"MMEditInvertSelection", "&Edit", "", "&Invert Selection", 2, "I", false,
     C::EditInvertSelection},
    {"MMBlocksAverage", "&Blocks", "", "&Average", 1, "F5", false, C::BlocksAverage},
    {"MMBlocksAverageSD", "&Blocks", "", "Average with &SD", 2, "Shift+F5", false,
     C::BlocksAverageSD},
    {"MMBlocksSubtractBaseline", "&Blocks", "", "Subtract &Baseline", 3, "F6", true,
     C::BlocksSubtractBaseline},
    {"MMBlocksSetReference", "&Blocks", "", "Set &Reference", 4, "Shift+F7", true,
     C::BlocksSetReference},
    {"MMBlocksSubtractReference", "&Blocks", "", "Subtract R&eference", 5, "F7", false,
     C::BlocksSubtractReference},
    {"MMViewSweep", "&View", "", "&Sweep", 1, "", false, C::ViewSweep},
    {"MMExportBPlot", "E&xport", "", "&Overlay Blocks", 1, "F9", false, C::ExportOverlayBlocks},
    {"MMExportFPlot", "E&xport", "", "Fra&mes -> Plot", 2, "F8", false, C::ExportFramesPlot},
    {"MMExportBFile", "E&xport", "", "&Blocks -> File", 3, "F4", true, C::ExportBlocksFile},
    {"MMExportFFile", "E&xport", "", "Fr&ames - > File", 4, "F3", false, C::ExportFramesFile},
    {"MMExportBCsv", "E&xport", "", "Blocks -> &CSV...", 1, "", true, C::ExportBlocksCsv},
    {"MMExportFCsv", "E&xport", "", "Frames -> CS&V...", 2, "", false, C::ExportFramesCsv},
    {"MMExportTCsv", "E&xport", "", "Fi&ts -> CSV...", 3, "", false, C::ExportFitsCsv},
    {"MMExportSetFrames", "E&xport", "", "&Set Frames", 5, "F", true, C::ExportSetFrames},
    {"MMEventsDetect", "Eve&nts", "", "&Detect", 1, "", false, C::EventsDetect},
    {"MMEventsExtract", "Eve&nts", "", "E&xtract", 2, "", false, C::EventsExtract},
    {"MMEventsCsv", "Eve&nts", "", "Events -> &CSV...", 3, "", true, C::EventsCsv},
    {"MMEventsClear", "Eve&nts", "", "C&lear", 4, "", true, C::EventsClear},
    {"MMToolsBlocksCount", "&Tools", "", "&Blocks Count", 1, "B", false, C::ToolsBlocksCount},
    {"MMToolsRenameBox", "&Tools", "", "Rename Bo&x", 2, "", false, C::ToolsRenameBox},
    {"MMWindowTile", "&Tools", "&Plots", "&Tile", 1, "Shift+F4", true, C::PlotsTile},
    {"MMWindowCascade", "&Tools", "&Plots", "&Cascade", 2, "", false, C::PlotsCascade},
    {"MMWindowCloseAll", "&Tools", "&Plots", "Close &All", 3, "Ctrl+F4", false, C::PlotsCloseAll},
    {"MMToolsOptions", "&Tools", "", "&Options", 9, "F2", false, C::ToolsOptions},
    {"MMHelpContents", "&Help", "", "&Contents", 1, "", false, C::HelpContents},
    {"MMHelpSearchforHelpOn", "&Help", "", "&Search for Help On...", 2, "", false, C::HelpSearch},
    {"MMHelpAbout", "&Help", "", "&About...", 99, "", true, C::HelpAbout},
};

const struct {
    const char* Caption;
    const char* Name;
    int Help;
} kMenus[] = {{"&File", "MMFile", hcFile},       {"&Edit", "MMEdit", hcEdit},
              {"&Blocks", "MMBlocks", hcEdit},   {"&View", "MMView", hcView},
              {"E&xport", "MMExport", hcExport}, {"Eve&nts", "MMEvents", hcEvents},
              {"&Tools", "MMTools", hcTools},    {"&Help", "MMHelp", hcBoxes}};

} // namespace

// Builds the bar in three passes: the top-level menus, the items with their submenus, then Recent
// Files and the popup of the box buttons. Each item that has a command ends in run(command), so
// the menu knows nothing of how commands are carried out; m_Commands keeps the pairs for
// UpdateEnabled.
TMainMenu::TMainMenu(QMenuBar* bar, TRunner run, QObject* parent) : QObject(parent), m_Bar(bar) {
    QHash<QString, QMenu*> top;
    for (const auto& m : kMenus) {
        QMenu* menu = bar->addMenu(m.Caption);
        menu->setObjectName(m.Name);
        menu->setProperty("helpContext", m.Help);
        top[m.Caption] = menu;
    }
    QHash<QString, QMenu*> submenus;
    for (const TMenuRow& r : kRows) {
        QMenu* menu = top[r.Menu];
        if (*r.Submenu) {
            // Joins both captions, as in "&Tools/&Plots", so that a submenu of the same name under
            // another menu would be a separate one.
            const QString key = QString(r.Menu) + "/" + r.Submenu;
            if (!submenus.contains(key)) {
                // Tested only when the submenu is created, and before addMenu, so that a single
                // line ends up above it.
                if (r.SeparatorBefore && QString(r.Submenu) == "&Plots") menu->addSeparator();
                QMenu* sub = menu->addMenu(r.Submenu);
                if (QString(r.Submenu) == "&Plots") {
                    sub->setObjectName("MMToolsPlots");
                    sub->setProperty("helpContext", hcPlots);
                }
                submenus[key] = sub;
            }
            menu = submenus[key];
        } else if (r.SeparatorBefore) {
            menu->addSeparator();
        }
        QAction* item = menu->addAction(r.Caption);
        item->setObjectName(r.Name);
        item->setData(r.Tag);
        if (*r.Shortcut) item->setShortcut(QKeySequence(r.Shortcut));
        if (!r.Command) {
            // Save and Save As are never used.
            item->setVisible(false);
            // Hiding and disabling go together, so that the shortcuts Ctrl+S and Ctrl+A do not
            // trigger these items.
            item->setEnabled(false);
            // Skips the dereference of an empty Command. It also keeps the item out of m_Commands,
            // so UpdateEnabled cannot switch it on again.
            continue;
        }
        const TCommand command = *r.Command;
        m_Commands[item] = command;
        // The lambda keeps its own copies of run and the command, as both go out of scope here.
        // Whatever run refers to must live as long as this object, whose end also cuts the
        // connection.
        connect(item, &QAction::triggered, this, [run, command] { run(command); });
    }
    // F1 over an open menu shows the topic of the item under the mouse or of the menu.
    Item("MMHelpContents")->setProperty("helpContext", hcBoxes);
    Item("MMHelpAbout")->setProperty("helpContext", hcAbout);
    Item("MMViewSweep")->setProperty("helpContext", hcSweep);
    // File > Recent Files, before the separator above Exit.
    QMenu* file = top["&File"];
    m_Recent = new QMenu("Recent &Files", file);
    m_Recent->setObjectName("MMFileRecent");
    m_Recent->setProperty("helpContext", hcFile);
    const QList<QAction*> fileItems = file->actions();
    const qsizetype exit = fileItems.indexOf(Item("MMFileExit"));
    // With the present table Exit has index 8 and its separator index 7, so the submenu is placed
    // before the separator. If Exit stood first, it would be placed directly before Exit.
    file->insertMenu(exit > 0 ? fileItems[exit - 1] : Item("MMFileExit"), m_Recent);

    // Its parent is the bar's parent, not the bar, so Item() and Menu(), which search below the
    // bar, do not find the popup or its items.
    m_BoxPopup = new QMenu(bar->parentWidget());
    m_BoxPopup->setObjectName("SBPopup");
    const struct {
        const char* Caption;
        int Tag;
        TCommand Command;
    } popup[] = {{"&Close Box", 31, C::FileCloseBox}, {"&Rename Box", 2, C::ToolsRenameBox}};
    // These actions run the same commands as their twins in the bar but are not entered in
    // m_Commands, so UpdateEnabled leaves them as they are.
    for (const auto& p : popup) {
        QAction* item = m_BoxPopup->addAction(p.Caption);
        item->setData(p.Tag);
        const TCommand command = p.Command;
        connect(item, &QAction::triggered, this, [run, command] { run(command); });
    }
}

// Searches submenus too, and gives null for an unknown name.
QAction* TMainMenu::Item(const QString& name) const {
    return m_Bar->findChild<QAction*>(name);
}

QMenu* TMainMenu::Menu(const QString& name) const {
    return m_Bar->findChild<QMenu*>(name);
}

// Brings the items in line with the present state, so it has to be called again whenever that
// state may have changed. It is const because it alters the actions, not this object's members.
void TMainMenu::UpdateEnabled(const TCommandTable& table) const {
    // A command without a test in the table is passed over, and its item keeps the state it has.
    for (const auto& [item, command] : m_Commands)
        if (table.HasTest(command)) item->setEnabled(table.Enabled(command));
}
