// The one-line description of a data file that the multi-file open dialog shows beside its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct TFileInfo {
    std::string Text;         // "File contains N blocks", "Wrong format or file corrupted", ...
    std::int64_t Blocks = -1; // the block count, or -1 when the file cannot be used as it is
    // Why the file cannot be used, starting with its path ("x.dat: Is a directory"); empty when
    // Blocks is a count. The window shows only Text; the command line reports this.
    std::string Error;
};

// "File not exists", "Wrong format or file corrupted" (also for a damaged recording of any
// format), the reader's description ("File contains " + n + " blocks" for Oskan files, "ABF 2.6,
// 2 channels, 50 sweeps"), or "Internal error" when the file exists but cannot be read.
TFileInfo DescribeDataFile(const std::filesystem::path& fileName);
