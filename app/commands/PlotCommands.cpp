// TPlotCommands: the plot exports and the arrangement of the plot windows.
#include "app/commands/PlotCommands.h"

#include "core/export/ExportPreparation.h"
#include "core/export/PlotExport.h"
#include "core/export/TViewSettings.h"
#include "core/session/TSession.h"
#include "core/settings/TSettings.h"
#include "core/view/MouseReadout.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The units at the axes of a plot: Overlay Blocks plots the samples against time in the units
// of the blocks (their channel's, or the settings' titles; the normalised views are ratios,
// without one); Frames -> Plot the frame values against the block time of the export options, in
// the units of the frames' kinds (the blocks' value unit, ms, or both: "mV, ms").
TPlotUnits PlotUnits(bool framesPlot, TViewType view, const TFrameSet& frames,
                     const TSettings& settings, const TExpoList& list) {
    TPlotUnits units;
    const TAxisUnits axes = list.empty()
                                ? TAxisUnits{settings.XTitle, settings.YTitle}
                                : AxisUnitsOf(list.front(), settings.XTitle, settings.YTitle);
    const QString x = QString::fromStdString(axes.Time);
    const QString y = QString::fromStdString(axes.Value);
    if (!framesPlot) {
        units.X = x;
        if (view == dvReal || view == dvLine) units.Y = y;
        return units;
    }
    static const char* const kBlockTimeUnits[] = {"ms", "s", "", "min", "h", "min"};
    const int time = settings.Export.ExportBlockTime;
    units.X = time >= 0 && time < 6 ? kBlockTimeUnits[time] : "";
    units.Y = QString::fromStdString(FramesPlotUnit(frames, axes.Value));
    return units;
}

} // namespace

void TPlotCommands::AddTo(TCommandTable& table) {
    table.Add(TCommand::ExportOverlayBlocks, [this] { OverlayBlocks(); });
    table.Add(TCommand::ExportFramesPlot, [this] { FramesPlot(); });
    table.Add(TCommand::PlotsTile, [this] { Tile(); });
    table.Add(TCommand::PlotsCascade, [this] { Cascade(); });
    table.Add(TCommand::PlotsCloseAll, [this] { CloseAll(); });
}

void TPlotCommands::OverlayBlocks() {
    Plot(false);
}

void TPlotCommands::FramesPlot() {
    Plot(true);
}

void TPlotCommands::Plot(bool framesPlot) {
    const TExportMeter meter = m_Context.Progress();
    try {
        static const TBlockList kNoBlocks;
        const TBlockList* current = m_Context.Session.Boxes().Current();
        TExpoList list;
        const std::string selection = PrepareExport(current ? *current : kNoBlocks, list, meter);
        const TFrameSet& frames = m_Context.Session.Frames();
        const TViewType view = m_Context.ViewOf();
        const TPlotExport plot =
            framesPlot ? PlotFrames(selection, frames, list, m_Context.Settings.Export, meter)
                       : PlotBlocks(selection, {view, frames.Frame(0).Span, frames.Frame(1).Span},
                                    list, meter);
        ShowPlot(QString::fromStdString(plot.Caption), plot.Data,
                 PlotUnits(framesPlot, view, frames, m_Context.Settings, list));
        m_Context.Status(false, QString::fromStdString(plot.ResultText));
    } catch (const std::exception& e) {
        m_Context.ExportFailed(e);
    }
}

QRect TPlotCommands::WorkArea() const {
    const QScreen* s = m_Context.Window && m_Context.Window->screen()
                           ? m_Context.Window->screen()
                           : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TPlotCommands::Tile() {
    TPlotWindows::Instance().Tile(m_Context.Settings.TileVertical, WorkArea());
}

void TPlotCommands::Cascade() {
    TPlotWindows::Instance().Cascade(WorkArea());
}

void TPlotCommands::CloseAll() {
    TPlotWindows::Instance().CloseAll();
}
