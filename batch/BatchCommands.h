// The command line of tervako-batch and its subcommands. Each subcommand adds itself to the
// application; its callback stores the exit code: 0 success, 1 when any input failed (the others
// are still processed).
#pragma once

#include <CLI/CLI.hpp>

// Parses the command line (argv[0] the program's name) and runs its command. Returns the exit
// code: 0 success, 1 when any input failed, 2 for a usage error. Every run starts afresh, so a
// process may run several command lines one after another.
int RunBatch(int argc, const char* const* argv);

void AddInfoCommand(CLI::App& app, int& exitCode);
void AddCheckCommand(CLI::App& app, int& exitCode);
void AddSynthCommand(CLI::App& app, int& exitCode);
void AddBlocksCommand(CLI::App& app, int& exitCode);
void AddFramesCommand(CLI::App& app, int& exitCode);
// average, subtract-baseline and subtract.
void AddArithmeticCommands(CLI::App& app, int& exitCode);
