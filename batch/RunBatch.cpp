// RunBatch: the command line of tervako-batch, parsed and run.
#include "batch/BatchCommands.h"
#include "core/base/ProgramVersion.h"
#include "core/datafiles/FileFormats.h"

#include <exception>
#include <iostream>
#include <memory>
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
    app.set_version_flag("--version", VersionText(),
                         "Print the version (\"tervako 1.x.y\") and exit");
    lines.push_back(AddInfoCommand(app, exitCode));
    lines.push_back(AddCheckCommand(app, exitCode));
    lines.push_back(AddSynthCommand(app, exitCode));
    lines.push_back(AddBlocksCommand(app, exitCode));
    lines.push_back(AddFramesCommand(app, exitCode));
    lines.push_back(AddFitCommand(app, exitCode));
    lines.push_back(AddArithmeticCommands(app, exitCode));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "tervako-batch: " << e.what() << '\n';
        return 1;
    }
    // Every command writes to standard output; a full disk or a closed pipe is a failure.
    if (!std::cout.flush()) {
        std::cerr << "tervako-batch: standard output: write error\n";
        return 1;
    }
    return exitCode;
}
