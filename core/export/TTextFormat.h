// TTextFormat: the locale's decimal separator and long time format that one export uses throughout.
#pragma once

#include <string>

struct TTextFormat {
    // Replaces "." in every real cell; the C locale's is ".".
    std::string DecimalSeparator = ".";
    // strftime pattern of the long time format; the C locale's is "%H:%M:%S".
    std::string TimePattern = "%H:%M:%S";
};
