// DetectEvents: each gap-free trace of the blocks through its method, the events then placed in
// their blocks; MeasureEvents, the same measures of events at given places.
#include "core/measure/events/DetectEvents.h"

#include "core/measure/events/SpontaneousEvents.h"
#include "core/measure/events/TDeconvolution.h"
#include "core/measure/events/TEventTrace.h"
#include "core/measure/events/TTemplateMatch.h"
#include "core/measure/events/ThresholdSpikes.h"

#include <algorithm>
#include <cmath>

namespace {

// The template's length from its time constant alone, in samples of dt.
std::int64_t TemplateLength(double dt, const TEventOptions& options) {
    // Counts both end samples: a span of 10 ms at 0.1 ms has 100 intervals and so 101 samples. The
    // factor just above 1 lifts a quotient that rounding left a hair below a whole number, which
    // floor would otherwise cut by one sample.
    return static_cast<std::int64_t>(
               std::floor(kTemplateDecays * options.TauDecayMs / dt * (1 + 1e-12))) +
           1;
}

// An event's place in the samples of its trace.
struct TTracePlace {
    // Counted from the trace's first sample, while TEventPlace counts from its block's;
    // PutInBlocks and MeasureEvents convert by the block's first sample in the trace. Places are
    // filled by position in braces, so the order of these fields matters.
    std::int64_t Sample = 0;
    double Position = 0;
    int Sign = 1;
    // Stays NaN for the spikes that a search finds.
    double Value = TEvent::kNaN;
    // Stays NaN for the events that the template and the deconvolution find.
    double Level = TEvent::kNaN;
    bool ByHand = false;
};

// The places of the events that the method finds in one trace.
std::vector<TTracePlace> FindInTrace(const TEventTrace& trace, const TEventOptions& options,
                                     const TTraceProgress& progress) {
    std::vector<TTracePlace> places;
    if (options.Method == TEventMethod::Threshold) {
        // A found spike is stored with sign 1, and its level goes along because MeasureInTrace
        // hands it back to MeasureSpikes.
        for (const TSpikeCrossing& c : SpikeCrossings(trace, options, progress))
            places.push_back({c.Sample, c.Position, 1, TEvent::kNaN, c.Level, false});
        return places;
    }
    const double dt = trace.SampleInterval();
    // A trace shorter than the template has no event, and no template of it is made.
    const std::int64_t length = TemplateLength(dt, options);
    std::vector<TPickedEvent> picks;
    if (options.Method == TEventMethod::Template) {
        // Tested before the trace's length, so unusable options throw even when the trace is too
        // short to hold an event. A span of 0.5 ms at 0.5 ms gives 2 samples and throws.
        if (length < 3)
            throw EEventOptionsError("Events: the template (5 decay time constants, " +
                                     std::to_string(kTemplateDecays * options.TauDecayMs) +
                                     " ms) spans fewer than 3 samples of " + std::to_string(dt) +
                                     " ms; the fit needs at least 3");
        // A trace of exactly the template's length is still searched. The deconvolution branch has
        // no such test and gets the trace whatever its length.
        if (length > trace.Count()) return places;
        const TTemplateMatch match(EventTemplate(dt, options.TauRiseMs, options.TauDecayMs));
        picks = TemplateOnsets(trace, match, options, progress);
    } else {
        const TDeconvolution deconvolution(dt, options.TauRiseMs, options.TauDecayMs,
                                           options.LowpassHz);
        picks = DeconvolutionOnsets(trace, deconvolution, options, progress);
    }
    places.reserve(picks.size());
    // These picks lie on whole samples, so Position is simply Sample as a floating-point number.
    for (const TPickedEvent& p : picks)
        places.push_back(
            {p.Sample, static_cast<double>(p.Sample), p.Sign, p.Value, TEvent::kNaN, false});
    return places;
}

// The events at places (in order of their samples, each on a sample of the trace), measured.
std::vector<TTraceEvent> MeasureInTrace(const TEventTrace& trace,
                                        const std::vector<TTracePlace>& places,
                                        const TEventOptions& options) {
    // Turns the places back into the type the method's own measuring takes, so that found and
    // given places run through the same code. For spikes the sign and the value are dropped here.
    if (options.Method == TEventMethod::Threshold) {
        std::vector<TSpikeCrossing> crossings;
        crossings.reserve(places.size());
        for (const TTracePlace& p : places) crossings.push_back({p.Sample, p.Position, p.Level});
        return MeasureSpikes(trace, crossings, options);
    }
    std::vector<TPickedEvent> picks;
    picks.reserve(places.size());
    // Forces the sign to -1 or +1, as a given place may hold another number: 0 is measured as
    // upward.
    for (const TTracePlace& p : places) picks.push_back({p.Sample, p.Sign < 0 ? -1 : 1, p.Value});
    return MeasureSpontaneousEvents(trace, picks, TemplateLength(trace.SampleInterval(), options),
                                    options);
}

// The measured events of a trace put into search, each in the block of its onset, numbered
// there, with its place.
void PutInBlocks(const TEventTrace& trace, const std::vector<TTracePlace>& places,
                 const std::vector<TTraceEvent>& measured, TEventSearch& search) {
    const double dt = trace.SampleInterval();
    // Relies on measured[k] belonging to places[k]; a measuring step that dropped or reordered
    // events would pair them with the wrong places.
    for (std::size_t k = 0; k < measured.size(); ++k) {
        const TTraceEvent& found = measured[k];
        // From the trace's samples to those of the onset's block, and times from them.
        const auto onset = static_cast<std::int64_t>(std::floor(found.Onset));
        // The onset, not the place's Sample, picks the block: a spike crossing at 999.4 has Sample
        // 1000, yet belongs to the block that holds sample 999.
        const std::size_t part = trace.PartOf(onset);
        const std::int64_t first = trace.FirstSample(part);
        const auto base = static_cast<double>(first);
        TEvent e = found.Event;
        e.Block = trace.BlockIndex(part);
        e.OnsetSample = onset - first;
        // May run past the block's own samples when the peak lies in a later segment: in a block
        // starting at 1000, a peak at 2003 becomes 1003.
        e.PeakSample = static_cast<std::int64_t>(found.Peak) - first;
        // Times keep the fraction that OnsetSample loses: an onset at 1234.5 in a block starting
        // at 1000, with 0.1 ms samples, gives 23.45 ms. A NaN stays NaN through this arithmetic.
        e.OnsetMs = (found.Onset - base) * dt;
        e.PeakMs = (found.Peak - base) * dt;
        e.AhpMs = (found.Ahp - base) * dt;
        const TTracePlace& p = places[k];
        if (p.ByHand) e.Criterion = TEvent::kNaN;
        TEventBlockSummary& summary = search.Blocks[e.Block];
        // Numbers start at 1 in each block. The first event to arrive sets the block's latency, so
        // events must come in the order of their onsets.
        e.Number = ++summary.Count;
        if (e.Number == 1) summary.FirstLatencyMs = e.OnsetMs;
        search.Events.push_back(e);
        // Sample is rebased to the onset's block even if it lies beyond that block's end;
        // MeasureEvents adds the same first sample back and so reaches the same sample of the
        // trace.
        search.Places.push_back(
            {e.Block, p.Sample - first, p.Position - base, p.Sign, p.Value, p.Level, p.ByHand});
    }
}

// Must run after the last PutInBlocks, since it reads the final counts. 20 events in 10000 samples
// of 0.1 ms, which is 1 s, give 20 Hz; a block that fails the test keeps its default frequency.
void SetFrequencies(std::span<const TBlock* const> blocks, TEventSearch& search) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const TBlock& block = *blocks[i];
        const double dt = block.SampleInterval();
        if (block.Count() >= 2 && dt > 0)
            search.Blocks[i].MeanFrequencyHz =
                search.Blocks[i].Count / (block.Count() * dt / 1000.0);
    }
}

void CheckOptions(const TEventOptions& options) {
    const std::string fault = EventOptionsFault(options);
    if (!fault.empty()) throw EEventOptionsError("Events: " + fault);
}

// Each block's trace and its first sample there; -1 for a block that makes no trace.
struct TTraceOfBlock {
    std::ptrdiff_t Trace = -1;
    std::int64_t First = 0;
};
std::vector<TTraceOfBlock> TracesOfBlocks(const std::vector<TEventTrace>& traces,
                                          std::size_t blocks) {
    // Entries start with Trace -1, and only blocks that are part of a trace are overwritten.
    std::vector<TTraceOfBlock> of(blocks);
    for (std::size_t t = 0; t < traces.size(); ++t)
        for (std::size_t part = 0; part < traces[t].Blocks(); ++part)
            of[traces[t].BlockIndex(part)] = {static_cast<std::ptrdiff_t>(t),
                                              traces[t].FirstSample(part)};
    return of;
}

} // namespace

TEventSearch DetectEvents(std::span<const TBlock* const> blocks, const TEventOptions& options,
                          const TEventProgress& progress) {
    CheckOptions(options);
    TEventSearch search;
    // PutInBlocks indexes this vector by block, so it needs its full size first; blocks without
    // events keep a default summary.
    search.Blocks.resize(blocks.size());
    const std::vector<TEventTrace> traces = EventTraces(blocks);
    std::int64_t total = 0;
    // Summed before the search so that the total stays the same in each progress call.
    for (const TEventTrace& trace : traces) total += trace.Count();
    std::int64_t done = 0;
    if (progress) progress(0, total);
    for (const TEventTrace& trace : traces) {
        const auto count = static_cast<double>(trace.Count());
        // Turns the method's share of one trace into samples of the whole: with 5000 done and a
        // trace of 2000, a share of 0.25 reports 5500. The clamp keeps a report from leaving the
        // trace's own stretch.
        const std::vector<TTracePlace> places = FindInTrace(trace, options, [&](double share) {
            if (progress) progress(done + std::llround(std::clamp(share, 0.0, 1.0) * count), total);
        });
        PutInBlocks(trace, places, MeasureInTrace(trace, places, options), search);
        done += trace.Count();
        // Reports the trace's end even if FindInTrace returned early without any progress of its
        // own.
        if (progress) progress(done, total);
    }
    SetFrequencies(blocks, search);
    return search;
}

TEventSearch DetectEvents(const TBlockList& blocks, const TEventOptions& options,
                          const TEventProgress& progress) {
    std::vector<const TBlock*> list;
    list.reserve(blocks.size());
    for (const auto& b : blocks) list.push_back(b.get());
    return DetectEvents(list, options, progress);
}

TEventSearch MeasureEvents(std::span<const TBlock* const> blocks, const TEventOptions& options,
                           std::vector<TEventPlace> places) {
    CheckOptions(options);
    TEventSearch search;
    search.Blocks.resize(blocks.size());
    const std::vector<TEventTrace> traces = EventTraces(blocks);
    const std::vector<TTraceOfBlock> of = TracesOfBlocks(traces, blocks.size());
    // A spike's threshold looks at the sample before its crossing.
    const std::int64_t lowest = options.Method == TEventMethod::Threshold ? 1 : 0;
    std::vector<std::vector<TTracePlace>> byTrace(traces.size());
    for (const TEventPlace& p : places) {
        // The index test comes first because it guards the lookup in of.
        if (p.Block >= blocks.size() || of[p.Block].Trace < 0) continue;
        const auto t = static_cast<std::size_t>(of[p.Block].Trace);
        const std::int64_t first = of[p.Block].First;
        const std::int64_t sample = p.Sample + first;
        // The limits are those of the trace, not of the block, so a spike whose Sample falls in
        // the next segment is kept.
        if (sample < lowest || sample >= traces[t].Count()) continue;
        byTrace[t].push_back(
            {sample, p.Position + static_cast<double>(first), p.Sign, p.Value, p.Level, p.ByHand});
    }
    for (std::size_t t = 0; t < traces.size(); ++t) {
        std::vector<TTracePlace>& list = byTrace[t];
        // unique removes only neighbours, so the list must be sorted first; the stable sort keeps
        // places on the same sample in the order given, which decides the one that stays. The
        // result's events therefore follow the traces, not the order of the input.
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.Sample < b.Sample; });
        // Two events on one onset sample are one: the first given stays.
        list.erase(std::unique(list.begin(), list.end(),
                               [](const auto& a, const auto& b) { return a.Sample == b.Sample; }),
                   list.end());
        PutInBlocks(traces[t], list, MeasureInTrace(traces[t], list, options), search);
    }
    SetFrequencies(blocks, search);
    return search;
}

std::optional<TEventPlace> PlaceEventAt(std::span<const TBlock* const> blocks,
                                        const TEventOptions& options, std::size_t block,
                                        std::int64_t sample) {
    if (block >= blocks.size() || sample < 0 || sample >= blocks[block]->Count())
        return std::nullopt;
    const std::vector<TEventTrace> traces = EventTraces(blocks);
    const TTraceOfBlock of = TracesOfBlocks(traces, blocks.size())[block];
    if (of.Trace < 0) return std::nullopt;
    const TEventTrace& trace = traces[static_cast<std::size_t>(of.Trace)];
    const std::int64_t at = of.First + sample;
    TEventPlace place;
    place.Block = block;
    place.Sample = sample;
    place.Position = static_cast<double>(sample);
    place.ByHand = true;
    if (options.Method == TEventMethod::Threshold) {
        // Tests the sample within the trace, so the first sample of a block that continues a
        // recording is accepted.
        if (at < 1) return std::nullopt;
        double value = 0;
        trace.Values(at, at + 1, &value);
        place.Level = value;
        return place;
    }
    if (options.Polarity != TPolarity::Auto) {
        place.Sign = options.Polarity == TPolarity::Up ? 1 : -1;
        return place;
    }
    // The baseline as the measures take it, then the furthest value either way.
    const double dt = trace.SampleInterval();
    // At least one sample, even for a baseline shorter than half an interval; 5 ms at 0.1 ms gives
    // 50.
    const std::int64_t baselineSamples =
        std::max<std::int64_t>(1, std::llround(options.BaselineMs / dt));
    // Cut off at the trace's start, but free to reach back into the segment before the block.
    const std::int64_t from = std::max<std::int64_t>(0, at - baselineSamples);
    const std::int64_t last = std::min(trace.Count(), at + TemplateLength(dt, options));
    std::vector<double> y;
    trace.Values(from, last, y);
    const auto onset = static_cast<std::ptrdiff_t>(at - from);
    // On the trace's first sample nothing precedes the onset, so its own value serves as the
    // baseline.
    double baseline = y[static_cast<std::size_t>(onset)];
    if (onset > 0) {
        double sum = 0;
        for (std::ptrdiff_t i = 0; i < onset; ++i) sum += y[static_cast<std::size_t>(i)];
        baseline = sum / static_cast<double>(onset);
    }
    // Looks from the onset on, leaving the baseline samples out. The range holds at least the
    // onset sample, because last is beyond it.
    const auto [low, high] = std::minmax_element(y.begin() + onset, y.end());
    // With a baseline of 2, a high of 5 and a low of -4 the departures are 3 and 6, so the event
    // points down; equal departures count as up.
    place.Sign = *high - baseline >= baseline - *low ? 1 : -1;
    return place;
}
