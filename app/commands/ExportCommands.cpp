// TExportCommands: the text and CSV exports of the current box.
#include "app/commands/ExportCommands.h"

#include "core/export/BlocksExport.h"
#include "core/export/CsvTables.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FitsCsv.h"
#include "core/export/FramesExport.h"
#include "core/export/TViewSettings.h"
#include "core/session/TSession.h"
#include "core/settings/TSettings.h"
#include "gui/base/DialogFilters.h"
#include "gui/base/FilePaths.h"

#include <QFileInfo>
#include <QLocale>

#include <langinfo.h>

namespace {

// The locale's decimal separator and long time format, as the text exports write them.
TTextFormat LocaleTextFormat() {
    // Returned by value for each export, so a locale change between two exports shows in the
    // second.
    TTextFormat format;
    format.DecimalSeparator = QLocale().decimalPoint().toStdString();
    // This asks the C library's locale, while the separator above comes from Qt's default locale.
    // The two are set separately, so changing one alone leaves the other part of the format as it
    // was.
    format.TimePattern = nl_langinfo(T_FMT);
    return format;
}

// Lets the exports work on a reference without testing for null: without a current box they get
// the static empty list, which stays valid after the return.
const TBlockList& CurrentOrNone(const TSession& session) {
    static const TBlockList kNoBlocks;
    const TBlockList* current = session.Boxes().Current();
    return current ? *current : kNoBlocks;
}

} // namespace

void SetUpExportDialog(TFileRequest& dialog) {
    dialog.Title = "Export Data to Text File";
    dialog.Filters =
        DialogFilters("Text files (*.txt)|*.txt|Text for Origin (*.dat)|*.dat|All files (*.*)|*");
    SetExportExtension(dialog, "txt");
}

void SetExportExtension(TFileRequest& dialog, const QString& extension) {
    dialog.DefaultSuffix = extension;
    // The indexes follow the order of the filters in SetUpExportDialog, so the two must change
    // together: "dat" gives 1, the second filter, and "csv" gives 2. The comparison is
    // case-sensitive, so "TXT" also gives 2.
    dialog.FilterIndex = extension == "txt" ? 0 : extension == "dat" ? 1 : 2;
}

void TExportCommands::AddTo(TCommandTable& table) {
    // The handlers capture this, so the object must live as long as the table can run them.
    table.Add(TCommand::ExportBlocksFile, [this] { BlocksToFile(); });
    table.Add(TCommand::ExportFramesFile, [this] { FramesToFile(); });
    table.Add(TCommand::ExportBlocksCsv, [this] { BlocksToCsv(); });
    table.Add(TCommand::ExportFramesCsv, [this] { FramesToCsv(); });
    table.Add(TCommand::ExportFitsCsv, [this] { FitsToCsv(); });
}

std::string TExportCommands::BoxCaption() const {
    const TBoxSet& boxes = m_Context.Session.Boxes();
    return boxes.ItemIndex() >= 0 ? boxes.ShownName(boxes.ItemIndex()) : std::string();
}

// The request is taken by value: the name and the overwrite prompt set here stay out of the
// caller's dialog. The choice goes back in TTarget, and the caller decides when to store it. A bad
// X leaves by exception, so callers run this inside their try.
std::optional<TExportCommands::TTarget> TExportCommands::AskTarget(TFileRequest request,
                                                                   const std::string& suffix,
                                                                   const std::string& extension,
                                                                   bool askX) {
    request.FileName = QString::fromStdString(ProposedExportName(BoxCaption(), suffix, extension));
    // This must come before the folder is put in front, or the folder's own separators would be
    // replaced too. With the folder "/data", a proposed "a/b.txt" becomes "a_b.txt" and then
    // "/data/a_b.txt".
    request.FileName.replace('/', '_');
    if (!request.InitialDir.isEmpty())
        request.FileName = request.InitialDir + "/" + request.FileName;
    request.OverwritePrompt = true;
    if (!m_Context.Ask().SaveFile(m_Context.Window, request)) {
        m_Context.Status(false, kExportCancelledText);
        return std::nullopt;
    }
    TTarget target{ToPath(request.FileName), kDefaultX, request.FilterIndex,
                   QFileInfo(request.FileName).absolutePath()};
    if (askX) {
        QString text = "3000";
        // The default is set again on a cancel, so nothing typed before it can count as the
        // answer.
        if (!m_Context.Ask().InputQuery(m_Context.Window, "Input X",
                                        "use only for current, else X=3000", text))
            text = "3000";
        // X is read with the same decimal separator that LocaleTextFormat gives the exports: where
        // that is a comma, one and a half is typed "1,5".
        const auto x = ParseX(text.toStdString(), QLocale().decimalPoint().toStdString());
        if (!x)
            throw EExportError("'" + text.toStdString() + "' is not a valid floating point value");
        FrameFactor(*x); // X = 0 fails here, before the file is touched
        target.X = *x;
    }
    return target;
}

// The list is prepared before the file is asked for, so an exception from PrepareExport ends the
// command without a dialog. From there on, a cancel returns quietly after AskTarget has set the
// status, and an exception goes to ExportFailed.
void TExportCommands::BlocksToFile() {
    const TExportMeter meter = m_Context.Progress();
    try {
        TExpoList list;
        PrepareExport(CurrentOrNone(m_Context.Session), list, meter);
        const TFrameSet& frames = m_Context.Session.Frames();
        // The view goes together with the spans of frames 0 and 1, and both writers below get the
        // same three values.
        const TViewSettings view{m_Context.ViewOf(), frames.Frame(0).Span, frames.Frame(1).Span};
        TCommandDialogs& dialogs = m_Context.Dialogs;
        const auto target = AskTarget(dialogs.DlgExpo, BlocksExportSuffix(view.View),
                                      dialogs.DlgExpo.DefaultSuffix.toStdString(), false);
        if (!target) return;
        const TExportOptions& options = m_Context.Settings.Export;
        // Only the table form receives the options, the locale's format and the meter. The long
        // form is written from the view and the list alone, so a change to the text format does
        // not reach it through this call.
        const std::string result =
            options.ExportAsTable
                ? ExportBlocks(target->File, view, list, options, LocaleTextFormat(), meter)
                : ExportBlocksLong(target->File, view, list);
        // This stands after the writer on purpose: when the writer throws, these lines are skipped
        // and the next dialog opens with the folder and filter it had before.
        dialogs.DlgExpo.InitialDir = target->Folder;
        dialogs.DlgExpo.FilterIndex = target->FilterIndex;
        m_Context.Status(false, QString::fromStdString(result));
    } catch (const std::exception& e) {
        m_Context.ExportFailed(e);
    }
}

// Runs in the same order as BlocksToFile, but has AskTarget ask for X too. X is passed to
// ExportFrames as typed, whereas FramesToCsv passes FrameFactor of it.
void TExportCommands::FramesToFile() {
    const TExportMeter meter = m_Context.Progress();
    try {
        TExpoList list;
        PrepareExport(CurrentOrNone(m_Context.Session), list, meter);
        TCommandDialogs& dialogs = m_Context.Dialogs;
        const auto target = AskTarget(dialogs.DlgExpo, kFramesExportSuffix,
                                      dialogs.DlgExpo.DefaultSuffix.toStdString(), true);
        if (!target) return;
        const std::string result =
            ExportFrames(target->File, m_Context.Session.Frames(), list, m_Context.Settings.Export,
                         target->X, LocaleTextFormat(), meter);
        dialogs.DlgExpo.InitialDir = target->Folder;
        dialogs.DlgExpo.FilterIndex = target->FilterIndex;
        m_Context.Status(false, QString::fromStdString(result));
    } catch (const std::exception& e) {
        m_Context.ExportFailed(e);
    }
}

namespace {

// The CSV tables' own save dialog, in the export folder.
TFileRequest CsvRequest(const TFileRequest& exportRequest) {
    // Working on a copy keeps the CSV title, filters and suffix out of the text exports' dialog,
    // while the folder they last used carries over.
    TFileRequest request = exportRequest;
    request.Title = "Export to CSV";
    request.Filters = {"CSV files (*.csv)", "All files (*)"};
    request.FilterIndex = 0;
    request.DefaultSuffix = "csv";
    return request;
}

} // namespace

// The shared frame of the three CSV exports: it checks the box, asks for the target, finds the
// name for the file column and reports the outcome. The write function only has to produce the
// table and return the status text, and it may throw to signal a failure.
void TExportCommands::BoxTableToCsv(const std::string& suffix, bool askX,
                                    const TBoxTableWriter& write) {
    try {
        const TBlockList& box = CurrentOrNone(m_Context.Session);
        // Checked before the dialog, so no file is asked for in vain. CurrentOrNone gives an empty
        // list when there is no box, so passing this test also means that a current box exists for
        // the lookup by ItemIndex below.
        if (box.empty()) throw EExportError("The box holds no blocks to export");
        const auto target = AskTarget(CsvRequest(m_Context.Dialogs.DlgExpo), suffix, "csv", askX);
        if (!target) return;
        const TBoxSet& boxes = m_Context.Session.Boxes();
        const TBox& source = boxes.Box(boxes.ItemIndex());
        // The file column: the box's recording, or its name for a box made in the program.
        const std::string name = source.Source.empty() ? BoxCaption() : source.Source.string();
        const std::string result = write(*target, name, box);
        // Only the folder is kept. The filter index counts in the CSV request's own list, where 1
        // is "All files", while in DlgExpo 1 is "Text for Origin".
        m_Context.Dialogs.DlgExpo.InitialDir = target->Folder;
        m_Context.Status(false, QString::fromStdString(result));
    } catch (const std::exception& e) {
        m_Context.ExportFailed(e);
    }
}

void TExportCommands::BlocksToCsv() {
    // The suffix is fixed to that of dvReal whatever view the grid shows, and no view is handed to
    // the writer either.
    BoxTableToCsv(BlocksExportSuffix(dvReal), false,
                  [this](const TTarget& target, const std::string& name, const TBlockList& box) {
                      return ExportBlocksCsv(target.File, name, box, m_Context.Settings.YTitle);
                  });
}

void TExportCommands::FramesToCsv() {
    BoxTableToCsv(kFramesExportSuffix, true,
                  [this](const TTarget& target, const std::string& name, const TBlockList& box) {
                      const TSettings& settings = m_Context.Settings;
                      // FrameFactor has already accepted this X in AskTarget, so a bad value is
                      // reported before the writing starts.
                      return ExportFramesCsv(target.File, name, box, m_Context.Session.Frames(),
                                             settings.Export, FrameFactor(target.X),
                                             settings.YTitle);
                  });
}

void TExportCommands::FitsToCsv() {
    BoxTableToCsv(kFitsExportSuffix, false,
                  [this](const TTarget& target, const std::string& name, const TBlockList& box) {
                      const TSettings& settings = m_Context.Settings;
                      return ExportFitsCsv(target.File, name, box, m_Context.Session.Frames(),
                                           settings.Export.Measure, TDecayModel::Mono,
                                           settings.YTitle);
                  });
}
