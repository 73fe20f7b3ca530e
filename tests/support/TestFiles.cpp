// Test support: temporary folders and Oskan fixtures.
#include "support/TestFiles.h"

#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

// Gives tests files, and folders and limits that are undone at the end of a scope. A folder's name
// joins the process number and a random one; when it is taken, create_directory returns false and
// another is tried, up to 100 times. TFileSizeLimit acts on the whole process, not on one file.
TTempDir::TTempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto path = std::filesystem::temp_directory_path() /
                    ("tervako-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(path)) {
            m_Path = path;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // Without the owner's permissions on the folder its files could not be removed. Errors go to
    // ec, as a destructor must not throw.
    std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_Path, ec);
}

void WriteRecords(const std::filesystem::path& file, const std::vector<TOskanRecord>& records,
                  const std::string& extra) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::uint8_t buffer[kRecordSize];
    for (const auto& r : records) {
        EncodeOskanRecord(r, buffer);
        out.write(reinterpret_cast<const char*>(buffer), kRecordSize);
    }
    // Bytes after the last whole record: two records and a 3-byte extra make 2 x kRecordSize + 3
    // bytes.
    out << extra;
}

TOskanRecord RecordWithSamples(std::initializer_list<std::int16_t> samples) {
    TOskanRecord r;
    int i = 0;
    for (auto s : samples) r.Samples[i++] = s;
    return r;
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TFileSizeLimit::TFileSizeLimit(unsigned long bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("getrlimit failed");
    m_Saved = limit.rlim_cur;
    // The signal's default action ends the process; ignored, it lets a write past the limit fail
    // with an error instead. Hence it comes before the lower limit.
    m_SavedHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes, so the destructor can raise it again without privileges.
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

TFileSizeLimit::~TFileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_Saved;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_SavedHandler);
}

std::filesystem::path SampleRecording(const std::string& name) {
    // Two levels up from tests/support/TestFiles.cpp is tests, so the result is tests/data/name.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / name;
}
