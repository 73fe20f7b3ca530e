// The process locale's decimal separator and long time format, as the exports take them.
#pragma once

#include <string>

// The strftime pattern of the locale's time format ("%H:%M:%S" in the C locale).
std::string LocaleTimePattern();
// The separator between hours and minutes in that pattern (':' in the C locale).
char LocaleTimeSeparator();
// The locale's decimal separator ('.' in the C locale).
char LocaleDecimalSeparator();
