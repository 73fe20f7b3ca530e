// The one-line description of a data file.
#include "core/datafiles/FileInfo.h"

#include "core/base/Utils.h"
#include "core/datafiles/ReaderFor.h"

#include <cerrno>
#include <system_error>

namespace {

// "Comment: cell 3. Tags: 12.5 s drug on, 80 s wash".
std::string DetailsOf(const TRecordingSummary& summary) {
    std::string text;
    if (!summary.Comment.empty()) text = "Comment: " + summary.Comment;
    if (summary.Tags.empty()) return text;
    text += text.empty() ? "Tags: " : ". Tags: ";
    for (std::size_t i = 0; i < summary.Tags.size(); ++i) {
        if (i > 0) text += ", ";
        text += ShortestText(summary.Tags[i].TimeS) + " s";
        if (!summary.Tags[i].Text.empty()) text += " " + summary.Tags[i].Text;
    }
    return text;
}

// A file that cannot be used: what the window shows and why.
TFileInfo Unusable(std::string text, std::string error) {
    TFileInfo info;
    info.Text = std::move(text);
    info.Error = std::move(error);
    return info;
}

} // namespace

TFileInfo DescribeDataFile(const std::filesystem::path& fileName) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec))
        return Unusable("File not exists", ec ? fileName.string() + ": " + ec.message()
                                              : SystemErrorText(fileName, ENOENT));
    try {
        const auto reader = ReaderFor(fileName);
        const TFileSurvey survey = reader->Survey(fileName);
        if (!survey.Fault.empty())
            return Unusable("Wrong format or file corrupted",
                            fileName.string() + ": " + survey.Fault);
        const TRecordingSummary summary = reader->Summary(fileName);
        return {summary.Description, survey.Blocks, {}, survey.Warning, DetailsOf(summary)};
    } catch (const ENotEnoughMemory& e) {
        // A sound file that this machine cannot hold.
        return Unusable("Internal error", e.what());
    } catch (const EDataFileError& e) {
        // A recording whose header or data are damaged: in the format, but not usable.
        return Unusable("Wrong format or file corrupted", e.what());
    } catch (const std::exception& e) {
        return Unusable("Internal error", e.what());
    }
}
