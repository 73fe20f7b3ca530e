// The desktop program end to end: started under Xvfb with a synthetic recording on its command
// line, found by its window title, looked at, driven with keys, closed through the File menu.
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& log,
            const std::vector<std::string>& env = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

bool WaitExit(pid_t pid, int seconds, int& status) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v "
                        "import >/dev/null") != 0)
            GTEST_SKIP() << "Xvfb, xdotool or import (imagemagick) missing";
        // Xvfb picks a free display itself and writes its number to the pipe once it accepts
        // connections: no guess of a free number can race with another server, and no stale
        // socket of an earlier server can pass for this one.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // -noreset: without it the server resets whenever its last client leaves (an xdotool
        // call, a program ended), and a program that connects during the reset cannot open the
        // display, which Qt answers with abort().
        m_Xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                        ScreenSize(), "-nolisten", "tcp", "-noreset"},
                       m_Dir / "xvfb.log");
        ::close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadFileBytes(m_Dir / "xvfb.log");
        m_Display = ":" + number;
        // A copy in the test's own folder, so that no settings file beside the built program
        // (a portable copy) comes into play; the settings go to the test's configuration folder.
        std::filesystem::copy_file(TERVAKO_EXE, m_Dir / "tervako");
        std::filesystem::permissions(m_Dir / "tervako", std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        if (m_App > 0) {
            ::kill(m_App, SIGKILL);
            ::waitpid(m_App, nullptr, 0);
        }
        if (m_Xvfb > 0) {
            ::kill(m_Xvfb, SIGTERM);
            ::waitpid(m_Xvfb, nullptr, 0);
        }
    }

    virtual std::string ScreenSize() const { return "1280x1024x24"; }

    pid_t StartProgram(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv{(m_Dir / "tervako").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> all{"DISPLAY=" + m_Display, "QT_QPA_PLATFORM=xcb", "LC_ALL=C",
                                     "HOME=" + m_Dir.Path().string(),
                                     "XDG_CONFIG_HOME=" + Config().string()};
        all.insert(all.end(), env.begin(), env.end());
        return Spawn(argv, m_Dir / "app.log", all);
    }

    // x, y, width and height of a window, in pixels of the screen.
    std::array<int, 4> Geometry(const std::string& window) {
        const auto r = X("xdotool getwindowgeometry --shell " + window);
        std::array<int, 4> g{-1, -1, -1, -1};
        std::istringstream lines(r.Out);
        for (std::string line; std::getline(lines, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") g[0] = value;
            if (key == "Y") g[1] = value;
            if (key == "WIDTH") g[2] = value;
            if (key == "HEIGHT") g[3] = value;
        }
        return g;
    }

    TCommandResult X(const std::string& command) {
        return RunCommand("DISPLAY=" + m_Display + " " + command);
    }

    std::string FindWindow(const std::string& title, int seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            const auto r = X("xdotool search --onlyvisible --name " + ShellQuote(title));
            if (r.ExitCode == 0 && !r.Out.empty()) return r.Out.substr(0, r.Out.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

    QImage Shot(const std::string& window, const std::string& name) {
        const auto file = m_Dir / name;
        X("import -window " + window + " " + ShellQuote(file.string()));
        return QImage(QString::fromStdString(file.string()));
    }

    // Dark pixels in the upper part of the window: curves drawn in black on the white grid.
    static int DarkPixels(const QImage& image) {
        int n = 0;
        for (int y = image.height() / 10; y < image.height() * 7 / 10; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 60) ++n;
        return n;
    }

    std::filesystem::path Config() const { return m_Dir / "config"; }

    TTempDir m_Dir;
    std::string m_Display;
    pid_t m_Xvfb = -1;
    pid_t m_App = -1;
};

} // namespace

TEST_F(EndToEnd, OpensARecordingDrawsCurvesSwitchesViewAndSavesOnExit) {
    const auto data = m_Dir / "sweep01.dat";
    ASSERT_EQ(RunCommand(std::string(TERVAKO_BATCH_EXE) + " synth --blocks 10000 " +
                         ShellQuote(data.string()))
                  .ExitCode,
              0);

    const auto start = Clock::now();
    m_App = StartProgram({data.string()});
    const std::string window = FindWindow("Tervako", 30);
    ASSERT_FALSE(window.empty()) << ReadFileBytes(m_Dir / "app.log");

    // Wait until the grid shows curves.
    QImage first;
    int dark = 0;
    for (int i = 0; i < 100 && dark < 500; ++i) {
        first = Shot(window, "first.png");
        dark = first.isNull() ? 0 : DarkPixels(first);
    }
    const double startup = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf(
        "start-up to a painted grid with 10000 blocks: %.0f ms (includes screenshot polling)\n",
        startup);
    ASSERT_GE(dark, 500) << "no curves in the grid";

    // F11: the linearised view; the curves move, so the picture changes.
    X("xdotool windowfocus --sync " + window);
    X("xdotool key F11");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const QImage linearised = Shot(window, "linearised.png");
    EXPECT_NE(first, linearised);

    // F9: the overlay of all blocks opens in a plot window named after its caption.
    X("xdotool key F9");
    EXPECT_FALSE(FindWindow("1-10000 linearised blocks", 60).empty()) << "no plot window";

    // F1: the help window; File > Exit ends the program all the same.
    X("xdotool windowfocus --sync " + window);
    X("xdotool key F1");
    EXPECT_FALSE(FindWindow("Tervako Help", 30).empty()) << "no help window";

    // File > Exit through the keyboard.
    X("xdotool windowfocus --sync " + window);
    X("xdotool key alt+f");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    X("xdotool key x");
    int status = 0;
    ASSERT_TRUE(WaitExit(m_App, 20, status)) << "the program did not end";
    m_App = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The settings in the configuration folder, none beside the program.
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "tervako.ini"));
    const std::string ini = ReadFileBytes(Config() / "tervako" / "tervako.ini");
    for (const char* key : {"[Places]",       "Main=",         "FramesDialog=", "[Options]",
                            "B & W=",         "Columns=",      "Rows=",         "Accessories=",
                            "GridXLines=",    "GridYLines=",   "ScaleStep(%)=", "XTitle=ms",
                            "YTitle=mV",      "TileVertical=", "ExpoExt=txt",   "Export=011130",
                            "SavePlaces=101", "[Pathes]",      "InDir=",        "OutDir=",
                            "ExpDir=",        "MInDir=",       "TxtDir="})
        EXPECT_NE(ini.find(key), std::string::npos) << key << "\n" << ini;
    EXPECT_NE(ini.find("\r\n"), std::string::npos);
    // Five frames of 14 bytes.
    EXPECT_EQ(std::filesystem::file_size(Config() / "tervako" / "tervako.frs"), 5u * 14u);
}

namespace {
class EndToEndSmallScreen : public EndToEnd {
protected:
    std::string ScreenSize() const override { return "1024x768x24"; }
};
} // namespace

TEST_F(EndToEndSmallScreen, AtScaleFactorTwoTheMainAndHelpWindowsLieInsideTheScreen) {
    m_App = StartProgram({}, {"QT_SCALE_FACTOR=2"});
    const std::string window = FindWindow("^Tervako$", 30);
    ASSERT_FALSE(window.empty()) << ReadFileBytes(m_Dir / "app.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto inside = [](const std::array<int, 4>& g) {
        return g[0] >= 0 && g[1] >= 0 && g[2] > 0 && g[3] > 0 && g[0] + g[2] <= 1024 &&
               g[1] + g[3] <= 768;
    };
    const auto main = Geometry(window);
    EXPECT_TRUE(inside(main)) << main[0] << "," << main[1] << " " << main[2] << "x" << main[3];

    X("xdotool windowfocus --sync " + window);
    X("xdotool key F1");
    const std::string help = FindWindow("Tervako Help", 30);
    ASSERT_FALSE(help.empty()) << "no help window";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto h = Geometry(help);
    EXPECT_TRUE(inside(h)) << h[0] << "," << h[1] << " " << h[2] << "x" << h[3];

    X("xdotool windowfocus --sync " + window);
    X("xdotool key alt+f");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    X("xdotool key x");
    int status = 0;
    ASSERT_TRUE(WaitExit(m_App, 20, status)) << "the program did not end";
    m_App = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
