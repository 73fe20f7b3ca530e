// The command line of tervako-batch and its subcommands. Each subcommand adds itself to the
// application and returns the values its options are parsed into, which the caller keeps while the
// application lives; its callback stores the exit code: 0 success, 1 when any input failed (the
// others are still processed).
#pragma once

#include "batch/TBatchCommandLine.h"

#include "core/datafiles/FileFormats.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include <memory>

// Parses the command line (argv[0] the program's name) and runs its command. Returns the exit
// code: 0 success, 1 when any input failed, 2 for a usage error. Every run starts afresh, so a
// process may run several command lines one after another, or on several threads at once.
int RunBatch(int argc, const char* const* argv);
// The same with the command line as texts (without the program's name) and what it tells
// written to out and err instead of the process's standard output and error; for running the
// commands in-process, on any thread.
int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

std::unique_ptr<TBatchCommandLine> AddInfoCommand(CLI::App& app, int& exitCode);
std::unique_ptr<TBatchCommandLine> AddCheckCommand(CLI::App& app, int& exitCode);
std::unique_ptr<TBatchCommandLine> AddSynthCommand(CLI::App& app, int& exitCode);
std::unique_ptr<TBatchCommandLine> AddBlocksCommand(CLI::App& app, int& exitCode);
std::unique_ptr<TBatchCommandLine> AddFramesCommand(CLI::App& app, int& exitCode);
// threshold spikes, template and deconvolution events as CSV tables.
std::unique_ptr<TBatchCommandLine> AddEventsCommand(CLI::App& app, int& exitCode);
std::unique_ptr<TBatchCommandLine> AddFitCommand(CLI::App& app, int& exitCode);
// average, subtract-baseline and subtract.
std::unique_ptr<TBatchCommandLine> AddArithmeticCommands(CLI::App& app, int& exitCode);

// The help of the FILE arguments: "Recordings: Oskan, ABF or ATF files".
inline std::string RecordingsHelp() {
    return "Recordings: " + FormatNamesText() + " files";
}
