// TOskanFileReader: one sequential pass with large reads, one sample allocation per block.
#include "core/datafiles/TFileReader.h"

#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/datafiles/OskanRecord.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An open file descriptor, closed on every path.
class TFd {
public:
    explicit TFd(const std::filesystem::path& path)
        : m_Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        // No descriptor is held yet, so this throws without going through Fail.
        if (m_Fd < 0) throw EInOutError(SystemErrorText(path, errno));
        struct stat info {};
        // A constructor that throws never runs the destructor, so from here on errors go through
        // Fail, which closes the descriptor itself.
        if (::fstat(m_Fd, &info) != 0) Fail(path, errno);
        // Opening a directory read-only succeeds, so it has to be turned away explicitly.
        if (S_ISDIR(info.st_mode)) Fail(path, EISDIR);
        // Taken once at opening; the record counts rest on this size even if the file changes
        // later.
        m_Size = info.st_size;
    }
    ~TFd() { ::close(m_Fd); }
    // A copy would close the same descriptor twice.
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return m_Fd; }
    std::int64_t Size() const { return m_Size; }

private:
    // error arrives by value, so the close cannot overwrite the errno that the message needs.
    [[noreturn]] void Fail(const std::filesystem::path& path, int error) {
        ::close(m_Fd);
        throw EInOutError(SystemErrorText(path, error));
    }
    int m_Fd;
    std::int64_t m_Size = 0;
};

// Reads up to size bytes; fewer only at the end of the file.
std::size_t ReadFully(int fd, std::uint8_t* buffer, std::size_t size,
                      const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < size) {
        // read may deliver less than asked without being at the end, hence the loop.
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0) {
            // A signal came before any byte was read; done is unchanged, so the same read is
            // repeated.
            if (errno == EINTR) continue;
            throw EInOutError(SystemErrorText(path, errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

constexpr std::size_t kChunkRecords = 128; // about 550 KB per read

} // namespace

// Judged by size alone, without reading a record; an empty file gives 0.
std::int64_t TOskanFileReader::CountBlocks(const std::filesystem::path& fileName) {
    const TFd file(fileName);
    if (file.Size() % kRecordSize != 0) return -1;
    return file.Size() / kRecordSize;
}

// Calls onRecord with each record's bytes and 0-based index, in file order. total is set before
// the first call, so a callback may use it. The bytes are valid only during the call, as the next
// chunk overwrites them.
template <typename OnRecord>
void TOskanFileReader::ReadRecords(const std::filesystem::path& fileName, std::int64_t first,
                                   std::int64_t last, std::int64_t& total, OnRecord&& onRecord) {
    const TFd file(fileName);
    total = file.Size() / kRecordSize;
    // Cutting to total lets callers pass INT64_MAX for "to the end" and keeps the seek offset
    // within the file. Bytes after the last whole record do not count in total and are not read.
    last = std::min(last, total);
    first = std::max<std::int64_t>(first, 0);
    if (first >= last) return;
    if (first > 0 && ::lseek(file.Get(), static_cast<off_t>(first * kRecordSize), SEEK_SET) < 0)
        throw EInOutError(SystemErrorText(fileName, errno));
    ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<std::uint8_t> buffer(kChunkRecords * kRecordSize);
    std::int64_t record = first;
    while (record < last) {
        // From record 0 of 300, the chunks are 128, 128 and 44 records.
        const std::int64_t want = std::min<std::int64_t>(kChunkRecords, last - record);
        const std::size_t got = ReadFully(file.Get(), buffer.data(),
                                          static_cast<std::size_t>(want) * kRecordSize, fileName);
        const std::int64_t whole = static_cast<std::int64_t>(got / kRecordSize);
        for (std::int64_t i = 0; i < whole; ++i, ++record) {
            try {
                onRecord(buffer.data() + i * kRecordSize, record);
            } catch (const EDataFileError&) {
                // It already names its file; wrapping it would name the file twice.
                throw;
            } catch (const std::exception& e) {
                throw EDataFileError(fileName, record + 1, e.what());
            }
        }
        // last was cut to the size seen at opening, so a short read here means the file has shrunk
        // since. The whole records were handled above: with 100 of 128 read in the first chunk
        // from record 0, record 101 is named.
        if (whole < want)
            throw EDataFileError(fileName, record + 1, "the file ended inside the record");
    }
}

void TOskanFileReader::ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) {
    list.clear();
    std::int64_t total = 0;
    bool reserved = false;
    ReadRecords(fileName, 0, INT64_MAX, total, [&](const std::uint8_t* bytes, std::int64_t) {
        // total is known only once ReadRecords has opened the file, so the reservation waits for
        // the first record.
        if (!reserved) {
            list.reserve(static_cast<std::size_t>(total));
            reserved = true;
        }
        // Added before it is decoded, so after a failure the last block in list may be only partly
        // filled.
        list.push_back(std::make_unique<TBlock>());
        DecodeOskanRecord(bytes, *list.back(), m_TimeSeparator);
    });
}

void TOskanFileReader::ForEachBlock(const std::filesystem::path& fileName,
                                    const std::function<void(std::int64_t, TBlock&)>& visit) {
    ForEachBlock(fileName, 0, INT64_MAX, visit);
}

void TOskanFileReader::ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                                    std::int64_t last,
                                    const std::function<void(std::int64_t, TBlock&)>& visit) {
    // One block serves the whole range, which keeps memory constant; visit must copy whatever it
    // wants to keep. The block, file and buffer are local to the call, so parallel calls do not
    // share them.
    TBlock block;
    std::int64_t total = 0;
    ReadRecords(fileName, first, last, total, [&](const std::uint8_t* bytes, std::int64_t index) {
        // Clears what the previous record, or visit, left in the block.
        block.Clear();
        DecodeOskanRecord(bytes, block, m_TimeSeparator);
        visit(index, block);
    });
}
