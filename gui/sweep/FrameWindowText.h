// FrameWindowText: a frame's window as the sweep window offers it to be typed, and read back.
#pragma once

#include "core/model/TFrameSpan.h"

#include <optional>
#include <string>
#include <string_view>

// "start - finish" in ms, each with at most four decimals and no trailing zeros ("1 - 10.25"),
// decimalSeparator for the point.
std::string FrameWindowText(TFrameSpan span, std::string_view decimalSeparator = ".");

// The window of a typed text: two numbers (as ParseX reads them: blanks around them, an optional
// sign and exponent, decimalSeparator for the point) separated by " - ", "-", ";" or blanks, and
// an optional "ms" at the end. No value for any other text; the order of the two is not checked.
std::optional<TFrameSpan> ParseFrameWindow(std::string_view text,
                                           std::string_view decimalSeparator = ".");
