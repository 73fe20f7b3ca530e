// TMainForm: the main window, the shell around the session: the box grid, the box bar, the status
// panels, the menus whose commands act on the session, the idle work, help, and the settings and
// frames files of a run.
#pragma once

#include "app/HelpContexts.h"
#include "app/commands/BlocksCommands.h"
#include "app/commands/DragCommands.h"
#include "app/commands/EditCommands.h"
#include "app/commands/EventsCommands.h"
#include "app/commands/ExportCommands.h"
#include "app/commands/FileCommands.h"
#include "app/commands/FramesCommands.h"
#include "app/commands/PlotCommands.h"
#include "app/commands/SweepCommands.h"
#include "app/commands/TCommandTable.h"
#include "core/export/TExportMeter.h"
#include "core/session/TSession.h"
#include "core/settings/TProgramFiles.h"
#include "core/settings/TSettings.h"
#include "core/view/MouseReadout.h"
#include "gui/base/TPlaceForm.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class TBoxer;
class TFramesDialog;
class TListBtnPanel;
class TMainMenu;
class TMultiOpenDialog;
class TNeatoMeter;
class TSessionBinding;

class TMainForm : public TPlaceForm {
    Q_OBJECT
public:
    // files: where the settings and frames files live; arguments: the command line without the
    // program name (the first one, if any, is opened as File > Open opens a file). Reads the
    // settings and frames files.
    TMainForm(const TProgramFiles& files, const QStringList& arguments, QWidget* parent = nullptr);
    // Saves the frames file and the settings file.
    ~TMainForm() override;

    // The parts of the window.
    TBoxer* Boxes() const { return m_Boxes; }
    TListBtnPanel* SBPanel() const { return m_SBPanel; }
    QLabel* SPKolvo() const { return m_SPKolvo; }
    QLabel* SPView() const { return m_SPView; }
    // The gain of the view on show, "x2.5".
    QLabel* SPGain() const { return m_SPGain; }
    QLabel* SPMouse() const { return m_SPMouse; }
    QLabel* SPStatus() const { return m_SPStatus; }
    TNeatoMeter* Meteo() const { return m_Meteo; }
    QMenuBar* MM() const;
    QMenu* MMView() const;
    // File > Recent Files: the most recent first.
    QMenu* MMFileRecent() const;
    QMenu* SBPopup() const;
    TFramesDialog* DlgFrames() const { return m_Dialogs.DlgFrames; }
    TMultiOpenDialog* DlgOpenMultiplay() const { return m_Dialogs.DlgOpenMultiplay; }
    // The open, save and export dialogs' titles, filters, default extensions and folders.
    TCommandDialogs& Dialogs() { return m_Dialogs; }
    // The menu item of that name ("MMFileOpen", ...); nullptr for an unknown name.
    QAction* MenuItem(const QString& name) const;

    // What the user works on.
    TSession& Session() { return *m_Session; }
    // The current box's list; nullptr when there is none.
    TBlockList* CurrentList() { return m_Session->Boxes().Current(); }
    const TCommandTable& Commands() const { return m_Commands; }
    // Runs command as its menu item or key does: only when it can run now; an error that leaves it
    // is shown in a message box and the window goes on.
    void Run(TCommand command);

    // A title (asTitle) or a transient message in the status panel, in capitals.
    void ShowStatus(bool asTitle, const QString& text);
    // The idle work: the block counter, the menu items that follow what the commands can do, and
    // the title back 5000 ms after a transient message.
    void AppIdle();
    // Files dropped on the window and the command line open this way (as File > Open).
    void OpenFiles(const QStringList& files);
    void OpenRecentFile(int index);
    // The grid's blocks dropped on box index (what a drop of the grid's drag does).
    void DropBlocksOn(int index);
    // Writes the frames file, then the settings file; the settings file also when the frames file
    // fails, whose error is then thrown.
    void SaveSettings();

    const QString& TitleName() const { return m_TitleName; }
    const TSettings& Settings() const { return m_Settings; }
    TSettings& Settings() { return m_Settings; }
    const TProgramFiles& ProgramFiles() const { return m_Files; }
    // Applies the grid options, unit texts, dialog folders and read options of Settings() to the
    // window.
    void ApplySettings();

    // The milliseconds clock of the status panel's title restore (tests move it on).
    void SetClockOffset(qint64 ms) { m_ClockOffset = ms; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void BuildCommands();
    void FormCreate(const QStringList& arguments);
    void FormDestroy();
    void Guard(const std::function<void()>& command);
    void ReportError(const QString& text);
    void UpdateRecentMenu();
    void ShowView(TViewType view);
    void ShowGain();
    void ShowReadout(const TMouseReadout& readout);
    void CollectSettings();
    // The grid view's options of Settings(): display, layout, accessories, ticks, scale step.
    void ApplyGridOptions();
    void RunOptions();
    int HelpContextOf(QWidget* widget) const;
    // The export commands' meter: Meteo shown over the status panel while an export runs.
    TExportMeter MeterCallbacks();
    qint64 TickCount() const;

    TProgramFiles m_Files;
    TSettings m_Settings;
    // Declared before everything that shows or changes it, so that it goes last.
    std::unique_ptr<TSession> m_Session;
    TCommandDialogs m_Dialogs;

    TBoxer* m_Boxes = nullptr;
    TListBtnPanel* m_SBPanel = nullptr;
    QLabel* m_SPKolvo = nullptr;
    QLabel* m_SPView = nullptr;
    QLabel* m_SPGain = nullptr;
    QLabel* m_SPMouse = nullptr;
    QLabel* m_SPStatus = nullptr;
    TNeatoMeter* m_Meteo = nullptr;
    TMainMenu* m_Menu = nullptr;
    std::unique_ptr<TSessionBinding> m_Binding;
    TSessionObservers::TSubscription m_Subscription;

    TCommandTable m_Commands;
    std::unique_ptr<TFileCommands> m_FileCommands;
    std::unique_ptr<TEditCommands> m_EditCommands;
    std::unique_ptr<TBlocksCommands> m_BlocksCommands;
    std::unique_ptr<TExportCommands> m_ExportCommands;
    std::unique_ptr<TPlotCommands> m_PlotCommands;
    std::unique_ptr<TFramesCommands> m_FramesCommands;
    std::unique_ptr<TDragCommands> m_DragCommands;
    std::unique_ptr<TSweepCommands> m_SweepCommands;
    std::unique_ptr<TEventsCommands> m_EventsCommands;

    qint64 m_TitleStamp = 0;
    QString m_TitleName;
    QString m_PanelText;
    QTimer* m_IdleTimer = nullptr;
    QElapsedTimer m_Clock;
    qint64 m_ClockOffset = 0;
    qint64 m_MeterShown = 0; // when the meter was last drawn during a long command, ms
    bool m_Destroyed = false;
};
