// Small shared routines.
#include "core/base/Utils.h"

#include "core/base/Errors.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int MinOf(std::initializer_list<int> values) {
    int result = *values.begin();
    for (int v : values)
        if (v < result) result = v;
    return result;
}

int MaxOf(std::initializer_list<int> values) {
    int result = *values.begin();
    for (int v : values)
        if (v > result) result = v;
    return result;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string ShortestText(double value) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

std::string SystemErrorText(const std::filesystem::path& fileName, int error) {
    return fileName.string() + ": " + std::strerror(error);
}

namespace {

// Why a file of this type is not read; empty for a regular file.
std::string NotRegularReason(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
    if (S_ISCHR(mode)) return "not a regular file (a character device)";
    if (S_ISBLK(mode)) return "not a regular file (a block device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

[[noreturn]] void ThrowNotRegular(const std::filesystem::path& fileName, mode_t mode) {
    throw EInOutError(fileName.string() + ": " + NotRegularReason(mode));
}

} // namespace

int OpenRegularFile(const std::filesystem::path& fileName, std::int64_t& size) {
    // The type is checked before the open, so that a device is never opened; the open does not
    // block, so that a FIFO put in the file's place in between cannot make it wait; and the type
    // is checked again on what was opened.
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) throw EInOutError(SystemErrorText(fileName, errno));
    if (!S_ISREG(info.st_mode)) ThrowNotRegular(fileName, info.st_mode);
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw EInOutError(SystemErrorText(fileName, errno));
    int error = 0;
    if (::fstat(fd, &info) != 0) error = errno;
    if (error == 0 && S_ISREG(info.st_mode)) {
        // Reads of the regular file then wait for the disk as usual.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    }
    if (error != 0) {
        ::close(fd);
        throw EInOutError(SystemErrorText(fileName, error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        ThrowNotRegular(fileName, info.st_mode);
    }
    size = static_cast<std::int64_t>(info.st_size);
    return fd;
}

std::int64_t FileSizeOf(const std::filesystem::path& fileName) {
    std::int64_t size = 0;
    ::close(OpenRegularFile(fileName, size));
    return size;
}

std::string ReadRegularFile(const std::filesystem::path& fileName, std::int64_t maxBytes) {
    std::int64_t size = 0;
    const int fd = OpenRegularFile(fileName, size);
    const auto tooLarge = [&] {
        ::close(fd);
        throw EInOutError(fileName.string() + ": larger than " + std::to_string(maxBytes) +
                          " bytes");
    };
    if (size > maxBytes) tooLarge();
    std::string bytes;
    // The size is a hint only: files of /proc say 0, and a file may grow while it is read.
    bytes.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw EInOutError(SystemErrorText(fileName, error));
        }
        if (n == 0) break;
        if (static_cast<std::int64_t>(bytes.size()) + n > maxBytes) tooLarge();
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}
