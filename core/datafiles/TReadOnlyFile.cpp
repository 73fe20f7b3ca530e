// TReadOnlyFile: a data file open for reading.
#include "core/datafiles/TReadOnlyFile.h"

#include "core/base/Errors.h"
#include "core/base/Utils.h"

#include <cerrno>
#include <unistd.h>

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
