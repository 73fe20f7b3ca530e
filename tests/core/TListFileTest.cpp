// The list files of the multi-file open dialog: line ends, byte 26, round trips, failed writes.
#include "core/controls/TListFile.h"

#include "core/base/Errors.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Entries = std::vector<std::string>;

// Parse takes the bytes themselves, so the rows need no file. CR LF and a bare LF both end an
// entry, and an open last line still counts as one.
TEST(TListFile, ParseTable) {
    struct Case {
        std::string bytes;
        Entries expected;
    };
    // Literals with byte 26 are split after \x1a because a hex escape takes in all hex digits that
    // follow: \x1ac would be one value too large for a char. The row with a zero byte passes its
    // length, 5, since the string would otherwise end at the x.
    const std::vector<Case> cases{
        {"", {}},
        {"/data/A.dat\r\n/data/b.DT\r\n", {"/data/A.dat", "/data/b.DT"}},
        {"/data/a.dat\n/data/b.dt", {"/data/a.dat", "/data/b.dt"}}, // LF, last line open
        {"a\r\n\r\nb\r\n\r\n", {"a", "", "b", ""}},                 // empty lines are entries
        {"\r\n", {""}},
        {"a\r\nb\x1a"
         "c\r\nd\r\n",
         {"a", "b"}}, // 26 ends the list
        {"a\r\n\x1a\r\nb\r\n", {"a"}},
        {"\x1a"
         "a\r\n",
         {}},
        {" spaced name .dat \r\n", {" spaced name .dat "}}, // entries unchanged
        {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
    };
    for (const auto& c : cases) EXPECT_EQ(TListFile::Parse(c.bytes), c.expected) << c.bytes;
}

TEST(TListFile, WritesCrLfAndReadsBackTheSameEntries) {
    TTempDir dir;
    const auto file = dir / "list.txt";
    const std::string longPath = "/Data/" + std::string(300, 'X') + "/Sweep01.DAT";
    // The list holds a duplicate, a relative path, a path of 318 characters and a name beyond
    // ASCII; order and repetition must survive the round trip.
    const Entries entries{"/home/User/Sweep01.DAT", "relative/b.dt", longPath,
                          "/home/User/Sweep01.DAT", "/tmp/ä ö.dat"};
    TListFile::Write(file, entries);
    // 24 is the 22 characters of the first path plus CR LF.
    EXPECT_EQ(ReadFileBytes(file).substr(0, 24), "/home/User/Sweep01.DAT\r\n");
    EXPECT_EQ(ReadFileBytes(file), TListFile::Format(entries));
    EXPECT_EQ(TListFile::Read(file), entries);

    // An empty list replaces the earlier content with a file of no bytes. A single line end would
    // read back as one empty entry instead.
    TListFile::Write(file, {});
    EXPECT_EQ(ReadFileBytes(file), "");
    EXPECT_TRUE(TListFile::Read(file).empty());
}

TEST(TListFile, RefusedEntryLeavesTheOldFileAndNoTemporary) {
    TTempDir dir;
    const auto file = dir / "list.txt";
    WriteFileBytes(file, "old\r\n");
    for (const std::string bad : {"a\nb", "a\rb",
                                  "a\x1a"
                                  "b"}) {
        try {
            TListFile::Write(file, {"fine", bad});
            FAIL() << "no error for " << bad;
        } catch (const EInOutError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
            EXPECT_THAT(e.what(), HasSubstr("line 2"));
        }
    }
    EXPECT_EQ(ReadFileBytes(file), "old\r\n");
    // One directory entry means that list.txt stands alone; a temporary left behind would make it
    // two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A write that fails half way (here: the file size limit of the process, which holds for root
// too) must leave the old list and no temporary file.
TEST(TListFile, FailedWriteLeavesTheOldFile) {
    TTempDir dir;
    const auto file = dir / "list.txt";
    WriteFileBytes(file, "old\r\n");
    // An entry is 110 characters and a CR LF, so 200 of them need 22400 bytes, well past the limit
    // of 4096 set below.
    const Entries entries(200, "/data/" + std::string(100, 'a') + ".dat");

    bool threw = false;
    {
        // The limit object lives in this inner block, so it is gone before the checks that follow.
        const TFileSizeLimit limit(4096);
        try {
            TListFile::Write(file, entries);
        } catch (const EInOutError& e) {
            threw = true;
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
        }
    }

    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadFileBytes(file), "old\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(TListFile, ReadErrorsNameTheFile) {
    TTempDir dir;
    // The second path is the directory itself. Some systems let a directory be opened as a file
    // and fail at the first read, so that failure must be reported too.
    for (const auto& path : {dir / "missing.txt", dir.Path()}) {
        try {
            TListFile::Read(path);
            FAIL() << path;
        } catch (const EInOutError& e) {
            EXPECT_THAT(e.what(), HasSubstr(path.string()));
        }
    }
}
