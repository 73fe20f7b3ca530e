// The one-line description of a data file.
#include "core/datafiles/FileInfo.h"

#include "core/base/Utils.h"
#include "core/datafiles/OskanRecord.h"
#include "core/datafiles/TFileReader.h"

#include <cerrno>
#include <system_error>

TFileInfo DescribeDataFile(const std::filesystem::path& fileName) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec))
        return {"File not exists", -1,
                ec ? fileName.string() + ": " + ec.message() : SystemErrorText(fileName, ENOENT)};
    try {
        TOskanFileReader reader;
        const std::int64_t n = reader.CountBlocks(fileName);
        if (n < 0)
            return {"Wrong format or file corrupted", -1,
                    fileName.string() + ": the size is not a multiple of " +
                        std::to_string(kRecordSize) + " bytes"};
        return {"File contains " + std::to_string(n) + " blocks", n, {}};
    } catch (const std::exception& e) {
        return {"Internal error", -1, e.what()};
    }
}
