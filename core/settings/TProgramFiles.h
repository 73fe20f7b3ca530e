// TProgramFiles: where the settings file and the frames file live, and the program's folder.
#pragma once

#include <filesystem>
#include <string>

struct TProgramFiles {
    std::filesystem::path SettingsFile; // the ".ini"
    std::filesystem::path FramesFile;   // the ".frs"
    // The default folder of the file dialogs, with its trailing "/": the home folder, or the
    // executable's folder for a portable copy.
    std::string ProgramDir;
};

// The files are named like the executable with its extension replaced (".../bin/tervako" ->
// "tervako.ini", "tervako.frs"). They live in "<config>/tervako/", where <config> is
// XDG_CONFIG_HOME when that is an absolute path, else "<home>/.config"; that folder is created (a
// failure shows later, when a file is written there), and ProgramDir is the home folder. Only a
// portable copy keeps them beside the executable: one with its settings file already standing
// there; ProgramDir is then the executable's folder.
TProgramFiles LocateProgramFiles(const std::filesystem::path& executable,
                                 const std::filesystem::path& home,
                                 const std::string& xdgConfigHome);

// As above, with the home folder from HOME (or the password database) and XDG_CONFIG_HOME from
// the environment.
TProgramFiles LocateProgramFiles(const std::filesystem::path& executable);

// The running program's file (/proc/self/exe), or an empty path when it cannot be told.
std::filesystem::path CurrentExecutable();
