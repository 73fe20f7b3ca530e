// Fuzz target support: in-memory files, scratch folders, failed checks.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

void FuzzCheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

TMemoryFile::TMemoryFile() : m_Fd(::memfd_create("tervako-fuzz", MFD_CLOEXEC)) {
    if (m_Fd < 0) throw std::runtime_error("memfd_create failed");
    // Names this process's own descriptor, so the path works only while m_Fd stays open.
    m_Path = "/proc/self/fd/" + std::to_string(m_Fd);
}

TMemoryFile::~TMemoryFile() {
    ::close(m_Fd);
}

void TMemoryFile::Set(const std::uint8_t* data, std::size_t size) {
    // Emptying first drops the old tail: 3 bytes set after 10 leave a file of 3, and size 0 leaves
    // it empty.
    if (::ftruncate(m_Fd, 0) != 0) FuzzCheckFailed("ftruncate", __FILE__, __LINE__);
    std::size_t done = 0;
    while (done < size) {
        // A write may be short: after 4 of 10 bytes, the next turn writes 6 at offset 4.
        const ssize_t n = ::pwrite(m_Fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) FuzzCheckFailed("pwrite", __FILE__, __LINE__);
        done += static_cast<std::size_t>(n);
    }
}

TScratchDir::TScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tervako-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern then holds the real folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

TScratchDir::~TScratchDir() {
    // With an error code, a failed removal is ignored rather than thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}
