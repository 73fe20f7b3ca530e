// Fuzz target of the batch tool's command line: the input's NUL-separated words as the arguments
// of tervako-batch, run in-process in a folder of its own that holds two recordings, a frames file,
// a settings file and a folder for outputs. Every run must end in an exit code (0, 1 or 2), never
// in a crash, a hang or a sanitizer's report.
#include "FuzzSupport.h"

#include "batch/BatchCommands.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/frames/TFrameSet.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <streambuf>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxArguments = 24;

// Swallows what the commands print.
class TNullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

TScratchDir& Sandbox() {
    static TScratchDir dir;
    return dir;
}

// The folder as every run finds it: only the fixtures, each as it was made.
void ResetSandbox() {
    const fs::path& dir = Sandbox().Path();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    TSynthOptions four;
    four.Blocks = 4;
    WriteSynthRecording(dir / "a.dat", four);
    TSynthOptions one;
    one.Blocks = 1;
    one.Seed = 7;
    one.DurationMs = 200;
    WriteSynthRecording(dir / "b.dat", one);
    DefaultFrameSet().SaveFrames(dir / "f.frs");
    const int fd = ::open((dir / "s.ini").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const char settings[] = "[Options]\r\nExport=211041\r\n";
    if (fd < 0 || ::write(fd, settings, sizeof settings - 1) < 0) std::abort();
    ::close(fd);
    fs::create_directory(dir / "out");
}

// Words that could reach outside the folder (a path, "..") are not run.
bool StaysInside(const std::string& word) {
    return word.find('/') == std::string::npos && word.find("..") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TNullBuffer null;
    std::cout.rdbuf(&null);
    std::cerr.rdbuf(&null);
    // What goes to standard output without the stream (an export's bytes) is dropped too.
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0 || ::dup2(devNull, STDOUT_FILENO) < 0) std::abort();
    ::close(devNull);
    // A synthetic recording of very many blocks stops at this size, as on a full disk.
    rlimit limit{16 << 20, 16 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"tervako-batch"};
    std::string word;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            if (!StaysInside(word) || words.size() > kMaxArguments) return 0;
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    ResetSandbox();
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    // The run sees the sandbox as its working folder; libFuzzer, between runs, its own.
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0 || ::chdir(Sandbox().Path().c_str()) != 0) std::abort();
    const int exitCode = RunBatch(static_cast<int>(argv.size()), argv.data());
    if (::fchdir(home) != 0) std::abort();
    FUZZ_CHECK(exitCode == 0 || exitCode == 1 || exitCode == 2);
    return 0;
}
