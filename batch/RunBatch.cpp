// RunBatch: the command line of tervako-batch, parsed and run.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"
#include "core/base/ProgramVersion.h"
#include "core/datafiles/FileFormats.h"

#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <vector>

int RunBatch(int argc, const char* const* argv) {
    // The exit code and the values of every command's options belong to this run alone; both
    // outlive the application whose options and callbacks refer to them.
    int exitCode = 0;
    std::vector<std::unique_ptr<TBatchCommandLine>> lines;
    CLI::App app{"tervako-batch: reads recordings (" + FormatHelpNamesText() +
                     " files) and applies the program's readers, frames and exports to many files "
                     "at once.",
                 "tervako-batch"};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Show the help of every command");
    app.set_version_flag("--version", BatchVersionText(),
                         "Print the version (\"tervako-batch (tervako) 1.x.y\") and exit");
    lines.push_back(AddInfoCommand(app, exitCode));
    lines.push_back(AddCheckCommand(app, exitCode));
    lines.push_back(AddSynthCommand(app, exitCode));
    lines.push_back(AddBlocksCommand(app, exitCode));
    lines.push_back(AddFramesCommand(app, exitCode));
    lines.push_back(AddEventsCommand(app, exitCode));
    lines.push_back(AddFitCommand(app, exitCode));
    lines.push_back(AddArithmeticCommands(app, exitCode));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, BatchOut(), BatchErr());
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, BatchOut(), BatchErr());
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, BatchOut(), BatchErr());
    } catch (const CLI::ParseError& e) {
        app.exit(e, BatchOut(), BatchErr());
        return 2;
    } catch (const std::bad_alloc&) {
        BatchErr() << "tervako-batch: not enough memory\n";
        return 1;
    } catch (const std::exception& e) {
        BatchErr() << "tervako-batch: " << e.what() << '\n';
        return 1;
    }
    // Every command writes to standard output; a full disk or a closed pipe is a failure.
    if (!BatchOut().flush()) {
        BatchErr() << "tervako-batch: standard output: write error\n";
        return 1;
    }
    return exitCode;
}

int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::vector<const char*> argv{"tervako-batch"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    const TBatchStreamsScope streams(out, err);
    const int code = RunBatch(static_cast<int>(argv.size()), argv.data());
    out.flush();
    return code;
}
