// TEvent: one event found in a box's trace with its measures, and the summary of one block's
// events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

struct TEvent {
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // The block of its onset, as an index of the blocks searched, and its number there (1-based).
    std::size_t Block = 0;
    int Number = 0;
    // +1 for an upward event, -1 for a downward one; spikes are upward.
    int Sign = 1;
    // The sample of the onset in its block (for a spike the sample at or before its crossing) and
    // of the peak, counted from the block's first sample; an event near the block's end may peak
    // in the next block of a gap-free recording, at a sample past this block's last.
    std::int64_t OnsetSample = 0;
    std::int64_t PeakSample = 0;
    // ms from the block's first sample. The onset of a template or deconvolution event is the
    // sample where the fitted template starts, or where the divided trace peaks; that of a spike
    // is its upward crossing of the level, interpolated between the two samples around it.
    double OnsetMs = 0;
    double PeakMs = 0;
    // What the amplitude is measured from: the mean of the baseline window before the onset, or a
    // spike's threshold.
    double Baseline = kNaN;
    // The peak's value minus Baseline (so negative for a downward event), in the block's unit.
    double Amplitude = kNaN;
    // The kinetics of the measurements: from Baseline to the peak, with the definitions of
    // RiseTime (10 % to 90 %), HalfWidth, Decay50 and Area (unit x ms). An event's window runs
    // from its baseline window to the next event's onset, at most one template length after its
    // own; a spike's to the next spike, at least the AHP window after its peak.
    double Rise1090Ms = kNaN;
    double HalfWidthMs = kNaN;
    double Decay50Ms = kNaN;
    double Area = kNaN;
    // The steepest slopes of the rise (to the peak) and the decay (from it), MaxRiseSlope and
    // MaxDecaySlope over the options' SlopePoints (unit/ms).
    double MaxRiseSlope = kNaN;
    double MaxDecaySlope = kNaN;
    // ms from the previous event's onset in the same gap-free trace; NaN for the first event of a
    // trace (of a box, of a sweep), whose previous one was not searched for.
    double IntervalMs = kNaN;
    // Template: the detection criterion at the onset (the fit's scale / its standard error, signed
    // as the event). Deconvolution: the divided trace's peak in SDs of its noise from its mean,
    // signed. Threshold: the spike's threshold, as Threshold.
    double Criterion = kNaN;
    // Spikes: the value where dV/dt first reaches the rate on the rise that crosses the level
    // (NaN when the rise never reaches it), and the lowest value after the peak, down to the next
    // spike or the AHP window, with its time (ms from the block's first sample).
    double Threshold = kNaN;
    double AhpMinimum = kNaN;
    double AhpMs = kNaN;
};

// The events whose onset lies in one block.
struct TEventBlockSummary {
    int Count = 0;
    // The first event's onset, ms from the block's first sample; NaN without events.
    double FirstLatencyMs = TEvent::kNaN;
    // Count per second of the time the block's samples cover (its samples x the sample interval);
    // NaN for a block of fewer than two samples.
    double MeanFrequencyHz = TEvent::kNaN;
};
