// TEventOptions: what is wrong with options that cannot be used.
#include "core/measure/events/TEventOptions.h"

// Checks the options one after another and returns at the first that fails, so a caller learns of
// one fault at a time and an empty string means all passed. Every option is checked whatever
// Method is, so a bad spike setting also stops a template search. NaN fails each of the numeric
// range checks, as its comparisons are false.
std::string EventOptionsFault(const TEventOptions& o) {
    // The cast drops the decimals that to_string gives a double, so the text reads 10000 and
    // follows kMaxEventMs.
    const std::string most =
        " and at most " + std::to_string(static_cast<int>(kMaxEventMs)) + " ms";
    if (!IsEventLevel(o.Level)) return "the level must be a number";
    if (!IsEventPositive(o.LevelSDs)) return "the level's SDs must be above 0";
    if (!IsEventWindow(o.RefractoryMs)) return "the refractory time must be 0 or more" + most;
    if (!IsEventPositive(o.Rate)) return "the threshold rate must be above 0";
    if (!IsEventWindow(o.AhpMs)) return "the AHP window must be 0 or more" + most;
    // Unlike the windows, a time constant of 0 is refused, as times are divided by it.
    if (!IsEventTime(o.TauRiseMs)) return "the rise time constant must be above 0" + most;
    if (!IsEventTime(o.TauDecayMs)) return "the decay time constant must be above 0" + most;
    if (!IsEventPositive(o.Criterion)) return "the detection criterion must be above 0";
    if (!IsEventLowpass(o.LowpassHz)) return "the low-pass frequency must be at least 1 Hz";
    if (!IsEventPositive(o.Sigmas)) return "the threshold SDs must be above 0";
    if (!IsEventWindow(o.BaselineMs)) return "the baseline window must be 0 or more" + most;
    if (!IsPeakPoints(o.PeakPoints))
        return "the peak points must be an odd number from " + std::to_string(kMinPeakPoints) +
               " to " + std::to_string(kMaxPeakPoints);
    if (!IsSlopePoints(o.SlopePoints))
        return "the slope points must be a number from " + std::to_string(kMinSlopePoints) +
               " to " + std::to_string(kMaxSlopePoints);
    return {};
}
