// Spikes of a gap-free trace: upward crossings of a level, with their threshold, peak, widths,
// slopes and afterhyperpolarisation.
#pragma once

#include "core/measure/events/TEvent.h"
#include "core/measure/events/TEventOptions.h"
#include "core/measure/events/TEventTrace.h"

#include <vector>

// The level the spikes cross: options.Level, or with RelativeLevel the trace's median +
// options.LevelSDs x its SD, the SD from the median absolute deviation (x 1.4826) so that the
// spikes themselves hardly move it. Both from every sample of a trace of up to 2^21 samples, and
// from an even spread of 2^21 of a longer one.
double SpikeLevel(const TEventTrace& trace, const TEventOptions& options);

// Where a spike crosses its level: the first sample at or above it, the crossing interpolated
// between that sample and the one before (in samples of the trace), and the level.
struct TSpikeCrossing {
    std::int64_t Sample = 0;
    double Position = 0;
    double Level = 0;
};

// A spike starts where the trace rises through the level (the crossing interpolated between its
// two samples), at least RefractoryMs after the last spike's start: a crossing sooner belongs to
// that spike. Those crossings of SpikeLevel, in order.
std::vector<TSpikeCrossing> SpikeCrossings(const TEventTrace& trace, const TEventOptions& options,
                                           const TTraceProgress& progress = {});

// The spikes of crossings (in order, each Sample 1 .. Count - 1 of the trace), measured. A spike
// lasts until the trace is below its level again once its refractory time has passed, or until
// the next crossing; its peak is its largest sample (the first of equals).
//
// Its threshold is the value of the sample where dV/dt (the difference to the next sample over
// the interval) first reaches options.Rate on the rise that crosses the level: going back from
// the crossing while dV/dt stays at the rate, not past the last spike's end nor 10 ms; or, when
// the crossing itself rises slower, the first sample after it where dV/dt reaches the rate
// before the peak. Amplitude, rise 10-90, half width and decay 50 % are measured from the
// threshold to the peak (the half width at the level halfway between them, interpolated); the
// area above the threshold runs from the threshold's sample to where the trace is back at the
// threshold. The AHP is the lowest sample after the peak, up to the next spike's crossing or
// options.AhpMs after the peak. A spike whose rise never reaches the rate has no threshold and
// none of the measures from it.
std::vector<TTraceEvent> MeasureSpikes(const TEventTrace& trace,
                                       const std::vector<TSpikeCrossing>& crossings,
                                       const TEventOptions& options);

// The spikes of the trace: MeasureSpikes of SpikeCrossings.
std::vector<TTraceEvent> ThresholdSpikes(const TEventTrace& trace, const TEventOptions& options);
