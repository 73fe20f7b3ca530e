// SampleInterval: the sample intervals that a recording may give, checked after every unit
// conversion, so that a time axis built on them is made of finite numbers.
#pragma once

#include <string>
#include <string_view>

// No digitizer samples faster than once a nanosecond or slower than once an hour.
inline constexpr double kLeastIntervalMs = 1e-6;
inline constexpr double kMostIntervalMs = 3.6e6;

// Whether intervalMs is a sample interval: a finite number from 1 ns to 1 h, both included.
bool IsSampleInterval(double intervalMs);

// "the sample interval of 3e+38 us lies outside 1 ns to 1 h": value is the interval as the file
// gives it, in unit.
std::string SampleIntervalFault(double value, std::string_view unit);
