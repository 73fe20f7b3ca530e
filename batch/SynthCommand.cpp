// tervako-batch synth: writes a synthetic recording for demonstrations and tests.
#include "batch/BatchCommands.h"
#include "batch/BatchStreams.h"

#include "batch/DecimalOption.h"
#include "core/datafiles/oskan/SynthRecording.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

struct TSynthCommandLine : TBatchCommandLine {
    TSynthOptions Options;
    std::string Out;
};

} // namespace

std::unique_ptr<TBatchCommandLine> AddSynthCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "synth",
        "Write a SYNTHETIC recording in the Oskan record format: made-up evoked responses "
        "(a stimulus artefact, a negative peak, a slower positive wave, noise, an amplitude "
        "that drifts over the blocks), times of day 5 s apart, a comment per block. The "
        "data are not measured; the same seed gives the same bytes.");
    // Kept on the heap, so the references taken below stay valid when the pointer is handed to the
    // caller.
    auto owned = std::make_unique<TSynthCommandLine>();
    TSynthOptions& options = owned->Options;
    std::string& out = owned->Out;
    AddDecimalOption(*cmd, "--blocks", options.Blocks, "Number of blocks (default 100)",
                     std::int64_t{0});
    AddDecimalOption(*cmd, "--seed", options.Seed,
                     "Seed of the noise and the variation (default 1)");
    // A value outside 1 to 32767 fails in the parsing, so the callback does not run and RunBatch
    // returns 2.
    AddDecimalOption(*cmd, "--duration", options.DurationMs,
                     "Duration of each block in ms (default 100)")
        ->check(CLI::Range(1, 32767));
    cmd->add_option("OUT", out, "The file to write")->required();
    // Runs inside app.parse once the arguments have been read; the values are not there yet when
    // the command is added, hence the captures by reference.
    cmd->callback([&options, &out, &exitCode] {
        try {
            WriteSynthRecording(out, options);
        } catch (const std::exception& e) {
            // Caught here so that the message names the output file; parse then returns normally
            // and RunBatch passes on exitCode.
            BatchErr() << "tervako-batch: " << out << ": " << e.what() << '\n';
            exitCode = 1;
        }
    });
    return owned;
}
