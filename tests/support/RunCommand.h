// Test support: runs a command line and captures its exit code, standard output and error.
#pragma once

#include <string>

struct TCommandResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs the shell command line (arguments already quoted) with LC_ALL=C.
TCommandResult RunCommand(const std::string& commandLine);

// Single-quotes text for the shell.
std::string ShellQuote(const std::string& text);
