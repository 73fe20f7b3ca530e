// TMainForm: the Export commands: overlays and frame curves in plot windows, blocks and frame
// values to text files.
#include "app/TMainForm.h"

#include "gui/base/FilePaths.h"

#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/export/PlotExport.h"
#include "core/frames/TFrameSet.h"
#include "core/view/MouseReadout.h"
#include "gui/controls/TNeatoMeter.h"
#include "gui/export/TPlot.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

#include <langinfo.h>

namespace {

// The locale's decimal separator and long time format, as the text exports write them.
TTextFormat LocaleTextFormat() {
    TTextFormat format;
    format.DecimalSeparator = QLocale().decimalPoint().toStdString();
    format.TimePattern = nl_langinfo(T_FMT);
    return format;
}

// The frame type "MinLatency" (the fifth): its value is a time in ms, not an amplitude.
constexpr int kMinLatencyKind = 4;

// The units at the axes of a plot: Overlay Blocks plots the samples against time in the units
// of the blocks (their channel's, or the settings' titles; the normalised views are ratios,
// without one); Frames -> Plot the frame values against the block time of the export options, in
// the blocks' value unit, or in ms when every curve is a latency.
TPlotUnits PlotUnits(int tag, TViewType view, const TFrameSet& frames, const TSettings& settings,
                     const TExpoList& list) {
    TPlotUnits units;
    const TAxisUnits axes = list.empty()
                                ? TAxisUnits{settings.XTitle, settings.YTitle}
                                : AxisUnitsOf(list.front(), settings.XTitle, settings.YTitle);
    const QString x = QString::fromStdString(axes.Time);
    const QString y = QString::fromStdString(axes.Value);
    if (tag == 1) {
        units.X = x;
        if (view == dvReal || view == dvLine) units.Y = y;
        return units;
    }
    static const char* const kBlockTimeUnits[] = {"ms", "s", "", "min", "h", "min"};
    const int time = settings.Export.ExportBlockTime;
    units.X = time >= 0 && time < 6 ? kBlockTimeUnits[time] : "";
    bool latency = false, amplitude = false;
    for (int k = 2; k < frames.Count(); ++k) {
        if (!frames.Frame(k).Enabled) continue;
        (frames.Frame(k).Kind == kMinLatencyKind ? latency : amplitude) = true;
    }
    units.Y = latency && !amplitude ? QStringLiteral("ms")
              : latency             ? y + QStringLiteral(", ms")
                                    : y;
    return units;
}

} // namespace

TExportMeter TMainForm::MeterCallbacks() {
    TExportMeter meter;
    meter.Begin = [this](const std::string& caption, std::int64_t total) {
        Meteo->SetCaption(QString::fromStdString(caption));
        Meteo->SetTotal(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
        Meteo->SetCompleted(0);
        Meteo->setGeometry(0, 0, SPStatus->width(), SPStatus->height());
        Meteo->show();
        Meteo->repaint();
    };
    meter.Step = [this](std::int64_t done) {
        Meteo->SetCompleted(static_cast<std::int32_t>(std::min<std::int64_t>(done, INT32_MAX)));
    };
    meter.End = [this] {
        Meteo->SetCompleted(0);
        Meteo->hide();
    };
    return meter;
}

TViewSettings TMainForm::ViewSettings() const {
    return TViewSettings{Boxes->View(), Boxes->BaseFrame(), Boxes->NormFrame()};
}

void TMainForm::ExportFailed(const std::exception& error) {
    ShowStatus(false, kExportFailedText);
    ReportError(QString::fromStdString(error.what()));
}

void TMainForm::MMExportToPlot(int tag) {
    if (tag != 1 && tag != 2) return;
    const TExportMeter meter = MeterCallbacks();
    try {
        static const TBlockList kNoBlocks;
        const TBlockList* current = CurrentList();
        TExpoList list;
        const std::string selection = PrepareExport(current ? *current : kNoBlocks, list, meter);
        const TPlotExport plot =
            tag == 1 ? PlotBlocks(selection, ViewSettings(), list, meter)
                     : PlotFrames(selection, DlgFrames->Frames(), list, m_Settings.Export, meter);
        ShowPlot(QString::fromStdString(plot.Caption), plot.Data,
                 PlotUnits(tag, Boxes->View(), DlgFrames->Frames(), m_Settings, list));
        ShowStatus(false, QString::fromStdString(plot.ResultText));
    } catch (const std::exception& e) {
        ExportFailed(e);
    }
}

void TMainForm::MMExportToFile(int tag) {
    if (tag != 3 && tag != 4) return;
    const TExportMeter meter = MeterCallbacks();
    try {
        static const TBlockList kNoBlocks;
        const TBlockList* current = CurrentList();
        TExpoList list;
        PrepareExport(current ? *current : kNoBlocks, list, meter);

        const TViewSettings settings = ViewSettings();
        const int index = SBPanel->ItemIndex();
        const QString caption = SBPanel->Button(index) ? SBPanel->Button(index)->text() : QString();
        const std::string suffix =
            tag == 3 ? BlocksExportSuffix(settings.View) : kFramesExportSuffix;
        TFileRequest request = DlgExpo;
        request.FileName = QString::fromStdString(
            ProposedExportName(caption.toStdString(), suffix, DlgExpo.DefaultSuffix.toStdString()));
        // A box the user named "../x" or "a/b" proposes a file in the export folder all the same.
        request.FileName.replace('/', '_');
        if (!request.InitialDir.isEmpty())
            request.FileName = request.InitialDir + "/" + request.FileName;
        request.OverwritePrompt = true;

        // X scales the frame values; it is asked before anything is written.
        double x = kDefaultX;
        if (!TQuestions::Current().SaveFile(this, request)) {
            ShowStatus(false, kExportCancelledText);
            return;
        }
        if (tag == 4) {
            QString text = "3000";
            if (!TQuestions::Current().InputQuery(this, "Input X",
                                                  "use only for current, else X=3000", text))
                text = "3000";
            const auto parsed = ParseX(text.toStdString(), QLocale().decimalPoint().toStdString());
            if (!parsed)
                throw EExportError("'" + text.toStdString() +
                                   "' is not a valid floating point value");
            x = *parsed;
            FrameFactor(x); // X = 0 fails here, before the file is touched
        }

        const std::filesystem::path file = ToPath(request.FileName);
        std::string result;
        if (tag == 3) {
            result = m_Settings.Export.ExportAsTable
                         ? ExportBlocks(file, settings, list, m_Settings.Export, LocaleTextFormat(),
                                        meter)
                         : ExportBlocksLong(file, settings, list);
        } else {
            result = ExportFrames(file, DlgFrames->Frames(), list, m_Settings.Export, x,
                                  LocaleTextFormat(), meter);
        }
        DlgExpo.InitialDir = QFileInfo(request.FileName).absolutePath();
        DlgExpo.FilterIndex = request.FilterIndex;
        ShowStatus(false, QString::fromStdString(result));
    } catch (const std::exception& e) {
        ExportFailed(e);
    }
}
