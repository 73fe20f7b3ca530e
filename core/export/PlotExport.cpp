// Export to plot: building the plot data of the two plot commands.
#include "core/export/PlotExport.h"

#include "core/base/Errors.h"
#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/measure/TBlockMeasure.h"
#include "core/measure/TMeasureKind.h"
#include "core/measure/WindowStatistics.h"

#include <algorithm>
#include <cmath>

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

namespace {

constexpr double kMsPerDay = 86400000.0;

// The start of each block in s from the start of the first: on the blocks' date-time when every
// block has one, else on their starts in their recordings. A date-time of our days is good to
// about a microsecond, so the difference is given in whole microseconds: 90 s, not
// 90.0000000021.
std::vector<double> StartSeconds(const TExpoList& list) {
    std::vector<double> x;
    x.reserve(list.size());
    if (list.empty()) return x;
    const bool dated = std::all_of(list.begin(), list.end(),
                                   [](const TExpoBlock& b) { return std::isfinite(b.Time); });
    if (dated) {
        const double first = list.front().Time;
        for (const TExpoBlock& b : list)
            x.push_back(std::nearbyint((b.Time - first) * (kMsPerDay * 1000.0)) / 1e6);
        return x;
    }
    for (const TExpoBlock& b : list)
        if (!std::isfinite(b.StartMs))
            throw EExportError("block " + std::to_string(b.NumberInBox) +
                               " has no start time to plot against: plot against the number");
    const double first = list.front().StartMs;
    for (const TExpoBlock& b : list) x.push_back((b.StartMs - first) / 1000.0);
    return x;
}

// The unit of a kind's values; a Kind beyond the table measures 0 in the value unit.
std::string KindUnit(int kind, std::string_view valueUnit) {
    const TMeasureKind* row = MeasureKindOf(kind);
    return MeasureUnitText(row != nullptr ? row->Unit : TMeasureUnit::Value, valueUnit);
}

bool OnXAxis(const TPlotAgainst& against, int k) {
    return against.Axis == TPlotAxis::Frame && against.Frame == k;
}

} // namespace

std::vector<int> FramesPlotCurves(const TFrameSet& frames, const TPlotAgainst& against) {
    std::vector<int> curves;
    for (int k = 2; k < frames.Count(); ++k)
        if (frames.Frame(k).Enabled && !OnXAxis(against, k)) curves.push_back(k);
    return curves;
}

TPlotExport PlotFrames(const std::string& selectionText, const TFrameSet& frames,
                       const TExpoList& list, const TExportOptions& options,
                       const TPlotAgainst& against, const TExportMeter& meter) {
    if (frames.Count() < 1) throw EExportError("The frame set has no baseline frame");
    if (against.Axis == TPlotAxis::Frame && (against.Frame < 0 || against.Frame >= frames.Count()))
        throw EExportError("There is no frame " + std::to_string(against.Frame) +
                           " to plot against: the frames are 0 to " +
                           std::to_string(frames.Count() - 1));
    TMeterRun run(meter, "EXPORTING", frames.Count() - 1);
    TPlotExport plot;

    // Each series is allocated once: a plot of a million blocks would otherwise grow by 16 items
    // at a time.
    const int points = static_cast<int>(std::min<std::size_t>(list.size(), TPlotData::kLimit));
    std::vector<double> baselines;
    baselines.reserve(list.size());
    // The values of frame k, one per block, into curve.
    const auto measure = [&](const TFrame& frame, TPlotData& curve) {
        curve.SetCapacity(points);
        for (std::size_t b = 0; b < list.size(); ++b) {
            const TExpoBlock& block = list[b];
            try {
                if (baselines.size() == b) baselines.push_back(Mean(block, frames.Frame(0).Span));
                const TBlockMeasure m(block, baselines[b], options.Measure);
                curve.Add(FrameValue(m, frame, options.ExportNegate));
            } catch (const std::exception& error) {
                throw EExportError("block " + std::to_string(block.NumberInBox) + ": " +
                                   error.what());
            }
        }
    };

    TPlotData& x = plot.Data.emplace_back();
    switch (against.Axis) {
    case TPlotAxis::Time:
        x.SetCapacity(points);
        for (const double s : StartSeconds(list)) x.Add(s);
        break;
    case TPlotAxis::Number:
        x.SetCapacity(points);
        for (const TExpoBlock& block : list) x.Add(static_cast<double>(block.NumberInBox));
        break;
    case TPlotAxis::Frame:
        measure(frames.Frame(against.Frame), x);
        break;
    }
    run.Step();

    const std::vector<int> curves = FramesPlotCurves(frames, against);
    for (int k = 2; k < frames.Count(); ++k) {
        // Frames that are off do not advance the meter; the one on the x axis does.
        if (!frames.Frame(k).Enabled) continue;
        if (!OnXAxis(against, k)) measure(frames.Frame(k), plot.Data.emplace_back());
        run.Step();
    }
    std::string caption =
        std::to_string(curves.size()) + " frames from " + selectionText + " blocks";
    if (against.Axis == TPlotAxis::Number) caption += " against number";
    if (against.Axis == TPlotAxis::Frame)
        caption += " against frame " + std::to_string(against.Frame);
    Finish(plot, caption);
    return plot;
}

std::string FramesPlotUnit(const TFrameSet& frames, std::string_view valueUnit,
                           const TPlotAgainst& against) {
    // Each unit once, in the order of the units (the value unit, ms, then the derived ones); a
    // Kind beyond the table measures 0 in the value unit.
    bool used[4] = {};
    for (const int k : FramesPlotCurves(frames, against)) {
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

TFramesPlotLabels FramesPlotLabels(const TFrameSet& frames, std::string_view valueUnit,
                                   const TPlotAgainst& against) {
    TFramesPlotLabels labels;
    switch (against.Axis) {
    case TPlotAxis::Time:
        labels.XUnit = "s";
        break;
    case TPlotAxis::Number:
        break;
    case TPlotAxis::Frame:
        if (against.Frame >= 0 && against.Frame < frames.Count())
            labels.XUnit = KindUnit(frames.Frame(against.Frame).Kind, valueUnit);
        break;
    }
    labels.YUnit = FramesPlotUnit(frames, valueUnit, against);
    for (const int k : FramesPlotCurves(frames, against)) {
        const int kind = frames.Frame(k).Kind;
        std::string type = frames.TypeName(kind);
        if (type.empty())
            if (const TMeasureKind* row = MeasureKindOf(kind)) type = row->Name;
        std::string name = std::to_string(k);
        if (!type.empty()) name += " " + type;
        const std::string unit = KindUnit(kind, valueUnit);
        if (!unit.empty()) name += " (" + unit + ")";
        labels.Names.push_back(std::move(name));
    }
    return labels;
}
