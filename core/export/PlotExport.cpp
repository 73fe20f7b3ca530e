// Export to plot: building the plot data of the two plot commands.
#include "core/export/PlotExport.h"

#include "core/base/Errors.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/measure/TBlockMeasure.h"
#include "core/measure/TMeasureKind.h"
#include "core/measure/WindowStatistics.h"

#include <algorithm>

namespace {

std::string Cut(std::string text) {
    if (text.size() > kMaxCaptionLength) text.resize(kMaxCaptionLength);
    return text;
}

void Finish(TPlotExport& plot, std::string caption) {
    plot.Caption = Cut(std::move(caption));
    plot.ResultText = Cut("Overlay " + plot.Caption);
}

// The factors of one block's curve, measured once: the curve value of sample s is
// (s - Base) / K + Offset, limited to -2 .. 2 when Clamp.
struct TCurveTerms {
    double Base = 0.0;
    double K = 1.0;
    double Offset = 0.0; // the physical value of a raw 0, in the real view only
    bool Clamp = false;
};

TCurveTerms CurveTerms(const TExpoBlock& block, const TViewSettings& settings) {
    TCurveTerms terms;
    terms.K = Divide(4096.0, block.Scale);
    switch (settings.View) {
    case dvReal:
        terms.Offset = block.Offset;
        break;
    case dvLine:
        terms.Base = Mean(block, settings.BaseFrame);
        break;
    case dvNorP:
        terms.Base = Mean(block, settings.BaseFrame);
        terms.K = MaxValue(block, settings.NormFrame) - terms.Base;
        terms.Clamp = true;
        break;
    case dvNorN:
        terms.Base = Mean(block, settings.BaseFrame);
        terms.K = terms.Base - MinValue(block, settings.NormFrame);
        terms.Clamp = true;
        break;
    }
    if (terms.K == 0.0) throw EDivisionByZero();
    return terms;
}

} // namespace

std::string ViewName(TViewType view) {
    switch (view) {
    case dvReal:
        return "real";
    case dvLine:
        return "linearised";
    case dvNorP:
        return "normalised+";
    case dvNorN:
        return "normalised-";
    }
    return {};
}

TPlotExport PlotBlocks(const std::string& selectionText, const TViewSettings& settings,
                       const TExpoList& list, const TExportMeter& meter) {
    if (list.empty()) throw EExportError("There are no blocks to plot");
    TMeterRun run(meter, "EXPORTING", static_cast<std::int64_t>(list.size()) + 1);
    TPlotExport plot;
    const TExpoBlock& first = list.front();
    const int n = first.Count();

    TPlotData& x = plot.Data.emplace_back();
    x.SetCapacity(n);
    for (int j = 0; j < n; ++j) x.Add(Divide(j + 1, n) * first.Duration);
    run.Step();

    for (const TExpoBlock& block : list) {
        if (block.Count() != n)
            throw EExportError(OrdinalText(block.NumberInBox) +
                               " block have a different Size from others");
        TCurveTerms terms;
        try {
            terms = CurveTerms(block, settings);
        } catch (const std::exception& error) {
            throw EExportError("block " + std::to_string(block.NumberInBox) + ": " + error.what());
        }
        TPlotData& curve = plot.Data.emplace_back();
        curve.SetCapacity(n);
        for (const std::int16_t s : block.Values()) {
            const double value = (s - terms.Base) / terms.K + terms.Offset;
            curve.Add(terms.Clamp ? std::clamp(value, -2.0, 2.0) : value);
        }
        run.Step();
    }
    Finish(plot, selectionText + " " + ViewName(settings.View) + " blocks");
    return plot;
}

TPlotExport PlotFrames(const std::string& selectionText, const TFrameSet& frames,
                       const TExpoList& list, const TExportOptions& options,
                       const TExportMeter& meter) {
    if (frames.Count() < 1) throw EExportError("The frame set has no baseline frame");
    TMeterRun run(meter, "EXPORTING", frames.Count() - 1);
    TPlotExport plot;
    TBlockTimeColumn column = BlockTimeColumn(options.ExportBlockTime);
    // A plot always has an x value: "NONE" plots against minutes.
    if (column.Divisor == 0.0) column.Divisor = 60000.0;

    // Each series is allocated once: a plot of a million blocks would otherwise grow by 16 items
    // at a time.
    const int points = static_cast<int>(std::min<std::size_t>(list.size(), TPlotData::kLimit));
    TPlotData& x = plot.Data.emplace_back();
    x.SetCapacity(points);
    for (const TExpoBlock& block : list)
        x.Add(column.Divisor == -1.0 ? static_cast<double>(block.NumberInBox)
                                     : TimeToMs(block.Time) / column.Divisor);
    run.Step();

    std::vector<double> baselines;
    baselines.reserve(list.size());
    int c = 0;
    for (int k = 2; k < frames.Count(); ++k) {
        const TFrame& frame = frames.Frame(k);
        if (!frame.Enabled) continue;
        ++c;
        TPlotData& curve = plot.Data.emplace_back();
        curve.SetCapacity(points);
        for (std::size_t b = 0; b < list.size(); ++b) {
            const TExpoBlock& block = list[b];
            try {
                if (baselines.size() == b) baselines.push_back(Mean(block, frames.Frame(0).Span));
                const TBlockMeasure measure(block, baselines[b], options.Measure);
                curve.Add(FrameValue(measure, frame, options.ExportNegate));
            } catch (const std::exception& error) {
                throw EExportError("block " + std::to_string(block.NumberInBox) + ": " +
                                   error.what());
            }
        }
        run.Step();
    }
    Finish(plot, std::to_string(c) + " frames from " + selectionText + " blocks");
    return plot;
}

std::string FramesPlotUnit(const TFrameSet& frames, std::string_view valueUnit) {
    // Each unit once, in the order of the units (the value unit, ms, then the derived ones); a
    // Kind beyond the table measures 0 in the value unit.
    bool used[4] = {};
    for (const int k : EnabledFrames(frames)) {
        const TMeasureKind* row = MeasureKindOf(frames.Frame(k).Kind);
        used[static_cast<int>(row != nullptr ? row->Unit : TMeasureUnit::Value)] = true;
    }
    std::string text;
    for (int u = 0; u < 4; ++u) {
        if (!used[u]) continue;
        if (!text.empty()) text += ", ";
        text += MeasureUnitText(static_cast<TMeasureUnit>(u), valueUnit);
    }
    return text;
}
