// TMainForm: the window's layout, its status panels and idle work, the commands' home, help, and
// the settings and frames files read at start and written at exit.
#include "app/TMainForm.h"

#include "app/TAboutBox.h"
#include "app/TMainMenu.h"
#include "app/TParamsForm.h"
#include "core/base/Errors.h"
#include "core/boxes/BoxNames.h"
#include "core/datafiles/FileFormats.h"
#include "gui/base/DialogFilters.h"
#include "gui/base/ScreenFit.h"
#include "gui/base/THelpWindow.h"
#include "gui/controls/TMultiOpenDialog.h"
#include "gui/controls/TNeatoMeter.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TSessionBinding.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <langinfo.h>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

// Every recording the readers take first, then each format alone.
QString RecordingsFilter() {
    return QString::fromStdString(RecordingFilters()) +
           "|Mirvel files (*.mvl)|*.mvl|All files (*.*)|*";
}

// The label-like status panels: a lowered bevel each.
QLabel* MakePanel(QWidget* parent, const QString& caption, int width, const char* name) {
    auto* panel = new QLabel(caption, parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    if (width > 0) panel->setFixedWidth(width);
    return panel;
}

// A folder of the settings file as the dialogs keep it: without a trailing "/" except the root.
QString DialogDir(const std::string& dir) {
    QString d = Q(dir);
    while (d.size() > 1 && d.endsWith('/')) d.chop(1);
    return d;
}

} // namespace

TMainForm::TMainForm(const TProgramFiles& files, const QStringList& arguments, QWidget* parent)
    : TPlaceForm(parent), m_Files(files), m_Settings(TSettings::Defaults(files.ProgramDir)),
      m_Session(std::make_unique<TSession>()) {
    m_Clock.start();
    BuildWindow();
    BuildCommands();
    FormCreate(arguments);
}

TMainForm::~TMainForm() {
    FormDestroy();
    // The views let go of the session before it goes.
    m_Subscription.Reset();
    m_Binding.reset();
}

qint64 TMainForm::TickCount() const {
    return m_Clock.elapsed() + m_ClockOffset;
}

QMenuBar* TMainForm::MM() const {
    return menuBar();
}
QMenu* TMainForm::MMView() const {
    return m_Menu->Menu("MMView");
}
QMenu* TMainForm::MMFileRecent() const {
    return m_Menu->Recent();
}
QMenu* TMainForm::SBPopup() const {
    return m_Menu->BoxPopup();
}
QAction* TMainForm::MenuItem(const QString& name) const {
    return m_Menu->Item(name);
}

void TMainForm::BuildWindow() {
    setWindowTitle(QApplication::applicationName());
    setProperty("helpContext", hcBoxes);
    // Recordings dropped from a file manager open as with File > Open.
    setAcceptDrops(true);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_Boxes = new TBoxer(central);
    m_Boxes->setObjectName("Boxes");
    m_Boxes->setProperty("helpContext", hcBoxes);
    layout->addWidget(m_Boxes, 1);

    auto* sp = new QWidget(central);
    sp->setObjectName("SP");
    sp->setFixedHeight(65);
    sp->setProperty("helpContext", hcBoxes);
    auto* spLayout = new QVBoxLayout(sp);
    spLayout->setContentsMargins(0, 0, 0, 0);
    spLayout->setSpacing(0);
    m_SBPanel = new TListBtnPanel(sp);
    m_SBPanel->setObjectName("SBPanel");
    m_SBPanel->setFixedHeight(41);
    m_SBPanel->setProperty("helpContext", hcBoxes);
    spLayout->addWidget(m_SBPanel);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_SPKolvo = MakePanel(sp, "0 : 0", 80, "SPKolvo");
    m_SPView = MakePanel(sp, "R", 31, "SPView");
    m_SPGain = MakePanel(sp, "x1", 56, "SPGain");
    m_SPMouse = MakePanel(sp, "-", 173, "SPMouse");
    m_SPStatus = MakePanel(sp, "", 0, "SPStatus");
    m_SPStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long title (a deep folder) is cut at the panel's edge; it must not make the window wider.
    m_SPStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_SPStatus->setStyleSheet("color: red;");
    row->addWidget(m_SPKolvo);
    row->addWidget(m_SPView);
    row->addWidget(m_SPGain);
    row->addWidget(m_SPMouse);
    row->addWidget(m_SPStatus, 1);
    spLayout->addLayout(row, 1);
    layout->addWidget(sp);

    m_Meteo = new TNeatoMeter(m_SPStatus);
    m_Meteo->setObjectName("Meteo");
    m_Meteo->SetTotal(50000);
    m_Meteo->SetCompleted(0);
    m_Meteo->SetShowPercent(false);
    m_Meteo->SetBevelDepth(0);
    m_Meteo->SetUseFontColor(true);
    m_Meteo->hide();

    // The grid's initial settings; the settings file overrides most of them.
    m_Boxes->SetShowGrid(false);
    m_Boxes->SetGridVertical(6);
    m_Boxes->SetGridHorisontal(6);
    m_Boxes->SetView(dvReal);
    m_Boxes->SetIncrement(50);
    m_Boxes->SetLayout(5, 5);
    m_Boxes->SetShowTime(true);
    m_Boxes->SetShowComment(true);
    m_Boxes->SetBlackWhite(true);
    m_Boxes->SetColorField(Qt::white);
    m_Boxes->SetColorData(Qt::black);
    m_Boxes->SetColorGrid(QColor(0, 128, 0));
    m_Boxes->SetColorBoxBorder(Qt::blue);
    m_Boxes->SetColorDataSelected(Qt::red);
    m_Boxes->SetColorCurrentBoxBorder(QColor(0, 255, 0));
    m_Boxes->SetTimePattern(nl_langinfo(T_FMT));
    connect(m_Boxes, &TCustomBlockPainter::ViewChange, this,
            [this](TViewType view) { ShowView(view); });
    connect(m_Boxes, &TCustomBlockPainter::ViewStateChanged, this, [this] { ShowGain(); });
    connect(m_Boxes, &TBoxer::MouseReadoutChanged, this,
            [this](const TMouseReadout& readout) { ShowReadout(readout); });
    connect(m_Boxes, &TCustomBlockPainter::PaintError, this, [this](const QString& message) {
        // Reported after the paint has finished; the view stays usable.
        QTimer::singleShot(0, this, [this, message] { ReportError(message); });
    });

    m_SBPanel->SetItems({Q(std::string(kTrashName))});
    m_SBPanel->SetGap(3);

    m_Dialogs.DlgOpen.Title = "Open";
    m_Dialogs.DlgOpen.Filters = DialogFilters(RecordingsFilter());
    m_Dialogs.DlgOpen.DefaultSuffix = "dt";
    m_Dialogs.DlgSave.Title = "Save As";
    m_Dialogs.DlgSave.Filters = DialogFilters("Mirvel files (*.mvl)|*.mvl|All files (*.*)|*");
    m_Dialogs.DlgSave.DefaultSuffix = "mvl";
    SetUpExportDialog(m_Dialogs.DlgExpo);

    auto* frames = new TFramesDialog(m_Session->EditFrames(), this);
    frames->SetHelpContext(hcFrames);
    frames->SetTitle("Set up Frames");
    m_Dialogs.DlgFrames = frames;

    auto* multi = new TMultiOpenDialog(this);
    multi->Filter = RecordingsFilter();
    multi->HelpContext = hcPlots;
    multi->OnFileSelection = TMultiOpenDialog::DataFileDescriber();
    m_Dialogs.DlgOpenMultiplay = multi;

    m_IdleTimer = new QTimer(this);
    m_IdleTimer->setInterval(100);
    connect(m_IdleTimer, &QTimer::timeout, this, &TMainForm::AppIdle);
}

void TMainForm::BuildCommands() {
    m_Menu = new TMainMenu(
        menuBar(), [this](TCommand command) { Run(command); }, this);
    m_Boxes->SetMenu(MMView());
    m_SBPanel->SetPopupMenu(SBPopup());
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) menu->installEventFilter(this);
    MMFileRecent()->installEventFilter(this);
    for (const char* name : {"MMBlocks", "MMEvents"})
        if (QMenu* menu = m_Menu->Menu(name))
            connect(menu, &QMenu::aboutToShow, this, [this] { m_Menu->UpdateEnabled(m_Commands); });

    const TCommandContext context{
        *m_Session,
        m_Settings,
        m_Dialogs,
        this,
        [this](bool asTitle, const QString& text) { ShowStatus(asTitle, text); },
        [this] { return MeterCallbacks(); },
        [this] { return m_Boxes->BlockIndex(m_Boxes->CurrentCell()); },
        [this] { return m_Boxes->View(); },
        [this] { UpdateRecentMenu(); },
    };
    m_FileCommands = std::make_unique<TFileCommands>(context);
    m_EditCommands = std::make_unique<TEditCommands>(context);
    m_BlocksCommands = std::make_unique<TBlocksCommands>(context);
    m_ExportCommands = std::make_unique<TExportCommands>(context);
    m_PlotCommands = std::make_unique<TPlotCommands>(context);
    m_FramesCommands = std::make_unique<TFramesCommands>(context);
    m_DragCommands = std::make_unique<TDragCommands>(context, m_Boxes);
    m_SweepCommands = std::make_unique<TSweepCommands>(context, m_Boxes, hcSweep);
    m_EventsCommands = std::make_unique<TEventsCommands>(context);
    m_FileCommands->AddTo(m_Commands);
    m_EditCommands->AddTo(m_Commands);
    m_BlocksCommands->AddTo(m_Commands);
    m_ExportCommands->AddTo(m_Commands);
    m_PlotCommands->AddTo(m_Commands);
    m_FramesCommands->AddTo(m_Commands);
    m_SweepCommands->AddTo(m_Commands);
    m_EventsCommands->AddTo(m_Commands);
    // The window's own: its layout, options, help and end.
    m_Commands.Add(TCommand::FileExit, [this] { close(); });
    m_Commands.Add(TCommand::ToolsBlocksCount, [this] { m_Boxes->EditLayout(); });
    m_Commands.Add(TCommand::ToolsOptions, [this] { RunOptions(); });
    m_Commands.Add(TCommand::HelpContents, [] { ShowHelpContents(); });
    m_Commands.Add(TCommand::HelpSearch, [] { ShowHelpSearch(); });
    m_Commands.Add(TCommand::HelpAbout, [this] { ShowAboutBox(this); });

    connect(m_Boxes, &TBoxer::DragBlocksRequested, this,
            [this](int selected) { m_DragCommands->StartDrag(selected); });
    connect(m_SBPanel, &TListBtnPanel::BlocksDropped, this, [this](int index) {
        // Only a drag that the grid started here: the same data offered by another program must
        // not move this window's blocks.
        if (m_DragCommands->Dragging()) Guard([&] { DropBlocksOn(index); });
    });

    // The bar and the grid show the session; the title and the menu items follow its news.
    m_Binding = std::make_unique<TSessionBinding>(*m_Session, m_SBPanel, m_Boxes);
    m_Subscription = m_Session->Subscribe([this](const TSessionEvent& event) {
        if (event.Change == TSessionChange::Title) ShowStatus(true, Q(m_Session->Boxes().Title()));
        m_Menu->UpdateEnabled(m_Commands);
    });
    m_Menu->UpdateEnabled(m_Commands);
    ShowGain();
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

void TMainForm::Run(TCommand command) {
    Guard([&] { m_Commands.Run(command); });
}

void TMainForm::OpenFiles(const QStringList& files) {
    m_FileCommands->OpenFiles(files);
}

void TMainForm::OpenRecentFile(int index) {
    m_FileCommands->OpenRecentFile(index);
}

void TMainForm::DropBlocksOn(int index) {
    m_DragCommands->DropOn(index);
}

void TMainForm::ShowStatus(bool asTitle, const QString& text) {
    const QString t = text.isEmpty() ? QStringLiteral("untitled") : text;
    if (asTitle) {
        m_TitleName = Q(TitleNameOf(S(m_Dialogs.DlgSave.InitialDir), S(t)));
        m_PanelText = m_TitleName;
    } else {
        m_TitleStamp = TickCount();
        m_PanelText = t;
    }
    m_SPStatus->setText(Q(StatusPanelText(S(m_PanelText))));
}

void TMainForm::AppIdle() {
    const TBlockList* list = m_Boxes->Blocks();
    m_SPKolvo->setText(
        Q(BlockCounterText(m_Boxes->SelectedCount(), list ? static_cast<int>(list->size()) : 0)));
    m_Menu->UpdateEnabled(m_Commands);
    if (m_PanelText != m_TitleName && TickCount() - m_TitleStamp > 5000)
        ShowStatus(true, m_TitleName);
}

void TMainForm::ShowView(TViewType view) {
    static const char* const kLetters[] = {"R", "L", "N+", "N-"};
    m_SPView->setText(view <= dvNorN ? kLetters[view] : "Err");
}

void TMainForm::ShowGain() {
    // Up to four significant digits in the locale's decimal separator: x1, x2.5, x0.15, x18. The
    // rounding left over by steps of Increment / 100 through 0 reads as 0.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double gain = std::fabs(m_Boxes->Gain()) < 1e-9 ? 0.0 : m_Boxes->Gain();
    const QString text =
        std::fabs(gain) < 10000 ? locale.toString(gain, 'g', 4) : locale.toString(gain, 'f', 0);
    m_SPGain->setText("x" + text);
}

void TMainForm::ShowReadout(const TMouseReadout& r) {
    if (!r.Valid || !r.Block) {
        m_SPMouse->setText("-");
        return;
    }
    // The locale's decimal separator, but no digit grouping: 2500.00, not 2,500.00.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const TAxisUnits units = ReadoutUnitsOf(r, m_Settings.XTitle, m_Settings.YTitle);
    // A ratio (the normalised views) has no unit.
    QString text =
        QString("%1 %2 : %3")
            .arg(locale.toString(r.Time, 'f', 2), Q(units.Time), locale.toString(r.Value, 'f', 2));
    if (!units.Value.empty()) text += " " + Q(units.Value);
    m_SPMouse->setText(text);
}

TExportMeter TMainForm::MeterCallbacks() {
    TExportMeter meter;
    meter.Begin = [this](const std::string& caption, std::int64_t total) {
        m_Meteo->SetCaption(QString::fromStdString(caption));
        m_Meteo->SetTotal(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
        m_Meteo->SetCompleted(0);
        m_Meteo->setGeometry(0, 0, m_SPStatus->width(), m_SPStatus->height());
        m_Meteo->show();
        m_Meteo->repaint();
    };
    meter.Step = [this](std::int64_t done) {
        m_Meteo->SetCompleted(static_cast<std::int32_t>(std::min<std::int64_t>(done, INT32_MAX)));
        // A command that keeps the event loop waiting draws the meter itself, now and then.
        if (const qint64 now = TickCount(); now - m_MeterShown >= 50) {
            m_MeterShown = now;
            m_Meteo->repaint();
        }
    };
    meter.End = [this] {
        m_Meteo->SetCompleted(0);
        m_Meteo->hide();
    };
    return meter;
}

void TMainForm::UpdateRecentMenu() {
    QMenu* menu = MMFileRecent();
    menu->clear();
    const auto& recent = m_Settings.RecentFiles;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // "&1 /data/sweep01.dat"; an "&" of the path is shown, not taken for a mnemonic.
        QString caption = Q(recent[i]);
        caption.replace('&', "&&");
        QAction* item = menu->addAction(
            (i < 9 ? QString("&%1 ").arg(i + 1) : QString("%1 ").arg(i + 1)) + caption);
        const int index = static_cast<int>(i);
        connect(item, &QAction::triggered, this,
                [this, index] { Guard([&] { OpenRecentFile(index); }); });
    }
    menu->setEnabled(!recent.empty());
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    TPlaceForm::resizeEvent(event);
    m_Meteo->setGeometry(0, 0, m_SPStatus->width(), m_SPStatus->height());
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

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!TDragCommands::DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!TDragCommands::DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QStringList files = TDragCommands::DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop has ended: loading may ask "Try repair?", and the program that the
    // files came from waits for the drop to end.
    QTimer::singleShot(0, this, [this, files] { Guard([&] { OpenFiles(files); }); });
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
        m_Session->LoadFrames(m_Files.FramesFile);
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
    }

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
    m_SweepCommands->KeepPlacementIn(m_Files.SettingsFile);

    setWindowTitle(QApplication::applicationName());
    ShowStatus(true, "");
    m_IdleTimer->start();
    m_Session->ClearClipboard();
    UpdateRecentMenu();
    // The first file of the command line opens as File > Open opens one.
    if (!arguments.isEmpty()) Guard([&] { OpenFiles({arguments.front()}); });
}

void TMainForm::ApplySettings() {
    const TSettings& s = m_Settings;
    if (s.PlaceMain == TSettings{}.PlaceMain) {
        // No place of its own saved (the first run): room for the labels of the panes, centred.
        const QSize size =
            FittedClientSize(kFirstRunSize, ScreenAreaOf(frameGeometry()), kFirstRunSize);
        LoadPlacement(QString("1,1,%1,%2,p").arg(size.width()).arg(size.height()), this);
    } else {
        LoadPlacement(Q(s.PlaceMain), this);
    }
    m_Dialogs.DlgFrames->SetPlacement(Q(s.PlaceFrames));
    ApplyGridOptions();
    SetExportExtension(m_Dialogs.DlgExpo, Q(s.ExpoExt));
    m_Dialogs.DlgOpen.InitialDir = DialogDir(s.InDir);
    m_Dialogs.DlgSave.InitialDir = DialogDir(s.OutDir);
    m_Dialogs.DlgExpo.InitialDir = DialogDir(s.ExpDir);
    m_Dialogs.DlgOpenMultiplay->SetInitialDir(DialogDir(s.MInDir));
    m_Dialogs.DlgOpenMultiplay->SetTextFilesDir(DialogDir(s.TxtDir));
    TPlot::SetNewWindowAxes(s.PlotAxes);
    m_Session->SetReadOptions(TReadOptions{':', static_cast<double>(s.SegmentMs)});
    m_Boxes->update();
}

void TMainForm::ApplyGridOptions() {
    const TSettings& s = m_Settings;
    m_Boxes->SetBlackWhite(s.BlackWhite);
    m_Boxes->SetLayout(s.Columns, s.Rows);
    m_Boxes->SetShowTime(s.ShowTime);
    m_Boxes->SetShowComment(s.ShowComment);
    m_Boxes->SetShowGrid(s.ShowGrid);
    m_Boxes->SetGridVertical(s.GridVertical);
    m_Boxes->SetGridHorisontal(s.GridHorisontal);
    m_Boxes->SetIncrement(s.Increment);
    m_Boxes->SetStretchToPane(s.StretchToPane);
}

void TMainForm::CollectSettings() {
    TSettings& s = m_Settings;
    s.PlaceMain = S(SavePlacement(*this));
    s.PlaceFrames = S(m_Dialogs.DlgFrames->Placement());
    s.BlackWhite = m_Boxes->BlackWhite();
    s.Columns = m_Boxes->Columns();
    s.Rows = m_Boxes->Rows();
    s.ShowTime = m_Boxes->ShowTime();
    s.ShowComment = m_Boxes->ShowComment();
    s.ShowGrid = m_Boxes->ShowGrid();
    s.GridVertical = static_cast<std::uint8_t>(m_Boxes->GridVertical());
    s.GridHorisontal = static_cast<std::uint8_t>(m_Boxes->GridHorisontal());
    s.Increment = static_cast<std::uint8_t>(m_Boxes->Increment());
    s.StretchToPane = m_Boxes->StretchToPane();
    s.ExpoExt = S(m_Dialogs.DlgExpo.DefaultSuffix);
    s.InDir = S(m_Dialogs.DlgOpen.InitialDir);
    s.OutDir = S(m_Dialogs.DlgSave.InitialDir);
    s.ExpDir = S(m_Dialogs.DlgExpo.InitialDir);
    s.MInDir = S(m_Dialogs.DlgOpenMultiplay->InitialDir());
    s.TxtDir = S(m_Dialogs.DlgOpenMultiplay->TextFilesDir());
}

void TMainForm::RunOptions() {
    CollectSettings();
    const bool axes = m_Settings.PlotAxes;
    if (!RunOptionsDialog(this, m_Settings)) return;
    // Only what the dialog edits: the window stays where it is.
    ApplyGridOptions();
    m_Session->SetReadOptions(TReadOptions{':', static_cast<double>(m_Settings.SegmentMs)});
    // A change of the plots' axes goes to the open plot windows too.
    TPlot::SetNewWindowAxes(m_Settings.PlotAxes);
    if (m_Settings.PlotAxes != axes)
        for (QWidget* plot : TPlotWindows::Instance().Plots())
            if (auto* p = qobject_cast<TPlot*>(plot)) p->SetAxes(m_Settings.PlotAxes);
    SaveSettings();
    m_Boxes->update();
}

void TMainForm::SaveSettings() {
    // A frames file that cannot be written does not cost the settings: they are written all the
    // same, and the frames file's error is reported after them.
    std::exception_ptr framesError;
    try {
        m_Session->SaveFrames(m_Files.FramesFile);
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
    m_SweepCommands->CloseAll();
    // The program ends with its main window: the help window goes too, or it would keep the
    // program running.
    CloseHelpWindow();
    // A file that cannot be written is reported with its name; the program ends all the same.
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()));
    }
    m_IdleTimer->stop();
    m_Session->ClearClipboard();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormDestroy();
    event->accept();
}
