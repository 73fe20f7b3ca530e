// TMainForm: layout, menu, start and exit, status panels, file, edit, selection, tools and help
// commands. The export commands are in TMainFormExport.cpp.
#include "app/TMainForm.h"

#include "gui/base/FilePaths.h"

#include "app/TAboutBox.h"
#include "app/TParamsForm.h"
#include "core/base/Errors.h"
#include "core/boxes/BlockEdits.h"
#include "core/boxes/BoxNames.h"
#include "core/boxes/TBox.h"
#include "core/frames/TFrameSet.h"
#include "core/view/BlocksMime.h"
#include "gui/base/THelpWindow.h"
#include "gui/controls/TMultiOpenDialog.h"
#include "gui/controls/TNeatoMeter.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <langinfo.h>

QPointer<TMainForm> MainForm;

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

// "Oskan files (*.dat,*.dt)|*.dat;*.dt|..." as the name filters of a file dialog.
QStringList DialogFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(';', ' ');
        result << parts[i] + " (" + masks + ")";
    }
    return result;
}

const QString kOskanFilter =
    "Oskan files (*.dat,*.dt)|*.dat;*.dt|Oskan dat files (*.dat)|*.dat|Oskan dt files (*.dt)|*.dt|"
    "Mirvel files (*.mvl)|*.mvl|All files (*.*)|*";

// The folder part of a path, as the dialogs keep it: without a trailing "/" except the root.
QString DirectoryOf(const QString& file) {
    const QString dir = QFileInfo(file).absolutePath();
    return dir;
}

QString DialogDir(const std::string& dir) {
    QString d = Q(dir);
    while (d.size() > 1 && d.endsWith('/')) d.chop(1);
    return d;
}

// The label-like status panels: a lowered bevel each.
QLabel* MakePanel(QWidget* parent, const QString& caption, int width) {
    auto* panel = new QLabel(caption, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    if (width > 0) panel->setFixedWidth(width);
    return panel;
}

// One row of the main menu: where it goes, its caption, Tag and shortcut.
struct TMenuRow {
    const char* Name;
    const char* Menu;    // top-level menu caption
    const char* Submenu; // "" or the caption of the submenu
    const char* Caption;
    int Tag;
    const char* Shortcut;
    bool SeparatorBefore;
    void (TMainForm::*Handler)(int);
};

} // namespace

TMainForm::TMainForm(const TProgramFiles& files, const QStringList& arguments, QWidget* parent)
    : TPlaceForm(parent), m_Files(files), m_Settings(TSettings::Defaults(files.ProgramDir)) {
    MainForm = this;
    m_Clock.start();
    BuildWindow();
    BuildMenu();
    FormCreate(arguments);
}

TMainForm::~TMainForm() {
    FormDestroy();
    if (MainForm == this) MainForm = nullptr;
}

qint64 TMainForm::TickCount() const {
    return m_Clock.elapsed() + m_ClockOffset;
}

void TMainForm::BuildWindow() {
    setWindowTitle(QApplication::applicationName());
    setProperty("helpContext", hcBoxes);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MM = menuBar();

    Boxes = new TBoxer(central);
    Boxes->setObjectName("Boxes");
    Boxes->setProperty("helpContext", hcBoxes);
    layout->addWidget(Boxes, 1);

    SP = new QWidget(central);
    SP->setObjectName("SP");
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
    SPStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SPStatus->setStyleSheet("color: red;");
    SPKolvo->setObjectName("SPKolvo");
    SPView->setObjectName("SPView");
    SPMouse->setObjectName("SPMouse");
    SPStatus->setObjectName("SPStatus");
    row->addWidget(SPKolvo);
    row->addWidget(SPView);
    row->addWidget(SPMouse);
    row->addWidget(SPStatus, 1);
    spLayout->addLayout(row, 1);
    layout->addWidget(SP);

    Meteo = new TNeatoMeter(SPStatus);
    Meteo->setObjectName("Meteo");
    Meteo->SetTotal(50000);
    Meteo->SetCompleted(0);
    Meteo->SetShowPercent(false);
    Meteo->SetBevelDepth(0);
    Meteo->SetUseFontColor(true);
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
    Boxes->SetColorField(Qt::white);
    Boxes->SetColorData(Qt::black);
    Boxes->SetColorGrid(QColor(0, 128, 0));
    Boxes->SetColorBoxBorder(Qt::blue);
    Boxes->SetColorDataSelected(Qt::red);
    Boxes->SetColorCurrentBoxBorder(QColor(0, 255, 0));
    Boxes->SetTimePattern(nl_langinfo(T_FMT));

    connect(Boxes, &TCustomBlockPainter::ViewChange, this,
            [this](TViewType view) { BoxesViewChange(view); });
    connect(Boxes, &TBoxer::BoxesMouseEvent, this,
            [this](int n, int x, int y) { BoxesBoxesMouseEvent(n, x, y); });
    connect(Boxes, &TBoxer::DragBlocksRequested, this,
            [this](int selected) { BoxesMouseDown(selected); });
    connect(Boxes, &TCustomBlockPainter::PaintError, this, [this](const QString& message) {
        // Reported after the paint has finished; the view stays usable.
        QTimer::singleShot(0, this, [this, message] { ReportError(message); });
    });

    SBPanel->SetItems({Q(std::string(kTrashName))});
    SBPanel->SetGap(3);
    connect(SBPanel, &TListBtnPanel::CurrentBoxChanged, this,
            [this](int, TBlockList* list) { Boxes->SetBlocks(list); });
    connect(SBPanel, &TListBtnPanel::ListDeleted, this, [this](TBlockList* list) {
        if (Boxes->Blocks() == list) Boxes->SetBlocks(nullptr);
    });
    connect(SBPanel, &TListBtnPanel::BlocksDropped, this, [this](int index) {
        // Only a drag that the grid started here: the same data offered by another
        // program must not move this window's blocks.
        if (m_DraggingBlocks) Guard([&] { DropBlocksOn(index); });
    });

    DlgOpen.Title = "Open";
    DlgOpen.Filters = DialogFilters(kOskanFilter);
    DlgOpen.DefaultSuffix = "dt";
    DlgSave.Title = "Save As";
    DlgSave.Filters = DialogFilters("Mirvel files (*.mvl)|*.mvl|All files (*.*)|*");
    DlgSave.DefaultSuffix = "mvl";
    DlgExpo.Title = "Export Data to Text File";
    DlgExpo.Filters =
        DialogFilters("Text files (*.txt)|*.txt|Text for Origin (*.dat)|*.dat|All files (*.*)|*");
    DlgExpo.FilterIndex = 1; // the second filter, "Text for Origin"
    DlgExpo.DefaultSuffix = "dat";

    DlgFrames = new TFramesDialog(this);
    DlgFrames->SetHelpContext(hcFrames);
    DlgFrames->SetTitle("Set up Frames");
    DlgFrames->SetBlockPainter(Boxes);
    DlgFrames->SetCount(5);
    DlgFrames->SetFrameTypes({"Mean", "Maximum", "Minimum", "MinInMax", "MinLatency"});

    DlgOpenMultiplay = new TMultiOpenDialog(this);
    DlgOpenMultiplay->Filter = kOskanFilter;
    DlgOpenMultiplay->HelpContext = hcPlots;
    DlgOpenMultiplay->OnFileSelection = TMultiOpenDialog::DataFileDescriber();

    m_IdleTimer = new QTimer(this);
    m_IdleTimer->setInterval(100);
    connect(m_IdleTimer, &QTimer::timeout, this, &TMainForm::AppIdle);
}

void TMainForm::BuildMenu() {
    using M = TMainForm;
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
        {"MMExportBPlot", "E&xport", "", "&Overlay Blocks", 1, "F9", false, &M::MMExportToPlot},
        {"MMExportFPlot", "E&xport", "", "Fra&mes -> Plot", 2, "F8", false, &M::MMExportToPlot},
        {"MMExportBFile", "E&xport", "", "&Blocks -> File", 3, "F4", true, &M::MMExportToFile},
        {"MMExportFFile", "E&xport", "", "Fr&ames - > File", 4, "F3", false, &M::MMExportToFile},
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
    const struct {
        const char* Caption;
        const char* Name;
        int Help;
    } menus[] = {{"&File", "MMFile", hcFile},    {"&Edit", "MMEdit", hcEdit},
                 {"&View", "MMView", hcView},    {"E&xport", "MMExport", hcExport},
                 {"&Tools", "MMTools", hcTools}, {"&Help", "MMHelp", hcBoxes}};
    QHash<QString, QMenu*> top;
    for (const auto& m : menus) {
        QMenu* menu = MM->addMenu(m.Caption);
        menu->setObjectName(m.Name);
        menu->setProperty("helpContext", m.Help);
        top[m.Caption] = menu;
    }
    MMView = top["&View"];
    Boxes->SetMenu(MMView);

    QHash<QString, QMenu*> submenus;
    for (const auto& r : rows) {
        QMenu* menu = top[r.Menu];
        if (*r.Submenu) {
            const QString key = QString(r.Menu) + "/" + r.Submenu;
            if (!submenus.contains(key)) {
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
        if (r.Handler) {
            const auto handler = r.Handler;
            const int tag = r.Tag;
            connect(item, &QAction::triggered, this,
                    [this, handler, tag] { Guard([&] { (this->*handler)(tag); }); });
        }
    }
    // F1 over an open menu shows the topic of the item under the mouse or of the menu.
    MenuItem("MMHelpContents")->setProperty("helpContext", hcBoxes);
    MenuItem("MMHelpAbout")->setProperty("helpContext", hcAbout);
    for (QMenu* menu : MM->findChildren<QMenu*>()) menu->installEventFilter(this);
    // Save and Save As are never used.
    for (const char* name : {"MMFileSave", "MMFileSaveAs"}) {
        MenuItem(name)->setVisible(false);
        MenuItem(name)->setEnabled(false);
    }
    connect(MenuItem("MMExportSetFrames"), &QAction::triggered, this,
            [this] { Guard([&] { MMExportSetFramesClick(); }); });

    SBPopup = new QMenu(this);
    SBPopup->setObjectName("SBPopup");
    QAction* closeBox = SBPopup->addAction("&Close Box");
    closeBox->setData(31);
    connect(closeBox, &QAction::triggered, this, [this] { Guard([&] { MMFileClick(31); }); });
    QAction* renameBox = SBPopup->addAction("&Rename Box");
    renameBox->setData(2);
    connect(renameBox, &QAction::triggered, this, [this] { Guard([&] { MMToolsClick(2); }); });
    SBPanel->SetPopupMenu(SBPopup);
}

QAction* TMainForm::MenuItem(const QString& name) const {
    return MM->findChild<QAction*>(name);
}

void TMainForm::FormCreate(const QStringList& arguments) {
    // Settings, then the frames file; a file that cannot be read is reported and the defaults
    // stay.
    try {
        m_Settings = LoadSettings(m_Files.SettingsFile, m_Files.ProgramDir);
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
    }
    ApplySettings();
    try {
        DlgFrames->Frames().LoadFrames(m_Files.FramesFile);
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
    }
    // The grid's baseline and normalisation windows come from frames 0 and 1 of the loaded set.
    Boxes->SetBaseFrame(DlgFrames->Frames().Frame(0).Span);
    Boxes->SetNormFrame(DlgFrames->Frames().Frame(1).Span);

    // Every new plot window takes "Places"/"Plot"; it hands its placement back when so set.
    TPlotWindows::Instance().SetMainWindow(this);
    TPlotPlacementHooks hooks;
    hooks.Load = [this] {
        try {
            return QString::fromStdString(ReadPlotPlacement(m_Files.SettingsFile));
        } catch (const std::exception&) {
            return QString();
        }
    };
    hooks.Store = [this](const QString& text) {
        if (!m_Settings.SavePlacePlot) return;
        Guard([&] { WritePlotPlacement(m_Files.SettingsFile, text.toStdString()); });
    };
    TPlot::SetPlacementHooks(hooks);

    setWindowTitle(QApplication::applicationName());
    m_BoxCounter = 1;
    ShowStatus(true, "");
    m_IdleTimer->start();
    m_BlockClipboard.clear();
    if (!arguments.isEmpty()) Guard([&] { AddBox(arguments.front()); });
    SBPanel->SetItemIndex(SBPanel->Count() - 1);
}

void TMainForm::ApplySettings() {
    const TSettings& s = m_Settings;
    LoadPlacement(Q(s.PlaceMain), this);
    DlgFrames->SetPlacement(Q(s.PlaceFrames));
    ApplyGridOptions();
    DlgExpo.DefaultSuffix = Q(s.ExpoExt);
    DlgOpen.InitialDir = DialogDir(s.InDir);
    DlgSave.InitialDir = DialogDir(s.OutDir);
    DlgExpo.InitialDir = DialogDir(s.ExpDir);
    DlgOpenMultiplay->SetInitialDir(DialogDir(s.MInDir));
    DlgOpenMultiplay->SetTextFilesDir(DialogDir(s.TxtDir));
    Boxes->update();
}

void TMainForm::ApplyGridOptions() {
    const TSettings& s = m_Settings;
    Boxes->SetBlackWhite(s.BlackWhite);
    Boxes->SetLayout(s.Columns, s.Rows);
    Boxes->SetShowTime(s.ShowTime);
    Boxes->SetShowComment(s.ShowComment);
    Boxes->SetShowGrid(s.ShowGrid);
    Boxes->SetGridVertical(s.GridVertical);
    Boxes->SetGridHorisontal(s.GridHorisontal);
    Boxes->SetIncrement(s.Increment);
}

void TMainForm::CollectSettings() {
    TSettings& s = m_Settings;
    s.PlaceMain = S(SavePlacement(*this));
    s.PlaceFrames = S(DlgFrames->Placement());
    s.BlackWhite = Boxes->BlackWhite();
    s.Columns = Boxes->Columns();
    s.Rows = Boxes->Rows();
    s.ShowTime = Boxes->ShowTime();
    s.ShowComment = Boxes->ShowComment();
    s.ShowGrid = Boxes->ShowGrid();
    s.GridVertical = static_cast<std::uint8_t>(Boxes->GridVertical());
    s.GridHorisontal = static_cast<std::uint8_t>(Boxes->GridHorisontal());
    s.Increment = static_cast<std::uint8_t>(Boxes->Increment());
    s.ExpoExt = S(DlgExpo.DefaultSuffix);
    s.InDir = S(DlgOpen.InitialDir);
    s.OutDir = S(DlgSave.InitialDir);
    s.ExpDir = S(DlgExpo.InitialDir);
    s.MInDir = S(DlgOpenMultiplay->InitialDir());
    s.TxtDir = S(DlgOpenMultiplay->TextFilesDir());
}

void TMainForm::SaveSettings() {
    // A frames file that cannot be written does not cost the settings: they are written all the
    // same, and the frames file's error is reported after them.
    std::exception_ptr framesError;
    try {
        DlgFrames->Frames().SaveFrames(m_Files.FramesFile);
    } catch (const std::exception&) {
        framesError = std::current_exception();
    }
    CollectSettings();
    try {
        ::SaveSettings(m_Files.SettingsFile, m_Settings);
    } catch (const std::exception& settingsError) {
        if (!framesError) throw;
        // Both failed: one message names both files.
        try {
            std::rethrow_exception(framesError);
        } catch (const std::exception& e) {
            throw EInOutError(std::string(e.what()) + "\n" + settingsError.what());
        }
    }
    if (framesError) std::rethrow_exception(framesError);
}

void TMainForm::FormDestroy() {
    if (m_Destroyed) return;
    m_Destroyed = true;
    // The plot windows go first: each hands its placement to the settings file when so set.
    TPlotWindows::Instance().CloseAll();
    TPlot::SetPlacementHooks({});
    // A file that cannot be written is reported with its name; the program ends all the same.
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
    }
    m_IdleTimer->stop();
    m_BlockClipboard.clear();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormDestroy();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    TPlaceForm::resizeEvent(event);
    Meteo->setGeometry(0, 0, SPStatus->width(), SPStatus->height());
}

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
        const int topic = context.isValid() ? context.toInt() : HelpContextOf(menu);
        // The open menus close first, so that the help window is not hidden behind them.
        for (QWidget* w = menu; qobject_cast<QMenu*>(w); w = w->parentWidget())
            static_cast<QMenu*>(w)->close();
        ShowHelpTopic(topic);
        return true;
    }
    return TPlaceForm::eventFilter(watched, event);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpContextOf(QApplication::focusWidget()));
        return;
    }
    TPlaceForm::keyPressEvent(event);
}

void TMainForm::Guard(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
    }
}

void TMainForm::ReportError(const QString& text) {
    TQuestions::Current().Message(this, text, TMsgStyle::Error, mbOK);
}

TBoxPrompts TMainForm::Prompts() {
    TBoxPrompts prompts;
    prompts.TryRepair = [this](const std::string& text) {
        return TQuestions::Current().Message(this, Q(text), TMsgStyle::Error, mbYes | mbNo) ==
               mbYes;
    };
    prompts.ConfirmClose = [this](const std::string& text) {
        return TQuestions::Current().Message(this, Q(text), TMsgStyle::Confirmation,
                                             mbYes | mbNo) == mbYes;
    };
    prompts.ShowError = [this](const std::string& text) { ReportError(Q(text)); };
    return prompts;
}

void TMainForm::ShowStatus(bool asTitle, const QString& text) {
    const QString t = text.isEmpty() ? QStringLiteral("untitled") : text;
    if (asTitle) {
        m_TitleName = Q(TitleNameOf(S(DlgSave.InitialDir), S(t)));
        m_PanelText = m_TitleName;
    } else {
        m_TitleStamp = TickCount();
        m_PanelText = t;
    }
    SPStatus->setText(Q(StatusPanelText(S(m_PanelText))));
}

void TMainForm::AppIdle() {
    const TBlockList* list = Boxes->Blocks();
    SPKolvo->setText(
        Q(BlockCounterText(Boxes->SelectedCount(), list ? static_cast<int>(list->size()) : 0)));
    if (m_PanelText != m_TitleName && TickCount() - m_TitleStamp > 5000)
        ShowStatus(true, m_TitleName);
}

void TMainForm::BoxesViewChange(int view) {
    switch (view) {
    case dvReal:
        SPView->setText("R");
        break;
    case dvLine:
        SPView->setText("L");
        break;
    case dvNorP:
        SPView->setText("N+");
        break;
    case dvNorN:
        SPView->setText("N-");
        break;
    default:
        SPView->setText("Err");
        break;
    }
}

void TMainForm::BoxesBoxesMouseEvent(int blockNum, int x, int y) {
    const TBlockList* list = Boxes->Blocks();
    const std::int64_t count = list ? static_cast<std::int64_t>(list->size()) : 0;
    const TBlock* block = blockNum >= 0 && blockNum < count
                              ? (*list)[static_cast<std::size_t>(blockNum)].get()
                              : nullptr;
    const TMouseReadout r = MouseReadout(block, blockNum, count, {x, y}, Boxes->CellSize(),
                                         Boxes->View(), Boxes->Gain());
    if (!r.Valid) {
        SPMouse->setText("-");
        return;
    }
    // The locale's decimal separator, but no digit grouping: 2500.00, not 2,500.00.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    SPMouse->setText(QString("%1 %2 : %3 %4")
                         .arg(locale.toString(r.Time, 'f', 2), Q(m_Settings.XTitle),
                              locale.toString(r.Value, 'f', 2), Q(m_Settings.YTitle)));
}

void TMainForm::BoxesMouseDown(int selectedCount) {
    TBlockList* list = CurrentList();
    if (!list || list->empty()) return;
    auto* drag = new QDrag(Boxes);
    auto* mime = new QMimeData;
    mime->setData(kBlocksMimeType, QByteArray::number(selectedCount));
    drag->setMimeData(mime);
    drag->setPixmap(DragCursor(selectedCount >= 2));
    m_DraggingBlocks = true;
    drag->exec(Qt::MoveAction);
    m_DraggingBlocks = false;
}

TBlockList* TMainForm::CurrentList() const {
    const int index = SBPanel->ItemIndex();
    if (index < 0 || index >= SBPanel->Count()) return nullptr;
    return SBPanel->Lists(index);
}

void TMainForm::DropBlocksOn(int index) {
    TBlockList* current = CurrentList();
    if (!current || index < 0 || index >= SBPanel->Count()) return;
    TBlockList* target = SBPanel->Lists(index);
    if (!target) return;
    if (MoveBlocksTo(*current, *target, Boxes->BlockIndex(Boxes->CurrentCell())))
        Boxes->SetBlocks(current);
}

bool TMainForm::AddBox(const QString& fileName) {
    if (fileName.isEmpty()) {
        TBox box = MakeEmptyBox(m_BoxCounter);
        SBPanel->AddButton(Q(box.Name), std::make_unique<TBlockList>(std::move(box.List)));
        return true;
    }
    std::optional<TBox> box = LoadBox(ToPath(fileName), Prompts());
    if (!box) return false;
    SBPanel->AddButton(Q(box->Name), std::make_unique<TBlockList>(std::move(box->List)));
    return true;
}

void TMainForm::DiscardAllBoxes() {
    Boxes->SetBlocks(nullptr);
    SBPanel->ResetButtons();
    SBPanel->SetItemIndex(0);
}

void TMainForm::OpenSelectedFiles(const QStringList& files) {
    const int before = SBPanel->Count();
    if (!files.isEmpty()) DlgOpen.InitialDir = DirectoryOf(files.front());
    for (const QString& file : files) AddBox(file);
    SBPanel->SetItemIndex(OpenedItemIndex(before, SBPanel->Count()));
}

void TMainForm::MMFileClick(int tag) {
    TQuestions& ask = TQuestions::Current();
    switch (tag) {
    case 11: // New > Box
        AddBox("");
        SBPanel->SetItemIndex(SBPanel->Count() - 1);
        break;
    case 12: // New > File
        DiscardAllBoxes();
        ShowStatus(true, "");
        AddBox("");
        SBPanel->SetItemIndex(SBPanel->Count() - 1);
        break;
    case 2:   // Open
    case 4: { // Append
        TFileRequest request = DlgOpen;
        request.Title = tag == 2 ? "Open" : "Append";
        request.OverwritePrompt = false;
        if (!ask.OpenFile(this, request)) break;
        DlgOpen.FilterIndex = request.FilterIndex;
        if (tag == 2) {
            DiscardAllBoxes();
            m_BoxCounter = 1;
            OpenSelectedFiles({request.FileName});
            // Also when the file made no box (Try repair answered No).
            ShowStatus(true, request.FileName);
        } else {
            OpenSelectedFiles({request.FileName});
        }
        break;
    }
    case 5: { // Open Multiplay
        if (!DlgOpenMultiplay->Execute(this)) break;
        const QStringList files = DlgOpenMultiplay->Files();
        if (DlgOpenMultiplay->ListFileName().isEmpty() && !files.isEmpty())
            DlgOpenMultiplay->SetInitialDir(DirectoryOf(files.front()));
        DiscardAllBoxes();
        ShowStatus(true, DlgOpenMultiplay->ListFileName());
        bool any = false;
        for (const QString& file : files) {
            if (QFileInfo::exists(file)) {
                Guard([&] { any = AddBox(file) || any; });
            } else {
                ask.Message(this, Q(NotExistsText(ToPath(file))), TMsgStyle::Error, mbOK);
            }
        }
        m_BoxCounter = 1;
        SBPanel->SetItemIndex(any && SBPanel->Count() > 1 ? 1 : 0);
        break;
    }
    case 31: { // Close > Box
        const int index = SBPanel->ItemIndex();
        if (index < 0) break;
        const QString name = SBPanel->Button(index) ? SBPanel->Button(index)->text() : QString();
        if (ask.Message(this, Q(CloseBoxText(S(name))), TMsgStyle::Confirmation, mbYes | mbNo) !=
            mbYes)
            break;
        if (index > 0) SBPanel->DeleteButton(index);
        break;
    }
    case 32: // Close > File
        DiscardAllBoxes();
        SBPanel->SetItemIndex(SBPanel->Count() - 1);
        ShowStatus(true, "");
        break;
    case 99: // Exit
        close();
        break;
    default:
        return;
    }
    SBPanel->Arrange();
}

void TMainForm::MMEditClick(int tag) {
    TBlockList* current = CurrentList();
    if (!current) return;
    TBlockList* trash = SBPanel->Lists(0);
    const bool inTrash = SBPanel->ItemIndex() == 0;
    bool changed = false;
    switch (tag) {
    case 1:
        changed = CutBlocks(*current, m_BlockClipboard, *trash, inTrash);
        break;
    case 2:
        (void)CopyBlocks(*current, m_BlockClipboard);
        break;
    case 3:
        changed = PasteBlocks(*current, m_BlockClipboard, Boxes->BlockIndex(Boxes->CurrentCell()));
        break;
    case 4: // Paste Special
        if (m_BlockClipboard.empty()) return;
        AddBox("");
        SBPanel->SetItemIndex(SBPanel->Count() - 1);
        current = CurrentList();
        changed = PasteBlocks(*current, m_BlockClipboard, Boxes->BlockIndex(Boxes->CurrentCell()));
        SBPanel->Arrange();
        break;
    case 5:
        changed = DeleteBlocks(*current, *trash, inTrash);
        break;
    default:
        return;
    }
    if (changed) Boxes->SetBlocks(current);
}

void TMainForm::MMSelectClick(int tag) {
    TBlockList* current = CurrentList();
    if (!current) return;
    bool changed = false;
    if (tag == 1)
        changed = SelectAllBlocks(*current);
    else if (tag == 2)
        changed = InvertSelection(*current);
    else
        return;
    if (changed) Boxes->update();
}

void TMainForm::MMExportSetFramesClick() {
    TBlockList* current = CurrentList();
    const TBlockList samples = current ? SetFramesBlocks(*current) : TBlockList{};
    DlgFrames->SetTitle(QApplication::applicationName());
    DlgFrames->SetBlocks(&samples);
    // The samples live only for this command: the dialog lets go of them on every path.
    struct TRelease {
        TFramesDialog* Dialog;
        ~TRelease() { Dialog->SetBlocks(nullptr); }
    } release{DlgFrames};
    if (DlgFrames->Execute(this)) Boxes->update();
}

void TMainForm::MMToolsClick(int tag) {
    switch (tag) {
    case 1:
        Boxes->EditLayout();
        break;
    case 2:
        SBPanel->RenameCurrent();
        break;
    case 9: {
        CollectSettings();
        if (!RunOptionsDialog(this, m_Settings)) break;
        // Only what the dialog edits: the window stays where it is.
        ApplyGridOptions();
        SaveSettings();
        Boxes->update();
        break;
    }
    default:
        break;
    }
}

QRect TMainForm::WorkArea() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A sheet of paper for one block, a small stack of them for several.
QPixmap TMainForm::DragCursor(bool many) const {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int sheets = many ? 3 : 1;
    for (int i = sheets - 1; i >= 0; --i) {
        const QRect sheet(4 + 4 * i, 2 + 4 * i, 18, 22);
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(sheet);
        if (i == 0)
            painter.drawPolyline(QPolygon({{7, 16}, {10, 9}, {13, 19}, {16, 12}, {19, 14}}));
    }
    return pixmap;
}

void TMainForm::MMToolsPlotsClick(int tag) {
    TPlotWindows& plots = TPlotWindows::Instance();
    switch (tag) {
    case 1:
        plots.Tile(m_Settings.TileVertical, WorkArea());
        break;
    case 2:
        plots.Cascade(WorkArea());
        break;
    case 3:
        plots.CloseAll();
        break;
    default:
        break;
    }
}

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
