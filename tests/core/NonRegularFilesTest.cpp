// Files that are no regular file (a FIFO, a device, a socket) given to every reader of the program:
// refused at once with the file's name, never waited on.
#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/controls/TListFile.h"
#include "core/datafiles/FileInfo.h"
#include "core/datafiles/ReaderFor.h"
#include "core/frames/TFrameSet.h"
#include "core/settings/TSettings.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Ends the test program when a read waits on its file: before the fix a FIFO blocked forever.
class TNoWaiting {
public:
    TNoWaiting() { ::alarm(20); }
    ~TNoWaiting() { ::alarm(0); }
};

struct TSpecialFile {
    fs::path Path;
    const char* Kind;
};

} // namespace

TEST(SpecialFiles, EveryReaderRefusesThemAtOnce) {
    TTempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "sock").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    const std::vector<TSpecialFile> files{{dir / "fifo", "(a FIFO)"},
                                          {dir / "link-to-fifo", "(a FIFO)"},
                                          {"/dev/null", "(a character device)"},
                                          {"/dev/zero", "(a character device)"},
                                          {dir / "sock", "(a socket)"}};

    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> readers{
        {"recording count", [](const fs::path& p) { ReaderFor(p)->CountBlocks(p); }},
        {"recording survey", [](const fs::path& p) { ReaderFor(p)->Survey(p); }},
        {"recording read",
         [](const fs::path& p) {
             TBlockList list;
             ReaderFor(p)->ReadBlocks(p, list);
         }},
        {"frames file", [](const fs::path& p) { DefaultFrameSet().LoadFrames(p); }},
        {"settings file", [](const fs::path& p) { LoadSettings(p, "/"); }},
        {"export options", [](const fs::path& p) { LoadExportOptions(p); }},
        {"plot placement", [](const fs::path& p) { ReadPlotPlacement(p); }},
        {"list file", [](const fs::path& p) { TListFile::Read(p); }},
        {"file size", [](const fs::path& p) { FileSizeOf(p); }},
    };
    const TNoWaiting guard;
    for (const auto& file : files)
        for (const auto& [name, read] : readers) {
            try {
                read(file.Path);
                ADD_FAILURE() << name << " read " << file.Path;
            } catch (const EInOutError& e) {
                EXPECT_THAT(e.what(),
                            HasSubstr(file.Path.string() + ": not a regular file " + file.Kind))
                    << name;
            }
        }
    // The open dialog's description, which never throws.
    const TFileInfo info = DescribeDataFile(dir / "fifo");
    EXPECT_EQ(info.Blocks, -1);
    EXPECT_THAT(info.Error, HasSubstr("fifo: not a regular file (a FIFO)"));
    ::close(sock);
}
