// TExportOptions: the program-wide export options: the six of the "Export" settings text, and how
// the frames are measured.
#pragma once

#include "core/measure/TMeasureOptions.h"

#include <string>
#include <string_view>

struct TExportOptions {
    int ExportBlockTitle = 0;  // 0 "Time", 1 "Number in Box", 2 "Comment"
    int ExportRowTitle = 1;    // 0 "Number", 1 "Time"
    bool ExportAsTable = true; // "Table" (true) or "Long Entry" (false)
    int ExportFrameTitle = 1;  // 0 "Number", 1 "Type"
    int ExportBlockTime = 3;   // 0 "ms", 1 "s", 2 "number", 3 "min", 4 "hours", 5 "NONE"
    bool ExportNegate = false; // "Multiply  -1"
    // The polarity and the points of the peak and slope kinds; kept in keys of their own.
    TMeasureOptions Measure;
    bool operator==(const TExportOptions&) const = default;
};

// Reads the "Export" text: a digit gives its value, any other character (or a missing one) the
// option's default; Table is on unless its character is "0"; Negate is on exactly for "1". The
// measure options are the defaults.
TExportOptions DecodeExportOptions(std::string_view text);
// Six decimal digits in the same order, the two switches as "1"/"0"; the measure options are not
// part of it.
std::string EncodeExportOptions(const TExportOptions& options);
