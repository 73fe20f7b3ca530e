// The subcommands of tervako-batch. Each adds itself to the application; its callback stores the
// exit code: 0 success, 1 when any input failed (the others are still processed).
#pragma once

#include <CLI/CLI.hpp>

void AddInfoCommand(CLI::App& app, int& exitCode);
void AddCheckCommand(CLI::App& app, int& exitCode);
void AddSynthCommand(CLI::App& app, int& exitCode);
void AddBlocksCommand(CLI::App& app, int& exitCode);
void AddFramesCommand(CLI::App& app, int& exitCode);
// average, subtract-baseline and subtract.
void AddArithmeticCommands(CLI::App& app, int& exitCode);
