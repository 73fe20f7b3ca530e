// Small shared routines.
#include "core/base/Utils.h"

#include "core/base/Errors.h"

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

std::int64_t FileSizeOf(const std::filesystem::path& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EInOutError(SystemErrorText(fileName, errno));
    struct stat info {};
    const int rc = ::fstat(fd, &info);
    const int error = errno;
    ::close(fd);
    if (rc != 0) throw EInOutError(SystemErrorText(fileName, error));
    if (S_ISDIR(info.st_mode)) throw EInOutError(SystemErrorText(fileName, EISDIR));
    return static_cast<std::int64_t>(info.st_size);
}
