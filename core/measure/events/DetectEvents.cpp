// DetectEvents: each gap-free trace of the blocks through its method, the events then placed in
// their blocks.
#include "core/measure/events/DetectEvents.h"

#include "core/measure/events/SpontaneousEvents.h"
#include "core/measure/events/TDeconvolution.h"
#include "core/measure/events/TEventTrace.h"
#include "core/measure/events/TTemplateMatch.h"
#include "core/measure/events/ThresholdSpikes.h"

#include <cmath>

namespace {

// The events of one trace.
std::vector<TTraceEvent> TraceEvents(const TEventTrace& trace, const TEventOptions& options) {
    const double dt = trace.SampleInterval();
    if (options.Method == TEventMethod::Threshold) return ThresholdSpikes(trace, options);
    // The template's length from its time constant alone: a trace shorter than it has no event,
    // and no template of it is made.
    const auto length = static_cast<std::int64_t>(
                            std::floor(kTemplateDecays * options.TauDecayMs / dt * (1 + 1e-12))) +
                        1;
    if (options.Method == TEventMethod::Template) {
        if (length < 3)
            throw EEventOptionsError("Events: the template (5 decay time constants, " +
                                     std::to_string(kTemplateDecays * options.TauDecayMs) +
                                     " ms) spans fewer than 3 samples of " + std::to_string(dt) +
                                     " ms; the fit needs at least 3");
        if (length > trace.Count()) return {};
        const TTemplateMatch match(EventTemplate(dt, options.TauRiseMs, options.TauDecayMs));
        return MeasureSpontaneousEvents(trace, TemplateOnsets(trace, match, options), length,
                                        options);
    }
    const TDeconvolution deconvolution(dt, options.TauRiseMs, options.TauDecayMs,
                                       options.LowpassHz);
    return MeasureSpontaneousEvents(trace, DeconvolutionOnsets(trace, deconvolution, options),
                                    length, options);
}

} // namespace

TEventSearch DetectEvents(std::span<const TBlock* const> blocks, const TEventOptions& options) {
    const std::string fault = EventOptionsFault(options);
    if (!fault.empty()) throw EEventOptionsError("Events: " + fault);
    TEventSearch search;
    search.Blocks.resize(blocks.size());
    for (const TEventTrace& trace : EventTraces(blocks)) {
        const double dt = trace.SampleInterval();
        for (const TTraceEvent& found : TraceEvents(trace, options)) {
            // From the trace's samples to those of the onset's block, and times from them.
            const auto onset = static_cast<std::int64_t>(std::floor(found.Onset));
            const std::size_t part = trace.PartOf(onset);
            const std::int64_t first = trace.FirstSample(part);
            const auto base = static_cast<double>(first);
            TEvent e = found.Event;
            e.Block = trace.BlockIndex(part);
            e.OnsetSample = onset - first;
            e.PeakSample = static_cast<std::int64_t>(found.Peak) - first;
            e.OnsetMs = (found.Onset - base) * dt;
            e.PeakMs = (found.Peak - base) * dt;
            e.AhpMs = (found.Ahp - base) * dt;
            TEventBlockSummary& summary = search.Blocks[e.Block];
            e.Number = ++summary.Count;
            if (e.Number == 1) summary.FirstLatencyMs = e.OnsetMs;
            search.Events.push_back(e);
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const TBlock& block = *blocks[i];
        const double dt = block.SampleInterval();
        if (block.Count() >= 2 && dt > 0)
            search.Blocks[i].MeanFrequencyHz =
                search.Blocks[i].Count / (block.Count() * dt / 1000.0);
    }
    return search;
}

TEventSearch DetectEvents(const TBlockList& blocks, const TEventOptions& options) {
    std::vector<const TBlock*> list;
    list.reserve(blocks.size());
    for (const auto& b : blocks) list.push_back(b.get());
    return DetectEvents(list, options);
}
