// Synthetic recordings: evoked responses made up from a seed, for the demo, the tests and the
// benchmarks. They are not measured data.
#pragma once

#include "core/datafiles/oskan/OskanRecord.h"

#include <cstdint>
#include <filesystem>
#include <ostream>

struct TSynthOptions {
    std::int64_t Blocks = 100;
    std::uint64_t Seed = 1;
    int DurationMs = 100; // 1 .. 32767
};

// Record i of a synthetic recording: a stimulus artefact at 1 ms, a negative peak a few ms later,
// a slower positive wave, noise, and an amplitude that drifts slowly over the blocks; times of day
// five seconds apart from 10:00:00; a comment "synthetic #i"; Scale 10.
TOskanRecord SynthRecord(const TSynthOptions& options, std::int64_t index);

// Writes the whole recording; the same options give the same bytes.
void WriteSynthRecording(std::ostream& out, const TSynthOptions& options);
void WriteSynthRecording(const std::filesystem::path& fileName, const TSynthOptions& options);
