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
#include <QStringList>
#include <QWidget>

namespace {

// The units at the axes of a plot: Overlay Blocks plots the samples against time in the units
// of the blocks (their channel's, or the settings' titles; the normalised views are ratios,
// without one); Frames -> Plot the frame values, in the units of the frames' kinds (the blocks'
// value unit, ms, or both: "mV, ms"), against the start times in s, the numbers (no unit) or a
// frame in the unit of its kind. The frames plot names its curves.
struct TPlotLabels {
    TPlotUnits Units;
    QStringList Names;
};

TPlotLabels PlotLabels(const TPlotAgainst* framesAgainst, TViewType view, const TFrameSet& frames,
                       const TSettings& settings, const TExpoList& list) {
    TPlotLabels labels;
    const TAxisUnits axes = list.empty()
                                ? TAxisUnits{settings.XTitle, settings.YTitle}
                                : AxisUnitsOf(list.front(), settings.XTitle, settings.YTitle);
    if (!framesAgainst) {
        labels.Units.X = QString::fromStdString(axes.Time);
        if (view == dvReal || view == dvLine) labels.Units.Y = QString::fromStdString(axes.Value);
        return labels;
    }
    const TFramesPlotLabels frameLabels = FramesPlotLabels(frames, axes.Value, *framesAgainst);
    labels.Units.X = QString::fromStdString(frameLabels.XUnit);
    labels.Units.Y = QString::fromStdString(frameLabels.YUnit);
    for (const std::string& name : frameLabels.Names) labels.Names << QString::fromStdString(name);
    return labels;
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
    Plot(nullptr);
}

void TPlotCommands::FramesPlot() {
    FramesPlot(m_Context.Settings.PlotAgainst);
}

void TPlotCommands::FramesPlot(const TPlotAgainst& against) {
    Plot(&against);
}

void TPlotCommands::Plot(const TPlotAgainst* framesAgainst) {
    const TExportMeter meter = m_Context.Progress();
    try {
        static const TBlockList kNoBlocks;
        const TBlockList* current = m_Context.Session.Boxes().Current();
        TExpoList list;
        const std::string selection = PrepareExport(current ? *current : kNoBlocks, list, meter);
        const TFrameSet& frames = m_Context.Session.Frames();
        const TViewType view = m_Context.ViewOf();
        const TPlotExport plot =
            framesAgainst
                ? PlotFrames(selection, frames, list, m_Context.Settings.Export, *framesAgainst,
                             meter)
                : PlotBlocks(selection, {view, frames.Frame(0).Span, frames.Frame(1).Span}, list,
                             meter);
        const TPlotLabels labels =
            PlotLabels(framesAgainst, view, frames, m_Context.Settings, list);
        ShowPlot(QString::fromStdString(plot.Caption), plot.Data, labels.Units, labels.Names);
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
