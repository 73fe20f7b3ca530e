// The atomic file writer: what a signal, a kill or a full disk leaves, and writers side by side.
#include "core/base/TAtomicFile.h"

#include "core/base/Errors.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// A child process that has written part of target through a TAtomicFile and waits, writing
// nothing more, until it is ended. The parent may kill it, or let it go with Finish.
class TPausedWriter {
public:
    explicit TPausedWriter(const fs::path& target) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::close(ready[0]);
            try {
                TAtomicFile file(target);
                file.Stream() << std::string(100000, 'p');
                file.Stream().flush();
                (void)!::write(ready[1], "r", 1);
                ::pause();
            } catch (...) {
            }
            ::_exit(3);
        }
        ::close(ready[1]);
        char c = 0;
        const bool started = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (!started) throw std::runtime_error("the writer did not start");
    }
    // Sends the signal and returns the wait status.
    int End(int signal) {
        ::kill(m_Pid, signal);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        return status;
    }
    ~TPausedWriter() {
        if (m_Pid > 0) End(SIGKILL);
    }

private:
    pid_t m_Pid = -1;
};

} // namespace

TEST(TAtomicFile, SignalRemovesTheTemporaryFileAndEndsAsTheSignalDoes) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TTempDir dir;
        WriteFileBytes(dir / "out.dat", "old");
        TPausedWriter writer(dir / "out.dat");
        EXPECT_EQ(Names(dir.Path()).size(), 2u) << signal; // the output and the temporary file
        const int status = writer.End(signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.dat"}) << signal;
        EXPECT_EQ(ReadFileBytes(dir / "out.dat"), "old") << signal;
    }
}

TEST(TAtomicFile, TheNextWriteRemovesWhatAKillLeft) {
    TTempDir dir;
    const fs::path target = dir / "out.dat";
    WriteFileBytes(target, "old");
    {
        TPausedWriter first(target), second(target);
        first.End(SIGKILL);
        second.End(SIGKILL);
    }
    // Two killed writers left the first two names.
    EXPECT_EQ(Names(dir.Path()),
              (std::set<std::string>{"out.dat", TAtomicFile::TempName(target, 0).filename(),
                                     TAtomicFile::TempName(target, 1).filename()}));
    // A leftover further on, and a file of another name that only looks alike, for contrast.
    WriteFileBytes(TAtomicFile::TempName(target, 7), "left");
    WriteFileBytes(dir / "out.dat.tervako-x.tmp", "mine");
    WriteFileAtomically(target, [](std::ostream& out) { out << "new"; });
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"out.dat", "out.dat.tervako-x.tmp"}));
    EXPECT_EQ(ReadFileBytes(target), "new");
}

TEST(TAtomicFile, ALiveWritersFileIsNeverTouched) {
    TTempDir dir;
    const fs::path target = dir / "out.dat";
    const fs::path firstTemp = TAtomicFile::TempName(target, 0);
    {
        // Another process writing the same output, and a second write in this one.
        TPausedWriter other(target);
        TAtomicFile mine(target);
        EXPECT_NE(mine.TempPath(), firstTemp);
        mine.Stream() << "mine";
        {
            TAtomicFile third(target);
            EXPECT_NE(third.TempPath(), mine.TempPath());
            third.Stream() << "third";
            third.Commit();
        }
        EXPECT_TRUE(fs::exists(firstTemp));
        EXPECT_TRUE(fs::exists(mine.TempPath()));
        mine.Commit();
        EXPECT_EQ(fs::file_size(firstTemp), 100000u);
        EXPECT_EQ(ReadFileBytes(target), "mine");
    }
    // The other writer was killed in the end; the next write takes its name.
    WriteFileAtomically(target, [](std::ostream& out) { out << "last"; });
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.dat"});
    EXPECT_EQ(ReadFileBytes(target), "last");
}

TEST(TAtomicFile, FailedWriteNamesTheFileAndTheSystemsReason) {
    TTempDir dir;
    const fs::path target = dir / "out.dat";
    WriteFileBytes(target, "old");
    std::string message;
    {
        const TFileSizeLimit limit(4096);
        try {
            WriteFileAtomically(target, [](std::ostream& out) { out << std::string(100000, 'x'); });
        } catch (const EInOutError& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, "Unable to write to " + target.string() + ": File too large");
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.dat"});
}

TEST(TAtomicFile, ATemporaryNameThatIsNoPlainFileOfOursIsPassedOver) {
    TTempDir dir;
    const fs::path target = dir / "out.dat";
    // A FIFO and a link in the first two names: neither is opened, followed or removed.
    ASSERT_EQ(::mkfifo(TAtomicFile::TempName(target, 0).c_str(), 0600), 0);
    WriteFileBytes(dir / "elsewhere", "kept");
    fs::create_symlink(dir / "elsewhere", TAtomicFile::TempName(target, 1));
    WriteFileAtomically(target, [](std::ostream& out) { out << "new"; });
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(ReadFileBytes(dir / "elsewhere"), "kept");
    EXPECT_TRUE(fs::is_fifo(TAtomicFile::TempName(target, 0)));
    EXPECT_TRUE(fs::is_symlink(TAtomicFile::TempName(target, 1)));
    EXPECT_EQ(Names(dir.Path()).size(), 4u);
}
