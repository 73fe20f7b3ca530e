// The texts of NWB files: names cleaned for labels, the natural order of series names, the
// session's date and time, and the units shown for the stored SI units.
#pragma once

#include <string>
#include <string_view>

// text as valid UTF-8 for labels: a byte that starts no valid sequence, and a control
// character, become '?'.
std::string CleanText(std::string_view text);

// Whether name a comes before b in the natural order: runs of digits compare as numbers
// ("sweep_9" before "sweep_10"), the rest byte by byte; names equal in that order compare as
// plain bytes.
bool NaturalLess(std::string_view a, std::string_view b);

// An ISO 8601 date and time ("2018-09-28T14:43:54.123+02:00", "1999-01-11T12:43:13Z",
// "2020-01-02 03:04:05", "2020-01-02") as days since 30 December 1899 of its local date and
// time as written (the offset from UTC, which says where the clock was, is not applied); NaN for
// a text that is no such date.
double NwbDateTime(std::string_view text);

// The unit a trace is shown in and the factor from the stored unit to it: volts in mV (1000),
// amperes in pA (1e12), any other unit as stored (1).
struct TShownUnit {
    std::string Unit;
    double Factor = 1.0;
};
TShownUnit ShownUnit(std::string_view storedUnit);
