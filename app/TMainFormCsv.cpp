// TMainForm: Export > Blocks -> CSV and Frames -> CSV, the tables of the current box for scripts
// and spreadsheets.
#include "app/TMainForm.h"

#include "app/TMainFormParts.h"
#include "core/export/BlocksExport.h"
#include "core/export/CsvTables.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "gui/base/FilePaths.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"

#include <QFileInfo>
#include <QLocale>

// Both tables share the checks and the file dialog and part only at the writing. Errors end in
// ExportFailed; a cancelled dialog is no error and only shows a status text.
void TMainForm::MMExportToCsv(int tag) {
    if (tag != 1 && tag != 2) return;
    try {
        // Stands in when there is no current box, so that a missing box and an empty one give the
        // same message, before any dialog opens.
        static const TBlockList kNoBlocks;
        const TBlockList* current = CurrentList();
        const TBlockList& box = current ? *current : kNoBlocks;
        if (box.empty()) throw EExportError("The box holds no blocks to export");
        const TListButton* button = SBPanel->Button(SBPanel->ItemIndex());
        const QString caption = button ? button->text() : QString();
        // The file column: the box's recording, or its name for a box made in the program.
        const QString source = button && !button->property(kSourceFileProperty).toString().isEmpty()
                                   ? button->property(kSourceFileProperty).toString()
                                   : caption;

        // A copy, so the CSV title, filters and suffix stay out of DlgExpo, which the text exports
        // use.
        TFileRequest request = DlgExpo;
        request.Title = "Export to CSV";
        request.Filters = {"CSV files (*.csv)", "All files (*)"};
        request.FilterIndex = 0;
        request.DefaultSuffix = "csv";
        // The blocks suffix is that of dvReal whatever view is on show, as ExportBlocksCsv is not
        // given the view.
        request.FileName = Q(ProposedExportName(
            S(caption), tag == 1 ? BlocksExportSuffix(dvReal) : kFramesExportSuffix, "csv"));
        // A box named "a/b" proposes "a_b". This must come before the folder is put in front,
        // whose own separators would be replaced too.
        request.FileName.replace('/', '_');
        if (!request.InitialDir.isEmpty())
            request.FileName = request.InitialDir + "/" + request.FileName;
        request.OverwritePrompt = true;
        if (!TQuestions::Current().SaveFile(this, request)) {
            ShowStatus(false, kExportCancelledText);
            return;
        }
        const std::filesystem::path file = ToPath(request.FileName);
        std::string result;
        if (tag == 1) {
            result = ExportBlocksCsv(file, S(source), box, m_Settings.YTitle);
        } else {
            // X as Frames -> File asks for it, before anything is written.
            QString text = "3000";
            if (!TQuestions::Current().InputQuery(this, "Input X",
                                                  "use only for current, else X=3000", text))
                text = "3000";
            const auto x = ParseX(S(text), S(QLocale().decimalPoint()));
            if (!x) throw EExportError("'" + S(text) + "' is not a valid floating point value");
            // FrameFactor is worked out as an argument, before ExportFramesCsv starts, so an X
            // that it rejects fails before the file is touched.
            result =
                ExportFramesCsv(file, S(source), box, DlgFrames->Frames(),
                                m_Settings.Export.ExportNegate, FrameFactor(*x), m_Settings.YTitle);
        }
        // Reached only after the table is written: a cancelled or failed export keeps the old
        // folder.
        DlgExpo.InitialDir = QFileInfo(request.FileName).absolutePath();
        ShowStatus(false, Q(result));
    } catch (const std::exception& e) {
        ExportFailed(e);
    }
}
