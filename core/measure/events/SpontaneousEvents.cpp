// Spontaneous events: the two detectors over a trace in stretches, and the measures of each event.
#include "core/measure/events/SpontaneousEvents.h"

#include "core/measure/Kinetics.h"
#include "core/measure/events/HistogramGaussian.h"

#include <algorithm>
#include <cmath>

namespace {

// Offsets (or samples) of the trace worked on at once.
constexpr std::int64_t kStretch = std::int64_t{1} << 16;
// The most values the noise's histogram takes.
constexpr std::int64_t kHistogramValues = std::int64_t{1} << 21;

// The divided trace at samples first .. first + count - 1.
void DividedStretch(const TEventTrace& trace, const TDeconvolution& deconvolution,
                    std::int64_t first, std::int64_t count, std::vector<double>& values,
                    std::vector<double>& out) {
    const auto margin = static_cast<std::int64_t>(deconvolution.Margin());
    // Apply drops a margin at either end, so the widened range gives exactly count results. The
    // range starts below 0 for the first stretch and ends past the trace for the last.
    trace.Values(first - margin, first + count + margin, values);
    deconvolution.Apply(values, out);
}

} // namespace

// Slides the template over the trace stretch by stretch and feeds the criterion at each offset to
// a single picker, which is told to keep events a template length apart.
std::vector<TPickedEvent> TemplateOnsets(const TEventTrace& trace, const TTemplateMatch& match,
                                         const TEventOptions& options,
                                         const TTraceProgress& progress) {
    const auto length = static_cast<std::int64_t>(match.Length());
    TEventPicker picker(options.Criterion, options.Polarity, length);
    // Only offsets where the whole template fits are tried: 100 samples and a template of 30 give
    // 71. A trace shorter than the template gives none, and the loop is skipped.
    const std::int64_t offsets = trace.Count() - length + 1;
    std::vector<double> values, criterion;
    for (std::int64_t first = 0; first < offsets; first += kStretch) {
        const std::int64_t count = std::min(kStretch, offsets - first);
        // Neighbouring stretches share length - 1 samples, so an offset near a stretch's end still
        // sees its full template.
        trace.Values(first, first + count + length - 1, values);
        match.Criterion(values, criterion);
        // The picker outlives the stretches and gets consecutive sample numbers, so a maximum at a
        // boundary is not split.
        for (std::int64_t t = 0; t < count; ++t)
            picker.Add(first + t, criterion[static_cast<std::size_t>(t)]);
        if (progress) progress(static_cast<double>(first + count) / static_cast<double>(offsets));
    }
    return picker.Finish();
}

// Divides the trace stretch by stretch, keeps a regular subset of the results and fits the
// Gaussian to that, so memory stays bounded however long the trace is.
THistogramGaussian DeconvolutionNoise(const TEventTrace& trace, const TDeconvolution& deconvolution,
                                      const TTraceProgress& progress) {
    const std::int64_t n = trace.Count();
    // Rounded up so that the histogram never takes more than its limit: 2^21 samples give a step
    // of 1, one sample more gives 2 and so about half the limit.
    const std::int64_t every = (n + kHistogramValues - 1) / kHistogramValues;
    std::vector<double> kept, values, out;
    kept.reserve(static_cast<std::size_t>(n / every + 1));
    for (std::int64_t first = 0; first < n; first += kStretch) {
        const std::int64_t count = std::min(kStretch, n - first);
        // The kept samples stay evenly spaced across stretches: with a step of 3 and first =
        // 65536, the remainder is 1, so i starts at 2, which is sample 65538 = 3 x 21846.
        DividedStretch(trace, deconvolution, first, count, values, out);
        // The samples that are multiples of every.
        for (std::int64_t i = (every - first % every) % every; i < count; i += every)
            kept.push_back(out[static_cast<std::size_t>(i)]);
        if (progress) progress(static_cast<double>(first + count) / static_cast<double>(n));
    }
    return FitHistogramGaussian(kept);
}

// Needs the noise of the whole trace before the first value can be judged, so the trace is divided
// twice rather than held in memory divided.
std::vector<TPickedEvent> DeconvolutionOnsets(const TEventTrace& trace,
                                              const TDeconvolution& deconvolution,
                                              const TEventOptions& options,
                                              const TTraceProgress& progress) {
    // Two passes of the same cost: the noise's histogram, then the events.
    const THistogramGaussian noise = DeconvolutionNoise(trace, deconvolution, [&](double share) {
        if (progress) progress(share / 2);
    });
    // Without a spread there is no unit for the threshold, and the scaling below would divide by
    // 0.
    if (!(noise.SD > 0)) return {};
    // Peaks closer than the low-pass's own spread are one event.
    const auto separation = std::max<std::int64_t>(1, std::llround(4 * deconvolution.FilterSD()));
    // The picker sees values already in noise SDs, so Sigmas serves directly as its threshold. At
    // 500 Hz and 0.1 ms per sample FilterSD is about 2.65, which makes the separation 11 samples.
    TEventPicker picker(options.Sigmas, options.Polarity, separation);
    const std::int64_t n = trace.Count();
    std::vector<double> values, out;
    for (std::int64_t first = 0; first < n; first += kStretch) {
        const std::int64_t count = std::min(kStretch, n - first);
        DividedStretch(trace, deconvolution, first, count, values, out);
        for (std::int64_t i = 0; i < count; ++i)
            picker.Add(first + i, (out[static_cast<std::size_t>(i)] - noise.Mean) / noise.SD);
        if (progress)
            progress(0.5 + static_cast<double>(first + count) / static_cast<double>(n) / 2);
    }
    return picker.Finish();
}

// Cuts a window around each onset out of the trace and measures it there. The onsets must be in
// ascending order, since each one's neighbours bound its window and its interval. The block,
// number and block-relative times of the event are left at their defaults.
std::vector<TTraceEvent> MeasureSpontaneousEvents(const TEventTrace& trace,
                                                  const std::vector<TPickedEvent>& onsets,
                                                  std::int64_t templateLength,
                                                  const TEventOptions& options) {
    const double dt = trace.SampleInterval();
    const std::int64_t n = trace.Count();
    // At least one sample, even for a baseline of 0 ms, so an onset after sample 0 has something
    // before it to average.
    const std::int64_t baselineSamples =
        std::max<std::int64_t>(1, std::llround(options.BaselineMs / dt));
    std::vector<TTraceEvent> events;
    events.reserve(onsets.size());
    std::vector<double> y;
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        const TPickedEvent& onset = onsets[k];
        const std::int64_t t0 = onset.Sample;
        const std::int64_t next = k + 1 < onsets.size() ? onsets[k + 1].Sample : n;
        const std::int64_t from = std::max<std::int64_t>(0, t0 - baselineSamples);
        // The last sample is inclusive: an onset at 1000 with a template of 250 samples and the
        // next onset at 1100 ends at 1099. The outer max keeps the onset's own sample in the
        // window.
        const std::int64_t last =
            std::max(t0, std::min({n - 1, t0 + templateLength - 1, next - 1}));
        trace.Values(from, last + 1, y);
        // From here on indexes count from the start of y, not of the trace; from is added back for
        // the peak.
        const int o = static_cast<int>(t0 - from);
        const int e = static_cast<int>(last - from);
        // Stands only for an onset at sample 0, which has no samples before it.
        double baseline = y[0];
        if (o > 0) {
            double sum = 0;
            for (int i = 0; i < o; ++i) sum += y[static_cast<std::size_t>(i)];
            baseline = sum / o;
        }
        TMeasureOptions measure;
        // The direction comes from the event found, not from the options, where Auto would leave
        // it open.
        measure.Polarity = onset.Sign > 0 ? TPolarity::Up : TPolarity::Down;
        measure.PeakPoints = options.PeakPoints;
        const TSampleWindow window{o, e};
        const TPeak peak = FindPeak(y, window, baseline, measure);

        TTraceEvent found;
        found.Onset = static_cast<double>(t0);
        found.Peak = static_cast<double>(from + peak.Index);
        TEvent& ev = found.Event;
        ev.Sign = onset.Sign;
        ev.Baseline = baseline;
        ev.Amplitude = PeakValue(peak);
        // The rise may have begun in the baseline window when the onset came late.
        ev.Rise1090Ms = RiseTime(y, {0, e}, baseline, peak, 0.1, 0.9, dt);
        ev.HalfWidthMs = HalfWidth(y, baseline, peak, dt);
        ev.Decay50Ms = Decay50(y, baseline, peak, dt);
        ev.Area = Area(y, window, baseline, dt);
        ev.MaxRiseSlope = MaxRiseSlope(y, window, peak, options.SlopePoints, dt);
        ev.MaxDecaySlope = MaxDecaySlope(y, window, peak, options.SlopePoints, dt);
        ev.Criterion = onset.Value;
        // The first event keeps NaN. Onsets at 1000 and 1100 with 0.1 ms per sample are 10 ms
        // apart.
        if (k > 0) ev.IntervalMs = static_cast<double>(t0 - onsets[k - 1].Sample) * dt;
        events.push_back(found);
    }
    return events;
}
