// tervako-batch info: the description that the multi-file open dialog shows for each file.
#include "batch/BatchCommands.h"

#include "core/datafiles/FileInfo.h"

#include <iostream>
#include <string>
#include <vector>

void AddInfoCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("info", "Print for each file how many blocks it holds, as the "
                                           "open dialog describes it");
    static std::vector<std::string> files;
    files.clear(); // afresh for every command line that RunBatch parses
    cmd->add_option("FILE", files, "Oskan recordings")->required();
    cmd->callback([&exitCode] {
        for (const auto& file : files) {
            const TFileInfo info = DescribeDataFile(file);
            std::cout << file << ": " << info.Text << '\n';
            if (info.Blocks < 0) {
                std::cout.flush();
                std::cerr << "tervako-batch: " << info.Error << '\n';
                exitCode = 1;
            }
        }
    });
}
