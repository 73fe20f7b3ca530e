// StrToInt: the text-to-integer conversion of the dialogs' integer edits, and its error.
#pragma once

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
