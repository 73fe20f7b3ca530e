// The one-line description of a data file.
#include "core/datafiles/FileInfo.h"

#include "core/base/Utils.h"
#include "core/datafiles/ReaderFor.h"

#include <cerrno>
#include <system_error>

TFileInfo DescribeDataFile(const std::filesystem::path& fileName) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec))
        return {"File not exists", -1,
                ec ? fileName.string() + ": " + ec.message() : SystemErrorText(fileName, ENOENT)};
    try {
        const auto reader = ReaderFor(fileName);
        const TFileSurvey survey = reader->Survey(fileName);
        if (!survey.Fault.empty())
            return {"Wrong format or file corrupted", -1, fileName.string() + ": " + survey.Fault};
        return {reader->Summary(fileName).Description, survey.Blocks, {}};
    } catch (const EDataFileError& e) {
        // A recording whose header or data are damaged: in the format, but not usable.
        return {"Wrong format or file corrupted", -1, e.what()};
    } catch (const std::exception& e) {
        return {"Internal error", -1, e.what()};
    }
}
