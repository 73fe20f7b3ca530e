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
    // What is odd in a file that reads as it stands ("sweep 3 starts at 100 ms, before sweep 2 at
    // 250 ms"), for the command line's warning; "" for none.
    std::string Warning;
    // A second line for the window: the file's comment and its tags ("Comment: cell 3. Tags:
    // 12.5 s drug on, 80 s wash"); "" when the file has neither.
    std::string Details;
};

// "File not exists", "Wrong format or file corrupted" (also for a damaged recording of any
// format and a file of no known format), the reader's description ("File contains " + n + " blocks"
// for Oskan files, "ABF 2.6, 2 channels, 50 sweeps"), or "Internal error" when the file exists but
// cannot be read (also for want of memory).
TFileInfo DescribeDataFile(const std::filesystem::path& fileName);
