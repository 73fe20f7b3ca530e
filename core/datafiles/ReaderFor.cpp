// ReaderFor: the reader that reads a given data file, chosen by the file's first bytes.
#include "core/datafiles/ReaderFor.h"

#include "core/datafiles/FileFormats.h"
#include "core/datafiles/TReadOnlyFile.h"

namespace {

// The reader of a file that no format claims, or that could not be opened to find its format:
// every operation opens the file, so that one that cannot be opened is reported with the system's
// reason, and then refuses it.
class TNoFormatReader : public TFileReader {
public:
    TRecordingSummary Summary(const std::filesystem::path& fileName) override { Refuse(fileName); }
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override { Refuse(fileName); }
    TFileSurvey Survey(const std::filesystem::path& fileName) override { Refuse(fileName); }
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override {
        list.clear();
        Refuse(fileName);
    }
    using TFileReader::ForEachBlock;
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t, std::int64_t,
                      const TBlockVisit&) override {
        Refuse(fileName);
    }

private:
    [[noreturn]] static void Refuse(const std::filesystem::path& fileName) {
        const TReadOnlyFile file(fileName);
        throw EDataFileError(fileName, NotARecordingText());
    }
};

} // namespace

std::string NotARecordingText() {
    return "not a recording of a known format (" + FormatListText() + ")";
}

std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path& fileName,
                                       const TReadOptions& options) {
    const TFileFormat* format = FormatOfFile(fileName);
    if (format == nullptr) return std::make_unique<TNoFormatReader>();
    return format->MakeReader(options);
}
