// Fuzz target support: an in-memory file with a path, a scratch folder, and the check that ends
// the run when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Aborts with the failed condition, so that libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) FuzzCheckFailed(#condition, __FILE__, __LINE__);                         \
    } while (false)
[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);

// A file held in memory (memfd) under a path that every reader opens like a regular file on disk
// ("/proc/self/fd/N"), so that an input reaches the readers without touching the disk.
class TMemoryFile {
public:
    TMemoryFile();
    ~TMemoryFile();
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    // Replaces the contents.
    void Set(const std::uint8_t* data, std::size_t size);
    const std::filesystem::path& Path() const { return m_Path; }

private:
    int m_Fd;
    std::filesystem::path m_Path;
};

// A folder of its own under the system's temporary folder, removed with the process's end.
class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};
