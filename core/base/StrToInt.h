// Integer texts: the settings file's form, and the conversion of the dialogs' integer edits with
// its error.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A text that is not an integer; the message is "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The integer a text stands for: blanks around it are allowed, then an optional sign and decimal
// digits, or "0x" and hexadecimal digits, within 32 bits. Anything else throws EConvertError.
int StrToInt(std::string_view text);

// Reads an integer text as the settings file stores it: optional sign, then decimal digits, or
// "0x"/"0X" and hexadecimal digits (up to 32 bits, so "0xFFFFFFFF" is -1). The whole text must be
// the number; anything else ("", "12abc", "abc", a decimal beyond the int range) gives nullopt.
std::optional<int> ParseProfileInteger(std::string_view text);
