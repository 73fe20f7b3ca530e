// ReaderFor: the reader that reads a given data file, chosen by the file's first bytes.
#include "core/datafiles/ReaderFor.h"

#include "core/datafiles/FileFormats.h"
#include "core/datafiles/TReadOnlyFile.h"

#include <algorithm>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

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

// The bytes this process may take at most: the machine's memory, or less where a limit is set.
std::int64_t MemoryAtHand() {
    std::int64_t most = INT64_MAX;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageBytes > 0) most = static_cast<std::int64_t>(pages) * pageBytes;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        most = std::min<std::int64_t>(most, static_cast<std::int64_t>(limit.rlim_cur));
    return most;
}

// A block held in a list costs its object, the pointer to it and the allocator's share besides
// its samples.
constexpr std::int64_t kBlockBytes = static_cast<std::int64_t>(sizeof(TBlock)) + 32;

// Runs operation of reader on fileName; a failure to get memory becomes ENotEnoughMemory naming
// the file and what it holds.
template <typename Operation>
auto MemoryGuarded(TFileReader& reader, const std::filesystem::path& fileName,
                   Operation&& operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        // What the file holds, where the survey itself finds the memory it needs.
        TFileSurvey survey;
        survey.Blocks = -1;
        try {
            survey = reader.Survey(fileName);
        } catch (const std::exception&) {
            survey.Blocks = -1;
        }
        throw ENotEnoughMemory(fileName, NotEnoughMemoryText(survey));
    }
}

// The reader of a format, whose failures to get memory become ENotEnoughMemory naming the file
// and what it holds.
class TMemoryGuardedReader : public TFileReader {
public:
    explicit TMemoryGuardedReader(std::unique_ptr<TFileReader> reader)
        : m_Reader(std::move(reader)) {}

    TRecordingSummary Summary(const std::filesystem::path& fileName) override {
        return MemoryGuarded(*m_Reader, fileName, [&] { return m_Reader->Summary(fileName); });
    }
    std::int64_t CountBlocks(const std::filesystem::path& fileName) override {
        return MemoryGuarded(*m_Reader, fileName, [&] { return m_Reader->CountBlocks(fileName); });
    }
    TFileSurvey Survey(const std::filesystem::path& fileName) override {
        return MemoryGuarded(*m_Reader, fileName, [&] { return m_Reader->Survey(fileName); });
    }
    void ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) override {
        MemoryGuarded(*m_Reader, fileName, [&] {
            list.clear();
            // Whether the whole file can be held, before a block is made.
            const TFileSurvey survey = m_Reader->Survey(fileName);
            const double need =
                static_cast<double>(survey.Blocks) * kBlockBytes +
                2.0 * static_cast<double>(std::max<std::int64_t>(survey.Samples, 0));
            if (need > static_cast<double>(MemoryAtHand()))
                throw ENotEnoughMemory(fileName, NotEnoughMemoryText(survey));
            m_Reader->ReadBlocks(fileName, list);
        });
    }
    using TFileReader::ForEachBlock;
    void ForEachBlock(const std::filesystem::path& fileName, std::int64_t first, std::int64_t last,
                      const TBlockVisit& visit) override {
        MemoryGuarded(*m_Reader, fileName,
                      [&] { m_Reader->ForEachBlock(fileName, first, last, visit); });
    }

private:
    std::unique_ptr<TFileReader> m_Reader;
};

} // namespace

std::string NotEnoughMemoryText(const TFileSurvey& survey) {
    std::string text = "not enough memory to read it";
    if (survey.Blocks < 0) return text;
    const auto counted = [](std::int64_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    text += " (" + counted(survey.Blocks, "block");
    if (survey.Samples >= 0) text += ", " + counted(survey.Samples, "sample");
    return text + ")";
}

std::string NotARecordingText() {
    return "not a recording of a known format (" + FormatListText() + ")";
}

std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path& fileName,
                                       const TReadOptions& options) {
    const TFileFormat* format = FormatOfFile(fileName);
    if (format == nullptr) return std::make_unique<TNoFormatReader>();
    return std::make_unique<TMemoryGuardedReader>(format->MakeReader(options));
}
