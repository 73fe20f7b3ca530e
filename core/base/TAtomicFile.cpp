// TAtomicFile: temporary file beside the target, locked while written, renamed over it when
// complete; the removal of temporary files when a signal ends the program.
#include "core/base/TAtomicFile.h"

#include "core/base/Errors.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <streambuf>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- Temporary files that a signal removes ----
//
// The handler may run on any thread while other threads go on, so it reads only what it owns: a
// fixed table of paths copied in, each entry claimed with an atomic exchange before it is used.

constexpr int kSignalEntries = 64;
enum : int { kFree, kFilling, kLive, kClaimed };

struct TSignalEntry {
    std::atomic<int> State{kFree};
    char Path[PATH_MAX];
};
TSignalEntry g_Entries[kSignalEntries];

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTempFilesAndDie(int signal) {
    for (TSignalEntry& entry : g_Entries) {
        int live = kLive;
        if (entry.State.compare_exchange_strong(live, kClaimed)) ::unlink(entry.Path);
    }
    // The signal is blocked while this handler runs: raised again with its default action, it
    // ends the program as it would have without the handler (the exit status included).
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void InstallSignalCleanup() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kCleanedSignals) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0) continue;
            // A program's own handler, or a signal ignored (nohup), stays as it is.
            if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = RemoveTempFilesAndDie;
            sigemptyset(&action.sa_mask);
            for (const int other : kCleanedSignals) sigaddset(&action.sa_mask, other);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// The entry that holds path, or -1 when the table is full or the path too long (a signal then
// leaves the file, and the next write of the target removes it).
int EnterForSignals(const std::filesystem::path& path) {
    InstallSignalCleanup();
    const std::string& text = path.native();
    if (text.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSignalEntries; ++i) {
        int free = kFree;
        if (!g_Entries[i].State.compare_exchange_strong(free, kFilling)) continue;
        std::memcpy(g_Entries[i].Path, text.c_str(), text.size() + 1);
        g_Entries[i].State.store(kLive);
        return i;
    }
    return -1;
}

void LeaveForSignals(int& entry) {
    if (entry < 0) return;
    int live = kLive;
    // Claimed by the handler: the program is ending, and the entry stays with it.
    g_Entries[entry].State.compare_exchange_strong(live, kFree);
    entry = -1;
}

// ---- Temporary names ----

// The file that a write to path lands in: a symbolic link is followed, so that the link stays.
std::filesystem::path Resolve(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) return resolved;
    }
    return path;
}

// Opens the temporary file name (creating it when create is set; created tells) and takes its
// lock. Returns the descriptor, or -1 with error: EWOULDBLOCK when a live writer holds it, ENOENT
// when it does not exist and create is not set, EEXIST when it is none of this user's own plain
// files.
int TakeTempFile(const std::filesystem::path& name, bool create, bool& created, int& error) {
    // No symbolic link is followed, and a FIFO in the name's place does not block the open.
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = false;
        int fd = ::open(name.c_str(), kFlags);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
            if (fd < 0 && errno == EEXIST) continue; // another writer was quicker
            created = fd >= 0;
        }
        if (fd < 0) {
            error = errno == ELOOP || errno == ENXIO ? EEXIST : errno;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno;
            ::close(fd);
            return -1;
        }
        // Another writer may have renamed or removed the file between the open and the lock: only
        // a lock on the file that still bears the name counts.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            if (!S_ISREG(held.st_mode) || held.st_nlink != 1 || held.st_uid != ::geteuid()) {
                ::close(fd);
                error = EEXIST;
                return -1;
            }
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return fd;
        }
        ::close(fd);
    }
    error = EAGAIN;
    return -1;
}

// A name of this process alone, for a file system without locks; a kill leaves it behind.
int CreateUniqueTempFile(const std::filesystem::path& real, std::filesystem::path& name,
                         int& error) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = real;
        name += ".tervako-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter.fetch_add(1)) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        error = errno;
        if (error != EEXIST) break;
    }
    return -1;
}

[[noreturn]] void ThrowUnableToWrite(const std::filesystem::path& target, int error) {
    throw EInOutError("Unable to write to " + target.string() + ": " + std::strerror(error));
}

} // namespace

// ---- The stream's buffer ----

// Writes to the descriptor in large pieces and keeps the system's reason for the first failure.
class TAtomicFile::TWriteBuffer : public std::streambuf {
public:
    explicit TWriteBuffer(int fd) : m_Fd(fd), m_Data(1 << 16) {
        setp(m_Data.data(), m_Data.data() + m_Data.size());
    }
    int Error() const { return m_Error; }
    bool Drain() {
        const bool good = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(m_Data.data(), m_Data.data() + m_Data.size());
        return good;
    }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n < static_cast<std::streamsize>(epptr() - pptr())) {
            std::memcpy(pptr(), s, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        // A large piece goes to the file as it is, after what the buffer holds.
        if (!Drain() || !WriteAll(s, static_cast<std::size_t>(n))) return 0;
        return n;
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool WriteAll(const char* data, std::size_t size) {
        if (m_Error != 0) return false;
        while (size > 0) {
            const ssize_t n = ::write(m_Fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                m_Error = errno;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    int m_Fd;
    int m_Error = 0;
    std::vector<char> m_Data;
};

// ---- TAtomicFile ----

std::filesystem::path TAtomicFile::TempName(const std::filesystem::path& target, int slot) {
    std::filesystem::path name = target;
    name += ".tervako-" + std::to_string(slot) + ".tmp";
    return name;
}

TAtomicFile::TAtomicFile(const std::filesystem::path& target)
    : m_Target(target), m_Real(Resolve(target)), m_Stream(nullptr) {
    struct stat existing {};
    const bool exists = ::stat(m_Real.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) ThrowUnableToWrite(target, EISDIR);
    // Renaming over a device or a pipe would put a plain file in its place (as root even in /dev).
    if (exists && !S_ISREG(existing.st_mode))
        throw EInOutError("Unable to write to " + target.string() + ": it is not a regular file");

    int error = 0;
    int slot = -1;
    for (int k = 0; k < kTempSlots && m_Fd < 0; ++k) {
        bool created = false;
        m_Fd = TakeTempFile(TempName(m_Real, k), true, created, error);
        if (m_Fd >= 0) {
            slot = k;
        } else if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS) {
            // No locks here: a name of this process alone, which a kill leaves behind.
            if (created) ::unlink(TempName(m_Real, k).c_str());
            m_Fd = CreateUniqueTempFile(m_Real, m_Temp, error);
            if (m_Fd < 0) ThrowUnableToWrite(target, error);
        } else if (error != EWOULDBLOCK && error != EEXIST && error != EACCES && error != EAGAIN) {
            ThrowUnableToWrite(target, error); // no such folder, a read-only disk, ...
        }
    }
    if (m_Fd < 0) {
        if (error == EWOULDBLOCK)
            throw EInOutError("Unable to write to " + target.string() + ": " +
                              std::to_string(kTempSlots) + " other writes of it are running");
        ThrowUnableToWrite(target, error);
    }
    if (slot >= 0) {
        m_Temp = TempName(m_Real, slot);
        // What a killed earlier write left in this name is dropped; the other names that no live
        // writer holds are removed. An empty file (one just made) is not truncated: ext4 writes
        // a file that was truncated to nothing out to the disk in full when it is closed,
        // stalling a large export.
        struct stat held {};
        if (::fstat(m_Fd, &held) == 0 && held.st_size > 0 && ::ftruncate(m_Fd, 0) != 0) {
            error = errno;
            ::unlink(m_Temp.c_str());
            ::close(m_Fd);
            ThrowUnableToWrite(target, error);
        }
        for (int k = 0; k < kTempSlots; ++k) {
            if (k == slot) continue;
            const std::filesystem::path other = TempName(m_Real, k);
            bool created = false;
            int unused = 0;
            const int fd = TakeTempFile(other, false, created, unused);
            if (fd < 0) continue;
            ::unlink(other.c_str());
            ::close(fd);
        }
    }
    if (exists) (void)::fchmod(m_Fd, existing.st_mode & 07777);
    m_Signalled = EnterForSignals(m_Temp);
    m_Buffer = std::make_unique<TWriteBuffer>(m_Fd);
    m_Stream.rdbuf(m_Buffer.get());
}

TAtomicFile::~TAtomicFile() {
    if (m_Committed) return;
    LeaveForSignals(m_Signalled);
    // The file is removed while it is still locked, so that no other writer has taken it.
    ::unlink(m_Temp.c_str());
    ::close(m_Fd);
}

std::string TAtomicFile::WriteErrorText() const {
    const int error = m_Buffer->Error();
    return "Unable to write to " + m_Target.string() +
           (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

void TAtomicFile::Commit() {
    m_Stream.flush();
    if (!m_Stream || !m_Buffer->Drain()) throw EInOutError(WriteErrorText());
    // From here a signal leaves the file to the next write: the handler must not remove a name
    // that the rename hands on.
    LeaveForSignals(m_Signalled);
    if (std::rename(m_Temp.c_str(), m_Real.c_str()) != 0) ThrowUnableToWrite(m_Target, errno);
    m_Committed = true;
    ::close(m_Fd);
}

void WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(std::ostream&)>& write) {
    TAtomicFile file(target);
    write(file.Stream());
    file.Commit();
}
