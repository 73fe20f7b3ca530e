// TAtomicFile: temporary file beside the target, renamed over it when complete.
#include "core/base/TAtomicFile.h"

#include "core/base/Errors.h"
#include "core/base/Utils.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(seed % 100000) + "-" +
           std::to_string(counter.fetch_add(1));
}

// The file that a write to path lands in: a symbolic link is followed, so that the link stays.
std::filesystem::path Resolve(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) return resolved;
    }
    return path;
}

} // namespace

TAtomicFile::TAtomicFile(const std::filesystem::path& target) : m_Target(target) {
    const std::filesystem::path real = Resolve(target);
    struct stat existing {};
    const bool exists = ::stat(real.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw EInOutError("Unable to write to " + target.string() + ": " + std::strerror(EISDIR));
    // Renaming over a device or a pipe would put a plain file in its place (as root even in /dev).
    if (exists && !S_ISREG(existing.st_mode))
        throw EInOutError("Unable to write to " + target.string() + ": it is not a regular file");

    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_Temp = real;
        m_Temp += UniqueSuffix();
        fd = ::open(m_Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0)
        throw EInOutError("Unable to write to " + target.string() + ": " + std::strerror(errno));
    if (exists) (void)::fchmod(fd, existing.st_mode & 07777);
    ::close(fd);
    // The file was just made empty: it is opened to append, not truncated, as a file truncated to
    // nothing is written out to the disk in full when it is closed (ext4), stalling the export.
    m_Stream.open(m_Temp, std::ios::binary | std::ios::app);
    if (!m_Stream) {
        std::remove(m_Temp.c_str());
        throw EInOutError("Unable to write to " + target.string());
    }
}

TAtomicFile::~TAtomicFile() {
    if (!m_Committed) {
        if (m_Stream.is_open()) m_Stream.close();
        std::remove(m_Temp.c_str());
    }
}

void TAtomicFile::Commit() {
    m_Stream.flush();
    const bool good = static_cast<bool>(m_Stream);
    m_Stream.close();
    if (!good || m_Stream.fail()) throw EInOutError("Unable to write to " + m_Target.string());
    if (std::rename(m_Temp.c_str(), Resolve(m_Target).c_str()) != 0)
        throw EInOutError("Unable to write to " + m_Target.string() + ": " + std::strerror(errno));
    m_Committed = true;
}

void WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(std::ostream&)>& write) {
    TAtomicFile file(target);
    write(file.Stream());
    file.Commit();
}
