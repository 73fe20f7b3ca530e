// TReadOnlyFile: a data file open for reading.
#include "core/datafiles/TReadOnlyFile.h"

#include "core/base/Errors.h"
#include "core/base/Utils.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Owns one descriptor on a regular file and offers two ways to read it: Seek and ReadFully share
// the descriptor's position, while ReadAt passes its own offset and leaves that position alone.
// Identity combines fstat with ReadAt, so taking it does not disturb a sequential read. Both read
// loops go on after a short read, so a count below the request means the end of the file.
TReadOnlyFile::TReadOnlyFile(const std::filesystem::path& path)
    : m_Path(path), m_Fd(OpenRegularFile(path, m_Size)) {}

TReadOnlyFile::~TReadOnlyFile() {
    ::close(m_Fd);
}

std::size_t TReadOnlyFile::ReadFully(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_Fd, bytes + done, size - done);
        if (n < 0) {
            // A signal that arrives before any byte was read is no fault; the same read is tried
            // again.
            if (errno == EINTR) continue;
            throw EInOutError(SystemErrorText(m_Path, errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void TReadOnlyFile::Seek(std::int64_t offset) {
    if (::lseek(m_Fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        throw EInOutError(SystemErrorText(m_Path, errno));
}

std::size_t TReadOnlyFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size) const {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_Fd, bytes + done, size - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EInOutError(SystemErrorText(m_Path, errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

TReadOnlyFile::TIdentity TReadOnlyFile::Identity() const {
    struct stat info {};
    if (::fstat(m_Fd, &info) != 0) throw EInOutError(SystemErrorText(m_Path, errno));
    TIdentity identity{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, 0};
    // FNV-1a over the first and the last 4 KB.
    constexpr std::int64_t kEnd = 4096;
    unsigned char bytes[2 * kEnd];
    std::size_t got = ReadAt(0, bytes, kEnd);
    // The tail starts no earlier than byte 4096, so no byte is hashed twice: a file of 5000 bytes
    // adds bytes 4096 to 4999, one of 10000 bytes adds 5904 to 9999.
    if (identity.Size > kEnd)
        got += ReadAt(std::max(kEnd, identity.Size - kEnd), bytes + got, kEnd);
    std::uint64_t digest = 14695981039346656037ULL;
    for (std::size_t i = 0; i < got; ++i) digest = (digest ^ bytes[i]) * 1099511628211ULL;
    identity.Digest = digest;
    return identity;
}
