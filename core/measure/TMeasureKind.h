// TMeasureKind: the table of measurement kinds that a frame can take. The Kind byte of a frame
// (and of a frames file) is the row's index; the frame type list, the frames editor's menu, the
// exports' headings, units and sign rules and the plots' units all come from its rows.
#pragma once

#include "core/model/TFrameSpan.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class TBlockMeasure;

// The unit of a kind's result, from the value unit of the block and ms.
enum class TMeasureUnit : std::uint8_t {
    Value,          // "mV"
    Time,           // "ms"
    ValuePerTime,   // "mV/ms"
    ValueTimesTime, // "mV*ms"
};

// What a kind marks on a block, as flags.
enum TMeasureMark : unsigned {
    mmNone = 0,
    mmPeak = 1,         // the peak
    mmRise1090 = 2,     // the 10 % and 90 % crossings of the rise
    mmRise2080 = 4,     // the 20 % and 80 % crossings of the rise
    mmHalfWidth = 8,    // the two crossings of half the peak and the line between them
    mmHalfDecay = 16,   // the crossing of half the peak after it
    mmOnset = 32,       // the onset on the baseline and the line from it through the 80 % crossing
    mmRiseSlope = 64,   // the steepest run of the rise
    mmDecaySlope = 128, // the steepest run of the decay
    mmFitCurve = 256,   // the fitted decay (the Tau kinds: FitTauFrame)
};

struct TMeasureKind {
    std::uint8_t Kind; // the stored byte: the row's index
    const char* Name;  // "Rise 10-90"
    // The column heading of the fixed-width frames export: at most one cell (10 characters) and
    // no blank, so that the heading line splits into the same columns as the values.
    const char* Heading;
    // A time (ms) rather than an amplitude; times are measured without the baseline.
    bool IsTime;
    TMeasureUnit Unit;
    // The export's "Multiply -1" negates it, and its 3000 / X factor multiplies it.
    bool Negates;
    bool Scales;
    // The value in the window, before Negate and the factor; NaN when it cannot be found.
    double (*Measure)(const TBlockMeasure& block, TFrameSpan window);
    // What the windows that show a block draw of the kind (TMeasureMark flags).
    unsigned Marks;
};

// The rows in Kind order: 0 "Mean", 1 "Maximum", 2 "Minimum", 3 "MinInMax", 4 "MinLatency", then
// the peak and kinetics kinds from 5 "Peak" to 15 "Onset", then the decay fits 16 "Tau" (one
// decay) and 17 "Tau weighted" (two).
std::span<const TMeasureKind> MeasureKinds();
// The row of a Kind byte; nullptr beyond the table.
const TMeasureKind* MeasureKindOf(int kind);
// The Kind of a text: a row's name (letter case ignored) or its index in decimal.
std::optional<int> MeasureKindOfText(std::string_view text);

// The unit text of unit with the values in valueUnit: "mV", "ms", "mV/ms" or "mV*ms".
std::string MeasureUnitText(TMeasureUnit unit, std::string_view valueUnit);
