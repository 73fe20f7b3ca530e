// tervako-batch check: reads every record as the program opens a file and sums the file up.
#include "batch/BatchCommands.h"

#include "app/Utils.h"
#include "batch/BatchLocale.h"
#include "datafiles/OskanRecord.h"
#include "datafiles/TFileReader.h"
#include "model/TimeOfDay.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line that sums up the blocks of a file.
std::string Summary(const TBlockList& blocks, const std::string& pattern) {
    std::ostringstream out;
    out << blocks.size() << (blocks.size() == 1 ? " block" : " blocks");
    if (blocks.empty()) return out.str();
    int minCount = blocks.front()->Count(), maxCount = minCount;
    unsigned minDuration = blocks.front()->Duration, maxDuration = minDuration;
    for (const auto& b : blocks) {
        minCount = std::min(minCount, b->Count());
        maxCount = std::max(maxCount, b->Count());
        minDuration = std::min<unsigned>(minDuration, b->Duration);
        maxDuration = std::max<unsigned>(maxDuration, b->Duration);
    }
    out << ", " << minCount;
    if (maxCount != minCount) out << " - " << maxCount;
    out << " samples, duration " << minDuration;
    if (maxDuration != minDuration) out << " - " << maxDuration;
    out << " ms, times " << FormatTimeOfDay(blocks.front()->Time, pattern.c_str()) << " - "
        << FormatTimeOfDay(blocks.back()->Time, pattern.c_str());
    return out.str();
}

} // namespace

void AddCheckCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "check", "Read every record of each file as the program opens it and print the number of "
                 "blocks, the sample count, the durations and the first and last time of day");
    static std::vector<std::string> files;
    static bool repair = false;
    cmd->add_flag("--repair", repair,
                  "Read the whole records of a file whose size is not a multiple of 1082 bytes and "
                  "report the trailing bytes that are ignored");
    cmd->add_option("FILE", files, "Oskan recordings")->required();
    cmd->callback([&exitCode] {
        const std::string pattern = LocaleTimePattern();
        TOskanFileReader reader(LocaleTimeSeparator());
        for (const auto& file : files) {
            try {
                const std::int64_t size = FileSizeOf(file);
                const std::int64_t trailing = size % kRecordSize;
                if (trailing != 0 && !repair) {
                    std::cerr << "tervako-batch: " << file << ": the size " << size
                              << " is not a multiple of " << kRecordSize
                              << " bytes (wrong format or file corrupted; --repair reads its "
                              << size / kRecordSize << " whole records)\n";
                    exitCode = 1;
                    continue;
                }
                TBlockList blocks;
                reader.ReadBlocks(file, blocks);
                std::cout << file << ": " << Summary(blocks, pattern);
                if (trailing != 0) std::cout << ", " << trailing << " trailing bytes ignored";
                std::cout << '\n';
            } catch (const std::exception& e) {
                const std::string what = e.what();
                // Reader errors already start with the file name.
                std::cerr << "tervako-batch: " << (what.rfind(file, 0) == 0 ? "" : file + ": ") << what << '\n';
                exitCode = 1;
            }
        }
    });
}
