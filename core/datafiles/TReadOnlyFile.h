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

private:
    std::filesystem::path m_Path;
    std::int64_t m_Size = 0;
    int m_Fd;
};
