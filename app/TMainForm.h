// TMainForm: the main window: the box grid, the box bar, the status panels, the main menu and
// the handlers of its commands.
#pragma once

#include "core/boxes/TReferenceBlock.h"
#include "core/datafiles/TFileReader.h"
#include "core/export/TExportMeter.h"
#include "core/export/TViewSettings.h"
#include "core/model/TBlock.h"
#include "core/settings/TProgramFiles.h"
#include "core/settings/TSettings.h"
#include "gui/base/TPlaceForm.h"
#include "gui/base/TQuestions.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <string_view>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class TBoxer;
class TFramesDialog;
class TListBtnPanel;
class TMultiOpenDialog;
class TNeatoMeter;
struct TBoxPrompts;

// The topics of the help window, by the part of the window the user is in.
enum THelpContext : int {
    hcBoxes = 1,  // the grid, the box bar, the status area; also Help > Contents
    hcFile = 2,   // File menu, the open and save dialogs
    hcEdit = 3,   // Edit menu
    hcView = 4,   // View menu
    hcExport = 5, // Export menu, the export dialog
    hcTools = 6,  // Tools menu
    hcPlots = 7,  // Plots submenu, the multi-file open dialog
    hcAbout = 8,  // About
    hcFrames = 9, // the frames editor
};

class TMainForm : public TPlaceForm {
    Q_OBJECT
public:
    // files: where the settings and frames files live; arguments: the command line without the
    // program name (the first one, if any, is loaded into a box). Runs FormCreate.
    TMainForm(const TProgramFiles& files, const QStringList& arguments, QWidget* parent = nullptr);
    // Runs FormDestroy: saves the frames file and the settings file.
    ~TMainForm() override;

    // Published components.
    TBoxer* Boxes = nullptr;
    QWidget* SP = nullptr;
    TListBtnPanel* SBPanel = nullptr;
    QLabel* SPKolvo = nullptr;
    QLabel* SPView = nullptr;
    QLabel* SPMouse = nullptr;
    QLabel* SPStatus = nullptr;
    TNeatoMeter* Meteo = nullptr;
    QMenuBar* MM = nullptr;
    QMenu* MMView = nullptr;
    QMenu* MMFileRecent = nullptr; // File > Recent Files: the most recent first
    QMenu* SBPopup = nullptr;
    TFramesDialog* DlgFrames = nullptr;
    TMultiOpenDialog* DlgOpenMultiplay = nullptr;
    // The open and save dialogs: their titles, filters, default extensions and folders.
    TFileRequest DlgOpen;
    TFileRequest DlgSave;
    TFileRequest DlgExpo;

    // The menu item of that name ("MMFileOpen", ...); nullptr for an unknown name.
    QAction* MenuItem(const QString& name) const;

    // Menu handlers: each runs the command of its item's Tag; a Tag it does not list does nothing.
    // An exception that leaves a command is shown in a message box and the window goes on.
    void MMFileClick(int tag);
    void MMEditClick(int tag);
    void MMSelectClick(int tag);
    void MMExportToPlot(int tag);
    void MMExportToFile(int tag);
    // The CSV tables of the current box, as tervako-batch blocks --csv (1) and frames --csv (2)
    // write them for a file.
    void MMExportToCsv(int tag);
    void MMExportSetFramesClick();
    void MMToolsClick(int tag);
    void MMToolsPlotsClick(int tag);
    void MMHelpClick(int tag);
    // The Blocks menu: 1 Average, 2 Average with SD, 3 Subtract Baseline, 4 Set Reference,
    // 5 Subtract Reference.
    void MMBlocksClick(int tag);
    // Whether the Blocks command of tag can run now; its menu item is enabled exactly then.
    bool BlocksCommandEnabled(int tag);
    // The marked reference block, checked against the boxes there are.
    const TReferenceBlock& Reference();

    // A title (asTitle) or a transient message in the status panel, in capitals.
    void ShowStatus(bool asTitle, const QString& text);
    // The idle work: the block counter, and the title back 5000 ms after a transient message.
    void AppIdle();
    // Appends one box from a file (or an empty "Data" + n box for an empty name); the current
    // box does not change. True when a box was made.
    bool AddBox(const QString& fileName);
    // What File > Open does with the chosen file, for several files: all boxes discarded, a box
    // for each file in order, the first new one current, the title named after the first file.
    // Files dropped onto the window and File > Recent Files open this way.
    void OpenFiles(const QStringList& files);
    // File > Recent Files, item index (0 the most recent): opens that file; a file that is gone is
    // reported (" not exists!") and leaves the list.
    void OpenRecentFile(int index);
    // Writes the frames file, then the settings file; the settings file also when the frames file
    // fails, whose error is then thrown.
    void SaveSettings();

    // State read by the commands and the tests.
    int BoxCounter() const { return m_BoxCounter; }
    const QString& TitleName() const { return m_TitleName; }
    const TSettings& Settings() const { return m_Settings; }
    TSettings& Settings() { return m_Settings; }
    const TBlockList& BlockClipboard() const { return m_BlockClipboard; }
    const TProgramFiles& ProgramFiles() const { return m_Files; }
    // The list of the current box; nullptr when there is none.
    TBlockList* CurrentList() const;
    // The box bar's blocks moved by a drop on box index (what a drop of the grid's drag does).
    void DropBlocksOn(int index);
    // The readout of the status panel for a mouse position inside cell blockNum.
    void BoxesBoxesMouseEvent(int blockNum, int x, int y);
    // How files are read into boxes: the segment length of Settings().
    TReadOptions ReadOptions() const {
        return TReadOptions{':', static_cast<double>(m_Settings.SegmentMs)};
    }
    // Applies the grid options, unit texts and dialog folders of Settings() to the window.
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
    void BuildMenu();
    // The Blocks menu's items follow what the commands can do; a closed box drops its reference.
    void BuildBlocksMenu();
    void UpdateBlocksMenu();
    // The results of a Blocks command as a new box after the others, made current.
    void AddResultBox(std::string_view mark, TBlockList results, const QString& status);
    void FormCreate(const QStringList& arguments);
    void FormDestroy();
    void Guard(const std::function<void()>& command);
    void ReportError(const QString& text);
    TBoxPrompts Prompts();
    void DiscardAllBoxes();
    void OpenSelectedFiles(const QStringList& files);
    // The items of File > Recent Files from Settings().RecentFiles.
    void UpdateRecentMenu();
    void AddRecentFile(const QString& file);
    void BoxesViewChange(int view);
    void BoxesMouseDown(int selectedCount);
    void CollectSettings();
    // The grid view's options of Settings(): display, layout, accessories, ticks, scale step.
    void ApplyGridOptions();
    int HelpContextOf(QWidget* widget) const;
    // The export commands' meter: Meteo shown over the status panel while an export runs.
    TExportMeter MeterCallbacks();
    // The view, baseline and normalisation windows of the grid, copied when an export starts.
    TViewSettings ViewSettings() const;
    // "Error during exporting to Plot" in the status panel, then the error's own message.
    void ExportFailed(const std::exception& error);
    QRect WorkArea() const;
    QPixmap DragCursor(bool many) const;
    qint64 TickCount() const;

    TProgramFiles m_Files;
    TSettings m_Settings;
    int m_BoxCounter = 1;
    qint64 m_TitleStamp = 0;
    QString m_TitleName;
    QString m_PanelText;
    TBlockList m_BlockClipboard;
    TReferenceBlock m_Reference;
    QTimer* m_IdleTimer = nullptr;
    QElapsedTimer m_Clock;
    qint64 m_ClockOffset = 0;
    bool m_Destroyed = false;
    // While the grid's drag of blocks runs; drops of any other drag are refused.
    bool m_DraggingBlocks = false;
};

// The one main window, for the modules that reach it (plot windows, exports).
extern QPointer<TMainForm> MainForm;
