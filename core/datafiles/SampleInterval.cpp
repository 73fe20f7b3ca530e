// SampleInterval: the range of sample intervals and the text of one outside it.
#include "core/datafiles/SampleInterval.h"

#include "core/base/Utils.h"

#include <cmath>

bool IsSampleInterval(double intervalMs) {
    return std::isfinite(intervalMs) && intervalMs >= kLeastIntervalMs &&
           intervalMs <= kMostIntervalMs;
}

std::string SampleIntervalFault(double value, std::string_view unit) {
    return "the sample interval of " + ShortestText(value) + " " + std::string(unit) +
           " lies outside 1 ns to 1 h";
}
