// JSON texts of the command line's output: strings and numbers.
#pragma once

#include <string>
#include <string_view>

// text as a JSON string, quoted, with its quotes, backslashes and control characters escaped.
// Bytes that are not UTF-8 are taken as Latin-1, so that the output is always valid UTF-8.
std::string JsonString(std::string_view text);
// The shortest text that reads back as value; null for NaN or an infinity.
std::string JsonNumber(double value);
