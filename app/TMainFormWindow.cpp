// TMainForm: the window's layout, the main menu, the help topics (F1 and Help), key and resize.
#include "app/TMainForm.h"

#include "app/TAboutBox.h"
#include "app/TMainFormParts.h"
#include "core/boxes/BoxNames.h"
#include "gui/base/DialogFilters.h"
#include "gui/base/THelpWindow.h"
#include "gui/controls/TMultiOpenDialog.h"
#include "gui/controls/TNeatoMeter.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <langinfo.h>

namespace {

// Every recording the readers take first, then each format alone.
const QString kRecordingsFilter =
    "Recordings (*.dat *.dt *.abf *.atf)|*.dat;*.dt;*.abf;*.atf|"
    "Oskan files (*.dat,*.dt)|*.dat;*.dt|Oskan dat files (*.dat)|*.dat|Oskan dt files (*.dt)|*.dt|"
    "ABF files (*.abf)|*.abf|ATF files (*.atf)|*.atf|Mirvel files (*.mvl)|*.mvl|All files (*.*)|*";

// The label-like status panels: a lowered bevel each.
QLabel* MakePanel(QWidget* parent, const QString& caption, int width) {
    auto* panel = new QLabel(caption, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    // A width of 0 sets no fixed width and leaves the size to the layout: SPStatus passes 0 and
    // stretches, while the other three panels stay at the width given.
    if (width > 0) panel->setFixedWidth(width);
    return panel;
}

// One row of the main menu: where it goes, its caption, Tag and shortcut.
struct TMenuRow {
    // Becomes the action's object name, the key by which MenuItem() finds it again. BuildMenu
    // looks up several rows this way, so a name changed here must change there too.
    const char* Name;
    const char* Menu;    // top-level menu caption
    const char* Submenu; // "" or the caption of the submenu
    const char* Caption;
    // The argument passed to Handler. It tells rows apart within one handler, not across the
    // table: 2 is Open for MMFileClick, Copy for MMEditClick and Average with SD for
    // MMBlocksClick.
    int Tag;
    const char* Shortcut;
    // On a submenu's row this counts only where the row creates "&Plots"; the line is then drawn
    // above the submenu, not inside it.
    bool SeparatorBefore;
    // Null for the rows that the loop in BuildMenu leaves unconnected: Save and Save As, which are
    // hidden, and Set Frames, which is connected separately.
    void (TMainForm::*Handler)(int);
};

} // namespace

// Creates the widgets, then gives the grid its defaults, connects the signals and prepares the
// dialogs and the timer. It has to run before BuildMenu, which uses MM, Boxes and SBPanel, and
// before FormCreate, which applies the loaded settings to the grid and the dialogs made here.
void TMainForm::BuildWindow() {
    setWindowTitle(QApplication::applicationName());
    // A dynamic property that HelpContextOf looks for from a widget upwards through its parents.
    // Set on the window itself, it answers for children that carry no topic of their own.
    setProperty("helpContext", hcBoxes);
    // Recordings dropped from a file manager open as with File > Open.
    setAcceptDrops(true);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MM = menuBar();

    Boxes = new TBoxer(central);
    Boxes->setObjectName("Boxes");
    Boxes->setProperty("helpContext", hcBoxes);
    // The stretch of 1 gives the grid all the height that the fixed 65 pixels of SP leave.
    layout->addWidget(Boxes, 1);

    SP = new QWidget(central);
    SP->setObjectName("SP");
    // Of these 65 pixels SBPanel takes 41; margins and spacing are zero, so 24 remain for the row
    // of status panels. Changing one height changes what is left for that row.
    SP->setFixedHeight(65);
    SP->setProperty("helpContext", hcBoxes);
    auto* spLayout = new QVBoxLayout(SP);
    spLayout->setContentsMargins(0, 0, 0, 0);
    spLayout->setSpacing(0);
    SBPanel = new TListBtnPanel(SP);
    SBPanel->setObjectName("SBPanel");
    SBPanel->setFixedHeight(41);
    SBPanel->setProperty("helpContext", hcBoxes);
    spLayout->addWidget(SBPanel);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    SPKolvo = MakePanel(SP, "0 : 0", 80);
    SPView = MakePanel(SP, "R", 31);
    SPMouse = MakePanel(SP, "-", 173);
    SPStatus = MakePanel(SP, "", 0);
    // Replaces the centring done by MakePanel, so that a message starts at the left edge.
    SPStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long title (a deep folder) is cut at the panel's edge; it must not make the window wider.
    SPStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SPStatus->setStyleSheet("color: red;");
    SPKolvo->setObjectName("SPKolvo");
    SPView->setObjectName("SPView");
    SPMouse->setObjectName("SPMouse");
    SPStatus->setObjectName("SPStatus");
    row->addWidget(SPKolvo);
    row->addWidget(SPView);
    row->addWidget(SPMouse);
    // The three fixed panels take 80 + 31 + 173 = 284 pixels, and the stretch of 1 gives the
    // status panel the rest of the row.
    row->addWidget(SPStatus, 1);
    spLayout->addLayout(row, 1);
    layout->addWidget(SP);

    // A child of SPStatus but in no layout: it lies over the status text when shown, and
    // resizeEvent has to keep its size equal to the panel's.
    Meteo = new TNeatoMeter(SPStatus);
    Meteo->setObjectName("Meteo");
    Meteo->SetTotal(50000);
    Meteo->SetCompleted(0);
    Meteo->SetShowPercent(false);
    Meteo->SetBevelDepth(0);
    Meteo->SetUseFontColor(true);
    // Hidden explicitly, because a child widget otherwise appears together with its parent.
    Meteo->hide();

    // The grid's initial settings; the settings file overrides most of them.
    Boxes->SetShowGrid(false);
    Boxes->SetGridVertical(6);
    Boxes->SetGridHorisontal(6);
    Boxes->SetView(dvReal);
    Boxes->SetIncrement(50);
    Boxes->SetLayout(5, 5);
    Boxes->SetShowTime(true);
    Boxes->SetShowComment(true);
    Boxes->SetBlackWhite(true);
    // ApplyGridOptions sets neither the colours nor the time pattern, so the values given here
    // remain in force after the settings are applied.
    Boxes->SetColorField(Qt::white);
    Boxes->SetColorData(Qt::black);
    Boxes->SetColorGrid(QColor(0, 128, 0));
    Boxes->SetColorBoxBorder(Qt::blue);
    Boxes->SetColorDataSelected(Qt::red);
    Boxes->SetColorCurrentBoxBorder(QColor(0, 255, 0));
    // The time format of the process's current locale, in strftime notation; in the "C" locale it
    // is "%H:%M:%S".
    Boxes->SetTimePattern(nl_langinfo(T_FMT));

    connect(Boxes, &TCustomBlockPainter::ViewChange, this,
            [this](TViewType view) { BoxesViewChange(view); });
    connect(Boxes, &TBoxer::BoxesMouseEvent, this,
            [this](int n, int x, int y) { BoxesBoxesMouseEvent(n, x, y); });
    connect(Boxes, &TBoxer::DragBlocksRequested, this,
            [this](int selected) { BoxesMouseDown(selected); });
    // The message is copied into the inner lambda because the signal's reference need not live
    // until the timer fires. With this as the timer's context, the pending call is dropped if the
    // window is destroyed first.
    connect(Boxes, &TCustomBlockPainter::PaintError, this, [this](const QString& message) {
        // Reported after the paint has finished; the view stays usable.
        QTimer::singleShot(0, this, [this, message] { ReportError(message); });
    });

    SBPanel->SetItems({Q(std::string(kTrashName))});
    SBPanel->SetGap(3);
    connect(SBPanel, &TListBtnPanel::CurrentBoxChanged, this,
            [this](int, TBlockList* list) { Boxes->SetBlocks(list); });
    // The grid must let go of a list that is being deleted, or it would go on painting from it.
    // Comparing pointers leaves the view alone when some other box is deleted.
    connect(SBPanel, &TListBtnPanel::ListDeleted, this, [this](TBlockList* list) {
        if (Boxes->Blocks() == list) Boxes->SetBlocks(nullptr);
    });
    connect(SBPanel, &TListBtnPanel::BlocksDropped, this, [this](int index) {
        // Only a drag that the grid started here: the same data offered by another
        // program must not move this window's blocks.
        if (m_DraggingBlocks) Guard([&] { DropBlocksOn(index); });
    });

    DlgOpen.Title = "Open";
    DlgOpen.Filters = DialogFilters(kRecordingsFilter);
    DlgOpen.DefaultSuffix = "dt";
    DlgSave.Title = "Save As";
    DlgSave.Filters = DialogFilters("Mirvel files (*.mvl)|*.mvl|All files (*.*)|*");
    DlgSave.DefaultSuffix = "mvl";
    DlgExpo.Title = "Export Data to Text File";
    DlgExpo.Filters =
        DialogFilters("Text files (*.txt)|*.txt|Text for Origin (*.dat)|*.dat|All files (*.*)|*");
    DlgExpo.FilterIndex = 1; // the second filter, "Text for Origin"
    // Holds until ApplySettings replaces it with ExpoExt from the settings, which FormCreate does
    // even when the settings file could not be read.
    DlgExpo.DefaultSuffix = "dat";

    DlgFrames = new TFramesDialog(this);
    DlgFrames->SetHelpContext(hcFrames);
    DlgFrames->SetTitle("Set up Frames");
    DlgFrames->SetBlockPainter(Boxes);
    // FormCreate takes the baseline and normalisation windows from frames 0 and 1 of this dialog,
    // also after a failed load of the frames file, so the count must not go below 2.
    DlgFrames->SetCount(5);
    DlgFrames->SetFrameTypes({"Mean", "Maximum", "Minimum", "MinInMax", "MinLatency"});

    DlgOpenMultiplay = new TMultiOpenDialog(this);
    // This dialog gets the filter text as it stands, while DlgOpen gets it converted by
    // DialogFilters.
    DlgOpenMultiplay->Filter = kRecordingsFilter;
    DlgOpenMultiplay->HelpContext = hcPlots;
    DlgOpenMultiplay->OnFileSelection = TMultiOpenDialog::DataFileDescriber();

    // Created stopped: FormCreate starts it once the settings are applied, and FormDestroy stops
    // it. While it runs, AppIdle is called about ten times a second.
    m_IdleTimer = new QTimer(this);
    m_IdleTimer->setInterval(100);
    connect(m_IdleTimer, &QTimer::timeout, this, &TMainForm::AppIdle);
}

// Makes the top-level menus first, then walks the table once, creating a submenu when its first
// row is met, and last adds what the table can't express: help topics, Recent Files, Set Frames
// and the popup of the box buttons. MM, Boxes and SBPanel must already exist.
void TMainForm::BuildMenu() {
    using M = TMainForm;
    // The order of the rows is the order on screen, and a submenu stands where its first row
    // stands: "&Close" comes after Open Multiplay and before Append.
    static const TMenuRow rows[] = {
        {"MMFileNewBox", "&File", "&New", "&Box", 11, "", false, &M::MMFileClick},
        {"MMFileNewFile", "&File", "&New", "&File", 12, "", false, &M::MMFileClick},
        {"MMFileOpen", "&File", "", "&Open...", 2, "Ctrl+O", false, &M::MMFileClick},
        {"MMFileOpenMultiplay", "&File", "", "Open &Multiplay", 5, "", false, &M::MMFileClick},
        {"MMFileCloseBox", "&File", "&Close", "&Box", 31, "", false, &M::MMFileClick},
        {"MMFileCloseFile", "&File", "&Close", "&File", 32, "", false, &M::MMFileClick},
        {"MMFileAppend", "&File", "", "&Append...", 4, "Ctrl+D", false, &M::MMFileClick},
        {"MMFileSave", "&File", "", "&Save", 1, "Ctrl+S", false, nullptr},
        {"MMFileSaveAs", "&File", "", "Save &As...", 2, "Ctrl+A", false, nullptr},
        {"MMFileExit", "&File", "", "E&xit", 99, "", true, &M::MMFileClick},
        {"MMEditCut", "&Edit", "", "Cu&t", 1, "Ctrl+X", false, &M::MMEditClick},
        {"MMEditCopy", "&Edit", "", "&Copy", 2, "Ctrl+C", false, &M::MMEditClick},
        {"MMEditPaste", "&Edit", "", "&Paste", 3, "Ctrl+V", false, &M::MMEditClick},
        {"MMEditPasteSpecial", "&Edit", "", "Paste &Special...", 4, "", false, &M::MMEditClick},
        {"MMEditDelete", "&Edit", "", "&Delete", 5, "Del", false, &M::MMEditClick},
        {"MMEditSelectAll", "&Edit", "", "Select &All", 1, "A", true, &M::MMSelectClick},
        {"MMEditInvertSelection", "&Edit", "", "&Invert Selection", 2, "I", false,
         &M::MMSelectClick},
        {"MMBlocksAverage", "&Blocks", "", "&Average", 1, "F5", false, &M::MMBlocksClick},
        {"MMBlocksAverageSD", "&Blocks", "", "Average with &SD", 2, "Shift+F5", false,
         &M::MMBlocksClick},
        {"MMBlocksSubtractBaseline", "&Blocks", "", "Subtract &Baseline", 3, "F6", true,
         &M::MMBlocksClick},
        {"MMBlocksSetReference", "&Blocks", "", "Set &Reference", 4, "Shift+F7", true,
         &M::MMBlocksClick},
        {"MMBlocksSubtractReference", "&Blocks", "", "Subtract R&eference", 5, "F7", false,
         &M::MMBlocksClick},
        {"MMExportBPlot", "E&xport", "", "&Overlay Blocks", 1, "F9", false, &M::MMExportToPlot},
        {"MMExportFPlot", "E&xport", "", "Fra&mes -> Plot", 2, "F8", false, &M::MMExportToPlot},
        {"MMExportBFile", "E&xport", "", "&Blocks -> File", 3, "F4", true, &M::MMExportToFile},
        {"MMExportFFile", "E&xport", "", "Fr&ames - > File", 4, "F3", false, &M::MMExportToFile},
        {"MMExportBCsv", "E&xport", "", "Blocks -> &CSV...", 1, "", true, &M::MMExportToCsv},
        {"MMExportFCsv", "E&xport", "", "Frames -> CS&V...", 2, "", false, &M::MMExportToCsv},
        {"MMExportSetFrames", "E&xport", "", "&Set Frames", 5, "F", true, nullptr},
        {"MMToolsBlocksCount", "&Tools", "", "&Blocks Count", 1, "B", false, &M::MMToolsClick},
        {"MMToolsRenameBox", "&Tools", "", "Rename Bo&x", 2, "", false, &M::MMToolsClick},
        {"MMWindowTile", "&Tools", "&Plots", "&Tile", 1, "Shift+F4", true, &M::MMToolsPlotsClick},
        {"MMWindowCascade", "&Tools", "&Plots", "&Cascade", 2, "", false, &M::MMToolsPlotsClick},
        {"MMWindowCloseAll", "&Tools", "&Plots", "Close &All", 3, "Ctrl+F4", false,
         &M::MMToolsPlotsClick},
        {"MMToolsOptions", "&Tools", "", "&Options", 9, "F2", false, &M::MMToolsClick},
        {"MMHelpContents", "&Help", "", "&Contents", 1, "", false, &M::MMHelpClick},
        {"MMHelpSearchforHelpOn", "&Help", "", "&Search for Help On...", 2, "", false,
         &M::MMHelpClick},
        {"MMHelpAbout", "&Help", "", "&About...", 99, "", true, &M::MMHelpClick},
    };
    // Listed in the order of the menu bar. The captions are also the keys for TMenuRow::Menu and
    // must match it to the last "&": an unknown caption makes top[] yield a null menu, which the
    // row loop would then dereference.
    const struct {
        const char* Caption;
        const char* Name;
        int Help;
    } menus[] = {{"&File", "MMFile", hcFile},       {"&Edit", "MMEdit", hcEdit},
                 {"&Blocks", "MMBlocks", hcEdit},   {"&View", "MMView", hcView},
                 {"E&xport", "MMExport", hcExport}, {"&Tools", "MMTools", hcTools},
                 {"&Help", "MMHelp", hcBoxes}};
    QHash<QString, QMenu*> top;
    for (const auto& m : menus) {
        QMenu* menu = MM->addMenu(m.Caption);
        menu->setObjectName(m.Name);
        menu->setProperty("helpContext", m.Help);
        top[m.Caption] = menu;
    }
    // No row of the table belongs to "&View"; the menu is handed to the grid instead.
    MMView = top["&View"];
    Boxes->SetMenu(MMView);

    QHash<QString, QMenu*> submenus;
    for (const auto& r : rows) {
        QMenu* menu = top[r.Menu];
        if (*r.Submenu) {
            // The parent's caption is part of the key, as in "&File/&New", so that submenus with
            // equal captions under different menus stay apart.
            const QString key = QString(r.Menu) + "/" + r.Submenu;
            if (!submenus.contains(key)) {
                // Has to come before addMenu, since both append to the parent. Being inside the
                // creation branch, it runs once however many rows the submenu has.
                if (r.SeparatorBefore && QString(r.Submenu) == "&Plots") menu->addSeparator();
                QMenu* sub = menu->addMenu(r.Submenu);
                if (QString(r.Submenu) == "&Plots") {
                    sub->setObjectName("MMToolsPlots");
                    sub->setProperty("helpContext", hcPlots);
                }
                submenus[key] = sub;
            }
            // From here on the row's item goes into the submenu, not into the top-level menu.
            menu = submenus[key];
        } else if (r.SeparatorBefore) {
            menu->addSeparator();
        }
        QAction* item = menu->addAction(r.Caption);
        item->setObjectName(r.Name);
        item->setData(r.Tag);
        if (*r.Shortcut) item->setShortcut(QKeySequence(r.Shortcut));
        if (r.Handler) {
            // The lambda outlives this pass of the loop, so it holds its own copies of the method
            // pointer and the Tag.
            const auto handler = r.Handler;
            const int tag = r.Tag;
            connect(item, &QAction::triggered, this,
                    [this, handler, tag] { Guard([&] { (this->*handler)(tag); }); });
        }
    }
    // F1 over an open menu shows the topic of the item under the mouse or of the menu.
    MenuItem("MMHelpContents")->setProperty("helpContext", hcBoxes);
    MenuItem("MMHelpAbout")->setProperty("helpContext", hcAbout);
    // An open menu receives the keys itself, so F1 would not reach keyPressEvent. findChildren
    // also descends into submenus, but covers just those that exist by now; MMFileRecent is made
    // later and gets its filter separately.
    for (QMenu* menu : MM->findChildren<QMenu*>()) menu->installEventFilter(this);
    // File > Recent Files, before the separator above Exit.
    QMenu* file = top["&File"];
    MMFileRecent = new QMenu("Recent &Files", file);
    MMFileRecent->setObjectName("MMFileRecent");
    MMFileRecent->setProperty("helpContext", hcFile);
    MMFileRecent->installEventFilter(this);
    const QList<QAction*> fileItems = file->actions();
    const qsizetype exit = fileItems.indexOf(MenuItem("MMFileExit"));
    // The File menu holds nine actions here, with Exit at index 8 and its separator at 7, so the
    // submenu goes in before index 7. Were Exit the first item, it would go directly before Exit.
    file->insertMenu(exit > 0 ? fileItems[exit - 1] : MenuItem("MMFileExit"), MMFileRecent);
    // Save and Save As are never used.
    for (const char* name : {"MMFileSave", "MMFileSaveAs"}) {
        // Disabling matters besides hiding: a disabled action does not react to its shortcut, so
        // Ctrl+S and Ctrl+A do not trigger these items.
        MenuItem(name)->setVisible(false);
        MenuItem(name)->setEnabled(false);
    }
    // MMExportSetFramesClick takes no Tag and so does not fit the Handler type of the table.
    connect(MenuItem("MMExportSetFrames"), &QAction::triggered, this,
            [this] { Guard([&] { MMExportSetFramesClick(); }); });

    SBPopup = new QMenu(this);
    SBPopup->setObjectName("SBPopup");
    QAction* closeBox = SBPopup->addAction("&Close Box");
    // The popup repeats the Tags of MMFileCloseBox (31) and MMToolsRenameBox (2), so both ways run
    // the same branch of the handlers. The number in the lambda is the one that acts, and the two
    // must be kept equal.
    closeBox->setData(31);
    connect(closeBox, &QAction::triggered, this, [this] { Guard([&] { MMFileClick(31); }); });
    QAction* renameBox = SBPopup->addAction("&Rename Box");
    renameBox->setData(2);
    connect(renameBox, &QAction::triggered, this, [this] { Guard([&] { MMToolsClick(2); }); });
    SBPanel->SetPopupMenu(SBPopup);
    BuildBlocksMenu();
}

// Rebuilds the submenu from the settings' list, so it must be called again after each change to
// that list. clear() deletes the old actions the menu owns, and their connections go with them.
void TMainForm::UpdateRecentMenu() {
    MMFileRecent->clear();
    const auto& recent = m_Settings.RecentFiles;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // "&1 /data/sweep01.dat"; an "&" of the path is shown, not taken for a mnemonic.
        QString caption = Q(recent[i]);
        caption.replace('&', "&&");
        // The first nine entries get a digit as mnemonic, the tenth is plain "10 ". The path is
        // appended after arg() has run, so a "%1" within a file name is not taken for a
        // placeholder. For the first entry, "/data/a&b.dat" becomes "&1 /data/a&&b.dat".
        QAction* item = MMFileRecent->addAction(
            (i < 9 ? QString("&%1 ").arg(i + 1) : QString("%1 ").arg(i + 1)) + caption);
        // A position in the list, not a path: it is valid only as long as the menu and the list
        // are in step.
        const int index = static_cast<int>(i);
        connect(item, &QAction::triggered, this,
                [this, index] { Guard([&] { OpenRecentFile(index); }); });
    }
    MMFileRecent->setEnabled(!recent.empty());
}

// Searches all levels below the menu bar, so items of submenus are found as well. An unknown name
// gives null, which the callers in BuildMenu do not test for.
QAction* TMainForm::MenuItem(const QString& name) const {
    return MM->findChild<QAction*>(name);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    TPlaceForm::resizeEvent(event);
    // Meteo is in no layout, so it is fitted to the status panel by hand.
    Meteo->setGeometry(0, 0, SPStatus->width(), SPStatus->height());
}

// The nearest widget with a topic wins, starting with the widget itself. A null widget, as when
// nothing has the focus, skips the loop and gives hcBoxes.
int TMainForm::HelpContextOf(QWidget* widget) const {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property("helpContext");
        if (v.isValid()) return v.toInt();
    }
    return hcBoxes;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        const QAction* item = menu->activeAction();
        const QVariant context = item ? item->property("helpContext") : QVariant();
        // An item without its own topic falls back to its menu, and from there to the parents:
        // "&New" carries none, so F1 on its Box item climbs to the File menu and shows hcFile.
        const int topic = context.isValid() ? context.toInt() : HelpContextOf(menu);
        // The open menus close first, so that the help window is not hidden behind them.
        for (QWidget* w = menu; qobject_cast<QMenu*>(w); w = w->parentWidget())
            static_cast<QMenu*>(w)->close();
        ShowHelpTopic(topic);
        // The key is used up here; returning false would let the menu handle F1 as well.
        return true;
    }
    return TPlaceForm::eventFilter(watched, event);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // The topic follows the widget that has the focus, not this window, which merely receives
        // the key when no child has accepted it.
        ShowHelpTopic(HelpContextOf(QApplication::focusWidget()));
        return;
    }
    TPlaceForm::keyPressEvent(event);
}

// The tags are those of the Help rows in BuildMenu; an unknown one is ignored.
void TMainForm::MMHelpClick(int tag) {
    switch (tag) {
    case 1:
        ShowHelpContents();
        break;
    case 2:
        ShowHelpSearch();
        break;
    case 99:
        ShowAboutBox(this);
        break;
    default:
        break;
    }
}
