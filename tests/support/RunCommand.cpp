// Test support: running command lines.
#include "support/RunCommand.h"

#include "support/TestFiles.h"

#include <cstdlib>
#include <sys/wait.h>

// Runs a command line through the shell, with its output and errors sent to files that are read
// back before their temporary folder goes; quoting turns it's into 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

TCommandResult RunCommand(const std::string& commandLine) {
    TTempDir dir;
    const auto out = dir / "out", err = dir / "err";
    const std::string full = "LC_ALL=C " + commandLine + " >" + ShellQuote(out.string()) + " 2>" +
                             ShellQuote(err.string()) + " </dev/null";
    const int status = std::system(full.c_str());
    TCommandResult result;
    // -1 stands for a shell that did not exit normally, as when a signal ended it.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = ReadFileBytes(out);
    result.Err = ReadFileBytes(err);
    return result;
}
