// TMainForm: start and exit: the settings and frames files read, applied, collected and written.
#include "app/TMainForm.h"

#include "app/TMainFormParts.h"
#include "core/base/Errors.h"
#include "core/frames/TFrameSet.h"
#include "gui/base/THelpWindow.h"
#include "gui/controls/TMultiOpenDialog.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include <exception>

namespace {

QString DialogDir(const std::string& dir) {
    QString d = Q(dir);
    while (d.size() > 1 && d.endsWith('/')) d.chop(1);
    return d;
}

} // namespace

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
    UpdateRecentMenu();
    if (!arguments.isEmpty())
        Guard([&] {
            if (AddBox(arguments.front())) AddRecentFile(arguments.front());
        });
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
    TPlot::SetNewWindowAxes(s.PlotAxes);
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
    m_BlockClipboard.clear();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormDestroy();
    event->accept();
}
