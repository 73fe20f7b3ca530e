// ProgramCommandLine: what the desktop program's command line asks for, and its usage text.
#pragma once

#include <string>
#include <vector>

struct TProgramCommandLine {
    enum class TAction { Run, Help, Version, UsageError };
    TAction Action = TAction::Run;
    // The recordings named, in order; the first one is opened in a box, the others are ignored.
    std::vector<std::string> Files;
    // For UsageError: what is wrong, "unknown option '-x'".
    std::string Error;
};

// Reads the arguments after the program's name. "--help" and "-h" ask for the usage, "--version"
// for the version (the first of them wins); "--" makes every later argument a file, even one that
// starts with "-". Any other argument that starts with "-" is a usage error; the rest are files.
TProgramCommandLine ParseProgramCommandLine(const std::vector<std::string>& arguments);

// What "--help" prints.
std::string ProgramUsageText();
