// TSweepCommands: opening sweep windows and keeping them in step with the grid.
#include "app/commands/SweepCommands.h"

#include "core/session/TSession.h"
#include "core/settings/TSettings.h"
#include "gui/sweep/SweepFitMarks.h"
#include "gui/sweep/SweepMeasureMarks.h"
#include "gui/sweep/TSweepWindow.h"
#include "gui/view/TBoxer.h"

#include <QScrollBar>

#include <algorithm>
#include <exception>

// Opens blocks of the grid in sweep windows and passes the grid's changes on to them. The
// constructor connects the grid's signals and the session's box change to FollowGrid, which moves
// just the windows that follow; a change of view goes to every window. The windows are held as
// QPointers, so one that has gone reads as null and is skipped. Mark sources and placement hooks
// belong to the TSweepWindow class and are shared by all windows; they refer to the settings,
// which must outlive them. The destructor therefore clears them once the windows are closed.
TSweepCommands::TSweepCommands(const TCommandContext& context, TBoxer* grid, int helpContext)
    : m_Context(context), m_HelpContext(helpContext) {
    connect(grid, &TBoxer::OpenBlockRequested, this, [this](int index) {
        // Qt does not support exceptions that leave a slot, so a failure to open is shown as a
        // message here.
        try {
            Open(index);
        } catch (const std::exception& e) {
            m_Context.ReportError(QString::fromStdString(e.what()));
        }
    });
    // The grid's current block changes with a press on a cell, a scroll and another box.
    connect(grid, &TBoxer::MouseDown, this, [this] { FollowGrid(); });
    connect(grid->ScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowGrid(); });
    connect(grid, &TCustomBlockPainter::ViewChange, this, [this](TViewType view) {
        for (TSweepWindow* window : Windows()) window->SetView(view);
    });
    m_Subscription = m_Context.Session.Subscribe([this](const TSessionEvent& event) {
        if (event.Change == TSessionChange::CurrentBox) FollowGrid();
    });
    // The windows mark the measured points of their frames and draw the curves fitted to their
    // Tau frames, with the Options as they are.
    const TSettings& settings = m_Context.Settings;
    // Captures the settings by reference and reads them at each call, so the marks use the options
    // of that moment rather than those at construction.
    const auto options = [&settings] { return settings.Export.Measure; };
    TSweepWindow::SetMarkSource(MeasureMarkSource(options));
    TSweepWindow::AddMarkSource(FitCurveMarkSource(options));
}

TSweepCommands::~TSweepCommands() {
    // The order matters: the session stops calling in first, then the windows go while the hooks
    // can still store their placement, and only then are the hooks and mark sources removed.
    m_Subscription.Reset();
    CloseAll();
    TSweepWindow::SetPlacementHooks({});
    TSweepWindow::SetMarkSource({});
}

void TSweepCommands::AddTo(TCommandTable& table) {
    // The second function tells whether the current cell has a block. Open makes the same test, so
    // running the command without one just yields null.
    table.Add(
        TCommand::ViewSweep, [this] { OpenCurrent(); },
        [this] { return CanOpen(m_Context.Block()); });
}

bool TSweepCommands::CanOpen(int index) const {
    const TBlockList* current = m_Context.Session.Boxes().Current();
    // With 3 blocks the indexes 0 to 2 pass, while -1 and 3 are refused.
    return current && index >= 0 && index < static_cast<int>(current->size());
}

TSweepWindow* TSweepCommands::Open(int index) {
    if (!CanOpen(index)) return nullptr;
    TSweepSettings settings;
    // The view and the titles are copied as they are now, while the three option functions below
    // read the settings whenever the window calls them.
    settings.View = m_Context.ViewOf();
    settings.TimeTitle = m_Context.Settings.XTitle;
    settings.ValueTitle = m_Context.Settings.YTitle;
    const TSettings& options = m_Context.Settings;
    settings.ExportOptions = [&options] { return options.Export; };
    settings.EventOptions = [&options] { return options.Events; };
    settings.EventExtract = [&options] { return options.EventExtract; };
    settings.HelpContext = m_HelpContext;
    auto* window =
        new TSweepWindow(m_Context.Session, m_Context.Session.Boxes().ItemIndex(), index, settings);
    // Drops the entries of windows already gone, so the list does not grow with every window ever
    // opened.
    std::erase_if(m_Windows, [](const QPointer<TSweepWindow>& w) { return w.isNull(); });
    m_Windows.emplace_back(window);
    connect(window, &TSweepWindow::FollowChanged, this, [this](bool on) {
        // A window that starts to follow moves to the current block at once instead of waiting for
        // the next change in the grid.
        if (on) FollowGrid();
    });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

TSweepWindow* TSweepCommands::OpenCurrent() {
    return Open(m_Context.Block());
}

std::vector<TSweepWindow*> TSweepCommands::Windows() const {
    std::vector<TSweepWindow*> windows;
    for (const QPointer<TSweepWindow>& w : m_Windows)
        if (w) windows.push_back(w);
    return windows;
}

// Entries of windows already gone hold null, and deleting null does nothing.
void TSweepCommands::CloseAll() {
    // The last opened first, as the plot windows go.
    for (auto it = m_Windows.rbegin(); it != m_Windows.rend(); ++it) delete it->data();
    m_Windows.clear();
}

void TSweepCommands::FollowGrid() {
    const int box = m_Context.Session.Boxes().ItemIndex();
    const int block = m_Context.Block();
    for (TSweepWindow* window : Windows())
        if (window->Follow()) window->FollowBlock(box, block);
}

void TSweepCommands::KeepPlacementIn(const std::filesystem::path& settingsFile) {
    TPlotPlacementHooks hooks;
    hooks.Load = [settingsFile] {
        try {
            // A placement that cannot be read gives an empty text, so a window still opens.
            return QString::fromStdString(ReadWindowPlacement(settingsFile, kKeySweep));
        } catch (const std::exception&) {
            return QString();
        }
    };
    const TSettings& settings = m_Context.Settings;
    const TCommandContext context = m_Context;
    hooks.Store = [settingsFile, &settings, context](const QString& text) {
        // Tested when a window hands back its placement, so switching the option off also covers
        // windows already open.
        if (!settings.SavePlacePlot) return;
        try {
            WriteWindowPlacement(settingsFile, kKeySweep, text.toStdString());
        } catch (const std::exception& e) {
            context.ReportError(QString::fromStdString(e.what()));
        }
    };
    TSweepWindow::SetPlacementHooks(hooks);
}
