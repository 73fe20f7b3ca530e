// TProgramFiles: where the settings file and the frames file live, and the program's folder.
#pragma once

#include <filesystem>
#include <string>

struct TProgramFiles {
    std::filesystem::path SettingsFile; // the ".ini"
    std::filesystem::path FramesFile;   // the ".frs"
    // The default folder of the file dialogs, with its trailing "/": the executable's folder, or
    // the home folder when the files live in the configuration folder.
    std::string ProgramDir;
};

// The files are named like the executable with its extension replaced (".../bin/tervako" ->
// "tervako.ini", "tervako.frs"). They lie beside the executable when its folder is writable;
// otherwise in "<config>/tervako/", where <config> is XDG_CONFIG_HOME when that is an absolute
// path, else "<home>/.config"; that folder is created (a failure shows later, when a file is
// written there), and ProgramDir is then the home folder.
TProgramFiles LocateProgramFiles(const std::filesystem::path& executable,
                                 const std::filesystem::path& home,
                                 const std::string& xdgConfigHome);

// As above, with the home folder from HOME (or the password database) and XDG_CONFIG_HOME from
// the environment.
TProgramFiles LocateProgramFiles(const std::filesystem::path& executable);

// The running program's file (/proc/self/exe), or an empty path when it cannot be told.
std::filesystem::path CurrentExecutable();
