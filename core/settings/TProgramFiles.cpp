// TProgramFiles: the settings and frames files beside the executable or in the user's
// configuration folder.
#include "core/settings/TProgramFiles.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

std::string WithTrailingSlash(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return "/";
}

} // namespace

TProgramFiles LocateProgramFiles(const std::filesystem::path& executable,
                                 const std::filesystem::path& home,
                                 const std::string& xdgConfigHome) {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::absolute(executable, ec);
    if (ec) program = executable;
    const std::filesystem::path folder = program.parent_path();

    TProgramFiles files;
    std::filesystem::path base = program;
    // A settings file beside the executable, of any kind (a link too), marks a portable copy: the
    // folder of an installed program is never written to unless someone put one there.
    const auto beside = std::filesystem::symlink_status(
        std::filesystem::path(program).replace_extension(".ini"), ec);
    if (!ec && std::filesystem::exists(beside)) {
        files.ProgramDir = WithTrailingSlash(folder);
    } else {
        // The XDG rules ignore a relative XDG_CONFIG_HOME.
        const std::filesystem::path xdg(xdgConfigHome);
        const std::filesystem::path config =
            (xdg.is_absolute() ? xdg : home / ".config") / "tervako";
        std::filesystem::create_directories(config, ec);
        base = config / program.filename();
        files.ProgramDir = WithTrailingSlash(home);
    }
    files.SettingsFile = std::filesystem::path(base).replace_extension(".ini");
    files.FramesFile = std::filesystem::path(base).replace_extension(".frs");
    return files;
}

TProgramFiles LocateProgramFiles(const std::filesystem::path& executable) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    return LocateProgramFiles(executable, HomeFolder(), xdg != nullptr ? xdg : "");
}

std::filesystem::path CurrentExecutable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}
