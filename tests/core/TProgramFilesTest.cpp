// Where the settings and frames files live: in the user's configuration folder with the home
// folder as the dialogs' default, or beside the executable for a portable copy.
#include "core/settings/TProgramFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

TEST(TProgramFiles, InTheConfigurationFolderEvenWhenTheExecutablesFolderIsWritable) {
    TTempDir dir;
    std::filesystem::create_directory(dir / "bin");
    struct Case {
        std::string xdg;
        std::filesystem::path expectedFolder;
    };
    const std::vector<Case> cases{
        {"", dir / "home" / ".config" / "tervako"},
        // The XDG rules ignore a relative XDG_CONFIG_HOME.
        {"relative/config", dir / "home" / ".config" / "tervako"},
        {(dir / "xdg").string(), dir / "xdg" / "tervako"},
    };
    for (const auto& executable : {dir / "bin" / "tervako", dir / "no-such-folder" / "tervako"}) {
        for (const auto& c : cases) {
            const auto files = LocateProgramFiles(executable, dir / "home", c.xdg);
            EXPECT_EQ(files.SettingsFile, c.expectedFolder / "tervako.ini") << c.xdg;
            EXPECT_EQ(files.FramesFile, c.expectedFolder / "tervako.frs") << c.xdg;
            EXPECT_EQ(files.ProgramDir, (dir / "home").string() + "/") << c.xdg;
            EXPECT_TRUE(std::filesystem::is_directory(c.expectedFolder)) << c.xdg;
        }
    }
    // Nothing is written beside the executable.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "bin"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST(TProgramFiles, BesideTheExecutableForAPortableCopy) {
    TTempDir dir;
    std::filesystem::create_directory(dir / "bin");
    WriteFileBytes(dir / "bin" / "tervako.ini", "");
    const auto files = LocateProgramFiles(dir / "bin" / "tervako", dir / "home", "");
    EXPECT_EQ(files.SettingsFile, dir / "bin" / "tervako.ini");
    EXPECT_EQ(files.FramesFile, dir / "bin" / "tervako.frs");
    EXPECT_EQ(files.ProgramDir, (dir / "bin").string() + "/");
    EXPECT_FALSE(std::filesystem::exists(dir / "home"));

    // The extension is replaced, as the program's own name may carry one; a frames file alone
    // does not make a portable copy.
    EXPECT_EQ(LocateProgramFiles(dir / "bin" / "tervako.bin", dir / "home", "").SettingsFile,
              dir / "bin" / "tervako.ini");
    std::filesystem::create_directory(dir / "other");
    WriteFileBytes(dir / "other" / "tervako.frs", "");
    EXPECT_EQ(LocateProgramFiles(dir / "other" / "tervako", dir / "home", "").SettingsFile,
              dir / "home" / ".config" / "tervako" / "tervako.ini");
}

TEST(TProgramFiles, CurrentExecutableIsThisTest) {
    const auto self = CurrentExecutable();
    EXPECT_TRUE(self.is_absolute());
    EXPECT_EQ(self.filename(), "tervako_core_tests");
}
