// The process locale's decimal separator and long time format.
#include "batch/BatchLocale.h"

#include <clocale>
#include <langinfo.h>

std::string LocaleTimePattern() {
    const char* pattern = nl_langinfo(T_FMT);
    if (pattern == nullptr || *pattern == '\0') return "%H:%M:%S";
    return pattern;
}

char LocaleTimeSeparator() {
    const std::string pattern = LocaleTimePattern();
    // The first literal character after the first conversion.
    for (std::size_t i = 0; i + 2 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 2] != '%') return pattern[i + 2];
    return ':';
}

char LocaleDecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    if (conv == nullptr || conv->decimal_point == nullptr || conv->decimal_point[0] == '\0')
        return '.';
    return conv->decimal_point[0];
}
