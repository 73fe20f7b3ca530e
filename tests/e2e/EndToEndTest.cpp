// The desktop program end to end: started under Xvfb with a synthetic recording on its command
// line, found by its window title, looked at, driven with keys, closed through the File menu.
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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
        for (int n = 90 + ::getpid() % 100; n < 400 && m_Display.empty(); ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            m_Display = ":" + std::to_string(n);
        }
        // -noreset: without it the server resets whenever its last client leaves (an xdotool
        // call, a program ended), and a program that connects during the reset cannot open the
        // display, which Qt answers with abort().
        m_Xvfb = Spawn(
            {"Xvfb", m_Display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
            m_Dir / "xvfb.log");
        for (int i = 0;
             i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + m_Display.substr(1)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The program keeps its settings and frames files beside itself: run a copy in the
        // test's own folder.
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
    m_App = Spawn({(m_Dir / "tervako").string(), data.string()}, m_Dir / "app.log",
                  {"DISPLAY=" + m_Display, "QT_QPA_PLATFORM=xcb", "LC_ALL=C"});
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

    // File > Exit through the keyboard.
    X("xdotool windowfocus --sync " + window);
    X("xdotool key alt+f");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    X("xdotool key x");
    int status = 0;
    ASSERT_TRUE(WaitExit(m_App, 20, status)) << "the program did not end";
    m_App = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string ini = ReadFileBytes(m_Dir / "tervako.ini");
    for (const char* key : {"[Places]",       "Main=",         "FramesDialog=", "[Options]",
                            "B & W=",         "Columns=",      "Rows=",         "Accessories=",
                            "GridXLines=",    "GridYLines=",   "ScaleStep(%)=", "XTitle=ms",
                            "YTitle=mV",      "TileVertical=", "ExpoExt=dat",   "Export=011130",
                            "SavePlaces=101", "[Pathes]",      "InDir=",        "OutDir=",
                            "ExpDir=",        "MInDir=",       "TxtDir="})
        EXPECT_NE(ini.find(key), std::string::npos) << key << "\n" << ini;
    EXPECT_NE(ini.find("\r\n"), std::string::npos);
    // Five frames of 14 bytes.
    EXPECT_EQ(std::filesystem::file_size(m_Dir / "tervako.frs"), 5u * 14u);
}
