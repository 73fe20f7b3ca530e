// Where the settings and frames files live: beside a writable executable folder, else in the
// user's configuration folder with the home folder as the dialogs' default.
#include "core/settings/TProgramFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

TEST(TProgramFiles, BesideTheExecutableWhenItsFolderIsWritable) {
    TTempDir dir;
    std::filesystem::create_directory(dir / "bin");
    const auto files = LocateProgramFiles(dir / "bin" / "tervako", dir / "home", "");
    EXPECT_EQ(files.SettingsFile, dir / "bin" / "tervako.ini");
    EXPECT_EQ(files.FramesFile, dir / "bin" / "tervako.frs");
    EXPECT_EQ(files.ProgramDir, (dir / "bin").string() + "/");
    EXPECT_FALSE(std::filesystem::exists(dir / "home"));

    // The extension is replaced, as the program's own name may carry one.
    EXPECT_EQ(LocateProgramFiles(dir / "bin" / "tervako.bin", dir / "home", "").SettingsFile,
              dir / "bin" / "tervako.ini");
}

TEST(TProgramFiles, InTheConfigurationFolderOtherwise) {
    TTempDir dir;
    const auto readOnly = dir / "no-such-folder" / "tervako"; // a folder we cannot write to
    struct Case {
        std::string xdg;
        std::filesystem::path expectedFolder;
    };
    const std::vector<Case> cases{
        {"", dir / "home" / ".config" / "tervako"},
        {"relative/config", dir / "home" / ".config" / "tervako"},
        {(dir / "xdg").string(), dir / "xdg" / "tervako"},
    };
    for (const auto& c : cases) {
        const auto files = LocateProgramFiles(readOnly, dir / "home", c.xdg);
        EXPECT_EQ(files.SettingsFile, c.expectedFolder / "tervako.ini") << c.xdg;
        EXPECT_EQ(files.FramesFile, c.expectedFolder / "tervako.frs") << c.xdg;
        EXPECT_EQ(files.ProgramDir, (dir / "home").string() + "/") << c.xdg;
        EXPECT_TRUE(std::filesystem::is_directory(c.expectedFolder)) << c.xdg;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST(TProgramFiles, CurrentExecutableIsThisTest) {
    const auto self = CurrentExecutable();
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.filename(), "tervako_core_tests");
}
