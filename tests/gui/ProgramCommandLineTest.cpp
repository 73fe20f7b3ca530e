// The desktop program's command line: the options read, and the real executable answering
// --version and --help without a display and refusing an unknown option without a window.
#include "app/ProgramCommandLine.h"
#include "core/base/ProgramVersion.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using TAction = TProgramCommandLine::TAction;

TEST(ProgramCommandLine, OptionsAndFiles) {
    struct Case {
        std::vector<std::string> Arguments;
        TAction Action;
        std::vector<std::string> Files;
        std::string Error;
    };
    const std::vector<Case> cases{
        {{}, TAction::Run, {}, ""},
        {{"a.dat", "b.dat"}, TAction::Run, {"a.dat", "b.dat"}, ""},
        {{"--version"}, TAction::Version, {}, ""},
        {{"a.dat", "--help"}, TAction::Help, {"a.dat"}, ""},
        {{"-h", "--version"}, TAction::Help, {}, ""},
        // A fault does not hide a later request for help.
        {{"-x", "--help"}, TAction::Help, {}, ""},
        {{"-x", "a.dat", "--bad"}, TAction::UsageError, {"a.dat"}, "unknown option '-x'"},
        {{"-"}, TAction::UsageError, {}, "unknown option '-'"},
        {{"--", "-x.dat", "--version"}, TAction::Run, {"-x.dat", "--version"}, ""},
        {{""}, TAction::Run, {""}, ""},
    };
    for (const Case& c : cases) {
        const TProgramCommandLine line = ParseProgramCommandLine(c.Arguments);
        const std::string name = ::testing::PrintToString(c.Arguments);
        EXPECT_EQ(line.Action, c.Action) << name;
        EXPECT_EQ(line.Files, c.Files) << name;
        EXPECT_EQ(line.Error, c.Error) << name;
    }
}

TEST(ProgramCommandLine, TheProgramAnswersVersionAndHelpWithoutADisplay) {
    TTempDir dir;
    // No display and no platform: opening a window would fail.
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" +
                            ShellQuote(dir.Path().string()) +
                            " XDG_CONFIG_HOME=" + ShellQuote((dir / "config").string()) + " ";
    const std::string program = ShellQuote(TERVAKO_EXE);

    const auto version = RunCommand(env + program + " --version");
    EXPECT_EQ(version.ExitCode, 0) << version.Err;
    EXPECT_EQ(version.Out, VersionText() + "\n");
    EXPECT_THAT(version.Out, ::testing::MatchesRegex("tervako 1\\.[0-9]+\\.[0-9]+\n"));

    const auto help = RunCommand(env + program + " --help");
    EXPECT_EQ(help.ExitCode, 0) << help.Err;
    EXPECT_THAT(help.Out, HasSubstr("Usage: tervako [OPTION]... [FILE]"));
    EXPECT_THAT(help.Out, HasSubstr("--version"));
    EXPECT_EQ(help.Err, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
}

TEST(ProgramCommandLine, AnUnknownOptionIsAUsageErrorAndNoWindowOpens) {
    TTempDir dir;
    const auto r =
        RunCommand("env QT_QPA_PLATFORM=offscreen HOME=" + ShellQuote(dir.Path().string()) +
                   " XDG_CONFIG_HOME=" + ShellQuote((dir / "config").string()) + " " +
                   ShellQuote(TERVAKO_EXE) + " --frobnicate a.dat");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_THAT(r.Err, HasSubstr("tervako: unknown option '--frobnicate'"));
    EXPECT_THAT(r.Err, HasSubstr("tervako --help"));
    // The main window was never made: it would have set up the configuration folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
}
