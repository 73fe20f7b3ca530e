// The one-line description of a data file.
#include "datafiles/FileInfo.h"

#include "datafiles/TFileReader.h"

#include <system_error>

// Turns a block count into a sentence and a number, with -1 as the number for each failure caught
// here.
TFileInfo DescribeDataFile(const std::filesystem::path& fileName) {
    std::error_code ec;
    // With ec the query reports no exception, so a failed query also reads as a missing file.
    if (!std::filesystem::exists(fileName, ec)) return {"File not exists", -1};
    try {
        TOskanFileReader reader;
        const std::int64_t n = reader.CountBlocks(fileName);
        if (n < 0) return {"Wrong format or file corrupted", -1};
        return {"File contains " + std::to_string(n) + " blocks", n};
    } catch (const std::exception&) {
        return {"Internal error", -1};
    }
}
