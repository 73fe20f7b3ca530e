// Spikes: the crossings of the level in one pass over the trace, then the measures of each spike
// in the stretch around it.
#include "core/measure/events/ThresholdSpikes.h"

#include "core/measure/Kinetics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kStretch = std::int64_t{1} << 16;
// The samples of a spike read at once while looking for its end.
constexpr std::int64_t kWalk = 4096;
constexpr std::int64_t kLevelValues = std::int64_t{1} << 21;
constexpr double kMadToSD = 1.482602218505602;
// The threshold is looked for at most this long before the crossing (ms).
constexpr double kThresholdSearchMs = 10.0;
// A spike's measures look at most this long past its peak while it stays above the level (ms).
constexpr double kLongestSpikeMs = 1000.0;

double MedianOf(std::vector<double>& v) {
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    double m = *mid;
    if (v.size() % 2 == 0) m = (m + *std::max_element(v.begin(), mid)) / 2;
    return m;
}

// A spike's extent: its largest sample and the sample where it has ended (the trace's count
// when it never ends).
struct TSpikeExtent {
    std::int64_t Peak = 0;
    std::int64_t End = 0;
};

// Where each spike of crossings peaks and ends: it lasts until the trace is below its level once
// its refractory time has passed, or up to the sample before the next crossing.
std::vector<TSpikeExtent> SpikeExtents(const TEventTrace& trace,
                                       const std::vector<TSpikeCrossing>& crossings,
                                       double refractory) {
    const std::int64_t n = trace.Count();
    std::vector<TSpikeExtent> extents(crossings.size());
    std::vector<double> values;
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        const TSpikeCrossing& c = crossings[k];
        const std::int64_t stop = k + 1 < crossings.size() ? crossings[k + 1].Sample : n;
        TSpikeExtent& e = extents[k];
        e = {c.Sample, stop < n ? stop - 1 : n};
        double peak = -std::numeric_limits<double>::infinity();
        bool ended = false;
        for (std::int64_t first = c.Sample; first < stop && !ended; first += kWalk) {
            const std::int64_t count = std::min(kWalk, stop - first);
            trace.Values(first, first + count, values);
            for (std::int64_t j = 0; j < count; ++j) {
                const std::int64_t i = first + j;
                const double v = values[static_cast<std::size_t>(j)];
                if (v > peak) {
                    e.Peak = i;
                    peak = v;
                }
                if (v < c.Level && static_cast<double>(i) >= c.Position + refractory) {
                    e.End = i;
                    ended = true;
                    break;
                }
            }
        }
    }
    return extents;
}

} // namespace

double SpikeLevel(const TEventTrace& trace, const TEventOptions& options) {
    if (!options.RelativeLevel) return options.Level;
    const std::int64_t n = trace.Count();
    if (n == 0) return options.Level;
    const std::int64_t every = (n + kLevelValues - 1) / kLevelValues;
    std::vector<double> kept, values;
    for (std::int64_t first = 0; first < n; first += kStretch) {
        const std::int64_t count = std::min(kStretch, n - first);
        trace.Values(first, first + count, values);
        for (std::int64_t i = (every - first % every) % every; i < count; i += every)
            kept.push_back(values[static_cast<std::size_t>(i)]);
    }
    const double median = MedianOf(kept);
    for (double& v : kept) v = std::fabs(v - median);
    return median + options.LevelSDs * kMadToSD * MedianOf(kept);
}

std::vector<TSpikeCrossing> SpikeCrossings(const TEventTrace& trace, const TEventOptions& options,
                                           const TTraceProgress& progress) {
    const double level = SpikeLevel(trace, options);
    const double refractory = options.RefractoryMs / trace.SampleInterval();
    std::vector<TSpikeCrossing> spikes;
    const std::int64_t n = trace.Count();
    double before = 0;
    std::vector<double> values;
    for (std::int64_t first = 0; first < n; first += kStretch) {
        const std::int64_t count = std::min(kStretch, n - first);
        trace.Values(first, first + count, values);
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t i = first + k;
            const double v = values[static_cast<std::size_t>(k)];
            if (i > 0 && before < level && v >= level) {
                const double at = static_cast<double>(i - 1) + (level - before) / (v - before);
                // A crossing just the refractory time after the last counts, whatever the
                // rounding of the time in samples.
                if (spikes.empty() || at - spikes.back().Position >= refractory * (1 - 1e-12))
                    spikes.push_back({i, at, level});
            }
            before = v;
        }
        if (progress) progress(static_cast<double>(first + count) / static_cast<double>(n));
    }
    return spikes;
}

std::vector<TTraceEvent> MeasureSpikes(const TEventTrace& trace,
                                       const std::vector<TSpikeCrossing>& spikes,
                                       const TEventOptions& options) {
    const double dt = trace.SampleInterval();
    const std::int64_t n = trace.Count();
    const std::vector<TSpikeExtent> extents =
        SpikeExtents(trace, spikes, options.RefractoryMs / dt);
    const std::int64_t searchBack = std::llround(kThresholdSearchMs / dt);
    const std::int64_t ahpSamples = std::llround(options.AhpMs / dt);
    const std::int64_t longest = std::llround(kLongestSpikeMs / dt);

    std::vector<TTraceEvent> events;
    events.reserve(spikes.size());
    std::vector<double> y;
    for (std::size_t k = 0; k < spikes.size(); ++k) {
        const TSpikeCrossing& s = spikes[k];
        const TSpikeExtent& x = extents[k];
        const std::int64_t before = k > 0 ? extents[k - 1].End : 0;
        const std::int64_t lo = std::min(std::max(before, s.Sample - 1 - searchBack), s.Sample - 1);
        const std::int64_t next = k + 1 < spikes.size() ? spikes[k + 1].Sample : n;
        const std::int64_t after =
            std::clamp<std::int64_t>(std::min(x.End, n - 1) - x.Peak, 0, longest);
        const std::int64_t hi = std::min({n - 1, next - 1, x.Peak + std::max(ahpSamples, after)});
        trace.Values(lo, hi + 1, y);
        const auto at = [&](int i) { return y[static_cast<std::size_t>(i)]; };
        const auto slope = [&](int i) { return (at(i + 1) - at(i)) / dt; };
        const int c = static_cast<int>(s.Sample - lo);
        const int p = static_cast<int>(x.Peak - lo);
        const int last = static_cast<int>(hi - lo);

        // The threshold's sample, -1 when the rise never reaches the rate.
        int threshold = -1;
        if (slope(c - 1) >= options.Rate) {
            threshold = c - 1;
            while (threshold > 0 && slope(threshold - 1) >= options.Rate) --threshold;
        } else {
            for (int i = c; i < p; ++i)
                if (slope(i) >= options.Rate) {
                    threshold = i;
                    break;
                }
        }
        // The AHP: after the peak, up to the next spike or the AHP window.
        int ahp = -1;
        for (int i = p + 1; i <= std::min<std::int64_t>(last, p + ahpSamples); ++i)
            if (ahp < 0 || at(i) < at(ahp)) ahp = i;

        TTraceEvent found;
        found.Onset = s.Position;
        found.Peak = static_cast<double>(x.Peak);
        TEvent& ev = found.Event;
        if (ahp >= 0) {
            ev.AhpMinimum = at(ahp);
            found.Ahp = static_cast<double>(lo + ahp);
        }
        const TPeak peak{1, p, threshold >= 0 ? at(p) - at(threshold) : TEvent::kNaN};
        const int rise = threshold >= 0 ? threshold : c - 1;
        ev.MaxRiseSlope = MaxRiseSlope(y, {rise, last}, peak, options.SlopePoints, dt);
        ev.MaxDecaySlope =
            MaxDecaySlope(y, {rise, ahp >= 0 ? ahp : last}, peak, options.SlopePoints, dt);
        if (threshold >= 0) {
            const double base = at(threshold);
            ev.Threshold = ev.Baseline = ev.Criterion = base;
            ev.Amplitude = peak.Amplitude;
            ev.Rise1090Ms = RiseTime(y, {threshold, last}, base, peak, 0.1, 0.9, dt);
            ev.HalfWidthMs = HalfWidth(y, base, peak, dt);
            ev.Decay50Ms = Decay50(y, base, peak, dt);
            int back = p + 1;
            while (back < last && at(back) > base) ++back;
            ev.Area = Area(y, {threshold, std::min(back, last)}, base, dt);
        }
        if (k > 0) ev.IntervalMs = (s.Position - spikes[k - 1].Position) * dt;
        events.push_back(found);
    }
    return events;
}

std::vector<TTraceEvent> ThresholdSpikes(const TEventTrace& trace, const TEventOptions& options) {
    return MeasureSpikes(trace, SpikeCrossings(trace, options), options);
}
