// StrToInt: the text-to-integer conversion of the dialogs' integer edits, and its error.
#include "app/StrToInt.h"

#include "app/TIniFile.h"

int StrToInt(std::string_view text) {
    std::string_view number = text;
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    if (const auto value = ParseProfileInteger(number)) return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}
