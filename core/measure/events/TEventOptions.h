// TEventOptions: how events are found in a trace (threshold spikes, template matching or
// deconvolution) and measured, with the defaults and limits that the Options page, the settings
// file and the batch tool share.
#pragma once

#include "core/measure/TMeasureOptions.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TEventMethod : std::uint8_t {
    // Spikes: upward crossings of a level.
    Threshold = 0,
    // Spontaneous events: a sliding fit of the event template, scale and offset free.
    Template = 1,
    // Spontaneous events: the trace divided by the template in the frequency domain.
    Deconvolution = 2,
};

struct TEventOptions {
    TEventMethod Method = TEventMethod::Template;

    // Threshold spikes. A spike starts where the trace rises through the level: Level (in the
    // trace's unit, mV) or, with RelativeLevel, the trace's baseline + LevelSDs x its SD.
    double Level = -20.0;
    bool RelativeLevel = false;
    double LevelSDs = 5.0;
    // A crossing sooner than this after the last spike's belongs to that spike (ms).
    double RefractoryMs = 1.0;
    // The spike's threshold is where dV/dt first reaches this rate on its rise (unit/ms).
    double Rate = 20.0;
    // The afterhyperpolarisation is the lowest value after the peak, down to the next spike or
    // this long after the peak (ms).
    double AhpMs = 5.0;

    // Template and deconvolution: the template (1 - exp(-t/TauRise)) x exp(-t/TauDecay), scaled
    // to a peak of 1 and kTemplateDecays x TauDecay long (ms).
    double TauRiseMs = 0.5;
    double TauDecayMs = 5.0;
    // Up or down finds events of that direction alone; Auto finds both.
    TPolarity Polarity = TPolarity::Auto;
    // Template: an event where the detection criterion (scale / standard error of the fit) has a
    // maximum of at least this.
    double Criterion = 4.0;
    // Deconvolution: the Gaussian low-pass of the divided trace (Hz, its -3 dB frequency) and the
    // threshold in SDs of the Gaussian fitted to the divided trace's values.
    double LowpassHz = 500.0;
    double Sigmas = 4.0;
    // An event's amplitude is measured from the mean of this long before its onset (ms; at least
    // one sample).
    double BaselineMs = 1.0;
    // The peak of a template or deconvolution event is the largest mean of this many neighbouring
    // samples (a spike's is its largest sample), and the slopes of every event least-squares fits
    // over this many samples, as the frames measure them (TMeasureOptions).
    int PeakPoints = 1;
    int SlopePoints = 2;

    bool operator==(const TEventOptions&) const = default;
};

// Events > Extract: the block of each event runs from BeforeMs before its onset to AfterMs after
// it (both ends included, in whole samples).
struct TEventExtract {
    double BeforeMs = 5.0;
    double AfterMs = 20.0;
    bool operator==(const TEventExtract&) const = default;
};

// The template is this many decay time constants long.
inline constexpr double kTemplateDecays = 5.0;
// The longest time constant, refractory, AHP and baseline window (ms), so that a template or a
// window stays a size that fits in memory.
inline constexpr double kMaxEventMs = 10000.0;

// Whether a value is usable for each option: finite, and in range.
constexpr bool IsEventTime(double ms) { // the time constants: above 0
    return ms > 0 && ms <= kMaxEventMs;
}
constexpr bool IsEventWindow(double ms) { // refractory, AHP, baseline, extract: 0 or more
    return ms >= 0 && ms <= kMaxEventMs;
}
constexpr bool IsEventPositive(double value) { // rate, criterion, SDs: above 0
    return value > 0 && value < 1e300;
}
// The low-pass of the deconvolution: at least 1 Hz (a lower one would spread each event over
// seconds and its kernel over millions of samples).
inline constexpr double kMinLowpassHz = 1.0;
constexpr bool IsEventLowpass(double hz) {
    return hz >= kMinLowpassHz && hz < 1e300;
}
inline bool IsEventLevel(double value) {
    return std::isfinite(value);
}

// "" when every option is usable, else what is wrong with the first one that is not, naming it:
// "the decay time constant must be above 0 and at most 10000 ms".
std::string EventOptionsFault(const TEventOptions& options);

// "threshold", "template", "deconvolution": the names the batch tool takes.
constexpr std::string_view EventMethodName(TEventMethod method) {
    switch (method) {
    case TEventMethod::Threshold:
        return "threshold";
    case TEventMethod::Deconvolution:
        return "deconvolution";
    default:
        return "template";
    }
}
constexpr std::optional<TEventMethod> EventMethodOfName(std::string_view name) {
    for (const TEventMethod m :
         {TEventMethod::Threshold, TEventMethod::Template, TEventMethod::Deconvolution})
        if (EventMethodName(m) == name) return m;
    return std::nullopt;
}
