// The parts of reading an ABF header shared by both versions: the sweeps, the tags and the checks
// of the section ranges.
#include "core/datafiles/abf/TAbfLayout.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/TByteView.h"
#include "core/datafiles/TFileReader.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// "1 sweep", "2 sweeps": what is the singular noun.
std::string Count(std::int64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

} // namespace

void LayOutAbfSweeps(const TAbfSweepFacts& facts, const TReadOnlyFile& file,
                     const std::filesystem::path& fileName, TAbfLayout& layout) {
    // A frame is one sample of every channel, so the samples must divide evenly: 1000 samples of 3
    // channels leave 1 over and throw. Channels must be at least 1 here, as it is the divisor.
    if (facts.Samples % facts.Channels != 0)
        throw EDataFileError(fileName, "the data section holds " + Count(facts.Samples, "sample") +
                                           ", not a multiple of the " +
                                           Count(facts.Channels, "channel"));
    layout.Frames = facts.Samples / facts.Channels;
    if (facts.Mode == EAbfMode::GapFree) {
        // An empty recording gets no sweep at all rather than one of no frames. A synch array is
        // not looked at in this mode.
        layout.Sweeps = TAbfSweepTable::Regular(layout.Frames > 0 ? 1 : 0, layout.Frames, 0.0);
        return;
    }
    // The synch array tells where each sweep starts and how long it is. Episodic files carry one
    // too, which holds the real start times; its sweeps must then be the header's.
    if (facts.Synch.Entries > 0) {
        // The facts are const, so the unit is set on a copy. It must be set before FromSynch,
        // which words its warning in ms and keeps the array for later walks.
        TAbfSynchArray synch = facts.Synch;
        synch.UnitMs = facts.SynchMs();
        const bool episodic = facts.Mode == EAbfMode::Episodic;
        // The -1 switches a check off: only episodic sweeps must match the header's length and
        // count, while the other modes take both from the array alone.
        layout.Sweeps = TAbfSweepTable::FromSynch(
            file, fileName, synch, facts.Channels, layout.Frames,
            episodic ? facts.SamplesPerEpisode : -1, episodic ? facts.Episodes : -1);
        return;
    }
    // Nothing but the synch array gives the lengths of such sweeps, so they can't be laid out
    // without it.
    if (facts.Mode == EAbfMode::VariableLengthEvents)
        throw EDataFileError(fileName, "a file of variable-length sweeps without a synch array");
    // Sweeps of one length, one after another.
    const std::int64_t perEpisode = facts.SamplesPerEpisode;
    // The length counts the samples of all channels. Rejecting zero here also keeps the divisions
    // below valid.
    if (perEpisode <= 0 || perEpisode % facts.Channels != 0)
        throw EDataFileError(fileName, "the sweep length of " + Count(perEpisode, "sample") +
                                           " is not a positive multiple of the " +
                                           Count(facts.Channels, "channel"));
    // Both quotient and remainder must fit: at 2000 samples a sweep, 5 sweeps need exactly 10000
    // samples, and 10500 would give the right quotient but leave 500 over. No samples and no
    // episodes pass, as a table of no sweeps.
    if (facts.Episodes < 0 || facts.Samples / perEpisode != facts.Episodes ||
        facts.Samples % perEpisode != 0)
        throw EDataFileError(fileName, "the header counts " + Count(facts.Episodes, "sweep") +
                                           " of " + Count(perEpisode, "sample") +
                                           ", the data section holds " +
                                           Count(facts.Samples, "sample"));
    const std::int64_t frames = perEpisode / facts.Channels;
    // Without a start-to-start interval (0) a sweep follows the previous one at once.
    const double lengthMs = static_cast<double>(frames) * facts.IntervalMs;
    // With 1000 frames at 0.1 ms a sweep lasts 100 ms: an interval of 500 is kept, while 0 or 50
    // becomes 100, so computed sweeps do not overlap in time.
    const double everyMs = std::max(facts.EpisodeStartToStartMs, lengthMs);
    layout.Sweeps = TAbfSweepTable::Regular(facts.Episodes, frames, everyMs);
}

std::vector<TRecordingTag> ReadAbfTags(const TReadOnlyFile& file,
                                       const std::filesystem::path& fileName, std::int64_t offset,
                                       std::int64_t count, std::int64_t entryBytes, double unitMs) {
    constexpr std::int64_t kTagBytes = 64;
    constexpr std::size_t kTime = 0, kText = 4, kTextBytes = 56;
    std::vector<TRecordingTag> tags;
    // Without tags the offset and the entry size are not examined, so they may hold anything.
    if (count <= 0) return tags;
    // The limit comes before the reserve below, so that a corrupt count can't ask for a huge
    // amount of memory.
    if (count > kMostAbfTags)
        throw EDataFileError(fileName, "the tag section lists " + Count(count, "tag") +
                                           ", more than the " + std::to_string(kMostAbfTags) +
                                           " tags a recording may hold");
    // Longer entries are accepted: entryBytes is the distance between tags, and only the first 64
    // bytes of each are read.
    if (entryBytes < kTagBytes)
        throw EDataFileError(fileName, "the tag section holds tags of " +
                                           Count(entryBytes, "byte") + ", not " +
                                           std::to_string(kTagBytes));
    tags.reserve(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> entry(kTagBytes);
    for (std::int64_t i = 0; i < count; ++i) {
        if (file.ReadAt(offset + i * entryBytes, entry.data(), entry.size()) < entry.size())
            throw EDataFileError(fileName, "the file ended inside the tag section");
        const TByteView t(fileName, "a tag", entry);
        // Units become ms and then seconds: a time of 5000 at 0.1 ms a unit is stored as 0.5.
        tags.push_back({t.I32(kTime) * unitMs / 1000.0, TextFromFile(t.Raw(kText, kTextBytes))});
    }
    return tags;
}

void CheckAbfSections(const std::vector<TAbfSection>& sections, std::int64_t headerSize,
                      std::int64_t fileSize, const std::filesystem::path& fileName) {
    // Each section is compared only with those before it, which tests every pair once.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const TAbfSection& s = sections[i];
        // A section without a size takes no bytes, so its start is ignored, here and in the inner
        // loop.
        if (s.Size <= 0) continue;
        const std::string where = std::string("the ") + s.Name + " (bytes " +
                                  std::to_string(s.Start) + " to " +
                                  std::to_string(s.Start + s.Size) + ")";
        if (s.Start < headerSize)
            throw EDataFileError(fileName, where + " overlaps the header of " +
                                               std::to_string(headerSize) + " bytes");
        // The start is tested first, so the space left after it, which the size is compared with,
        // is not negative.
        if (s.Start > fileSize || s.Size > fileSize - s.Start)
            throw EDataFileError(fileName, where + " runs past the end of the file (" +
                                               std::to_string(fileSize) + " bytes)");
        for (std::size_t j = 0; j < i; ++j) {
            const TAbfSection& t = sections[j];
            if (t.Size <= 0) continue;
            // The ends are exclusive: bytes 512 to 1024 and 1024 to 2048 only touch and pass, but
            // 1000 to 2000 meets 512 to 1024 and throws.
            if (s.Start < t.Start + t.Size && t.Start < s.Start + s.Size)
                throw EDataFileError(fileName, where + " overlaps the " + t.Name);
        }
    }
}
