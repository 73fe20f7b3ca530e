// ProgramCommandLine: the desktop program's options and files.
#include "app/ProgramCommandLine.h"

// Sorts the arguments in one pass and holds the usage text. An argument is a file, the switch that
// makes the rest files, a request that returns at once, or a fault that is noted while the scan
// goes on. Action stays Run until the loop ends, because a later request may still replace the
// fault.
TProgramCommandLine ParseProgramCommandLine(const std::vector<std::string>& arguments) {
    TProgramCommandLine line;
    bool onlyFiles = false;
    for (const std::string& argument : arguments) {
        // The empty test must stand before front(), which is undefined on an empty string; an
        // empty argument thus counts as a file. A lone "-" fails this test and ends as an unknown
        // option.
        if (onlyFiles || argument.empty() || argument.front() != '-') {
            line.Files.push_back(argument);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "--help" || argument == "-h") {
            line.Action = TProgramCommandLine::TAction::Help;
            // With "-x --help" the fault noted for "-x" is dropped here, so Help is returned with
            // an empty Error.
            line.Error.clear();
            return line;
        } else if (argument == "--version") {
            line.Action = TProgramCommandLine::TAction::Version;
            line.Error.clear();
            return line;
        } else if (line.Error.empty()) {
            // The first fault is reported; a later --help or --version still wins.
            line.Error = "unknown option '" + argument + "'";
        }
    }
    if (!line.Error.empty()) line.Action = TProgramCommandLine::TAction::UsageError;
    return line;
}

std::string ProgramUsageText() {
    return "Usage: tervako [OPTION]... [FILE]\n"
           "Off-line analysis of recorded sweeps. Opens FILE, a recording, in a box of the main\n"
           "window; further files are ignored.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "      --         every later argument is a file, even one starting with \"-\"\n"
           "\n"
           "The options of the window toolkit (-platform, -style, ...) are taken as well.\n"
           "Settings and frames: $XDG_CONFIG_HOME/tervako/ (default ~/.config/tervako/), or "
           "beside\n"
           "the executable when a tervako.ini stands there (a portable copy).\n"
           "The command line over the same readers and exports is tervako-batch.\n";
}
