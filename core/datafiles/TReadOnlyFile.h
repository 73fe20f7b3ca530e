// TReadOnlyFile: a data file open for reading, closed on every path, with its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

class TReadOnlyFile {
public:
    // Opens path for reading. Throws EInOutError with the path and the system's reason when it
    // cannot be opened, for a folder ("Is a directory"), and at once, without waiting, for a FIFO,
    // a device or a socket ("not a regular file (a FIFO)").
    explicit TReadOnlyFile(const std::filesystem::path& path);
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    int Get() const { return m_Fd; }
    std::int64_t Size() const { return m_Size; }
    // Reads up to size bytes from the current position; fewer only at the end of the file.
    // Throws EInOutError naming the file when the system fails.
    std::size_t ReadFully(void* buffer, std::size_t size);
    // Moves the position to offset bytes from the start. Throws EInOutError naming the file.
    void Seek(std::int64_t offset);
    // Reads up to size bytes at offset, leaving the position where it is; fewer only at the end of
    // the file. Throws EInOutError naming the file.
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) const;

    // What tells the file from another one, and from itself once rewritten: its device and inode,
    // its size, the time it was last changed and a digest of its first and last 4 KB (a rewrite
    // within the clock's tick changes the header as a rule).
    struct TIdentity {
        std::uint64_t Device = 0, Inode = 0;
        std::int64_t Size = 0, ChangedNs = 0;
        std::uint64_t Digest = 0;
        bool operator==(const TIdentity&) const = default;
    };
    TIdentity Identity() const;

private:
    std::filesystem::path m_Path;
    std::int64_t m_Size = 0;
    int m_Fd;
};
