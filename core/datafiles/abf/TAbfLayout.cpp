// The parts of reading an ABF header shared by both versions: the sweep table and the checks of
// the section ranges.
#include "core/datafiles/abf/TAbfLayout.h"

#include "core/datafiles/TFileReader.h"
#include "core/model/Nearest.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// "1 sweep", "2 sweeps": what is the singular noun.
std::string Count(std::int64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The sweeps of the synch array, when they follow one another through the whole data section;
// else the reason they do not.
std::string SweepsFromSynch(const TAbfSweepFacts& facts, TAbfLayout& layout) {
    const double unitMs =
        facts.SynchUnitMs > 0 ? facts.SynchUnitMs : facts.IntervalMs / facts.Channels;
    std::int64_t frame = 0;
    const std::int64_t frames = facts.Samples / facts.Channels;
    std::vector<TAbfSweepLayout> sweeps;
    sweeps.reserve(facts.Synch.size());
    for (std::size_t i = 0; i < facts.Synch.size(); ++i) {
        const auto [start, length] = facts.Synch[i];
        if (length <= 0 || length % facts.Channels != 0)
            return "the synch array gives sweep " + std::to_string(i + 1) + " a length of " +
                   Count(length, "sample") + ", not a positive multiple of the " +
                   Count(facts.Channels, "channel");
        if (length / facts.Channels > frames - frame)
            return "the sweeps of the synch array need more than the " +
                   Count(facts.Samples, "sample") + " of the data section";
        sweeps.push_back({frame, length / facts.Channels, static_cast<double>(start) * unitMs});
        frame += length / facts.Channels;
    }
    if (frame != frames)
        return "the sweeps of the synch array hold " + Count(frame * facts.Channels, "sample") +
               ", the data section " + Count(facts.Samples, "sample");
    layout.Sweeps = std::move(sweeps);
    return {};
}

} // namespace

void LayOutAbfSweeps(const TAbfSweepFacts& facts, const std::filesystem::path& fileName,
                     TAbfLayout& layout) {
    if (facts.Samples % facts.Channels != 0)
        throw EDataFileError(fileName, "the data section holds " + Count(facts.Samples, "sample") +
                                           ", not a multiple of the " +
                                           Count(facts.Channels, "channel"));
    layout.Frames = facts.Samples / facts.Channels;
    layout.Sweeps.clear();
    if (facts.Mode == EAbfMode::GapFree) {
        if (layout.Frames > 0) layout.Sweeps.push_back({0, layout.Frames, 0.0});
        return;
    }
    // The synch array tells where each sweep starts and how long it is; episodic files may carry
    // one too, and it then holds the real start times.
    if (!facts.Synch.empty()) {
        const std::string fault = SweepsFromSynch(facts, layout);
        if (!fault.empty()) throw EDataFileError(fileName, fault);
        return;
    }
    if (facts.Mode == EAbfMode::VariableLengthEvents)
        throw EDataFileError(fileName, "a file of variable-length sweeps without a synch array");
    // Sweeps of one length, one after another.
    const std::int64_t perEpisode = facts.SamplesPerEpisode;
    if (perEpisode <= 0 || perEpisode % facts.Channels != 0)
        throw EDataFileError(fileName, "the sweep length of " + Count(perEpisode, "sample") +
                                           " is not a positive multiple of the " +
                                           Count(facts.Channels, "channel"));
    if (facts.Episodes < 0 || facts.Samples / perEpisode != facts.Episodes ||
        facts.Samples % perEpisode != 0)
        throw EDataFileError(fileName, "the header counts " + Count(facts.Episodes, "sweep") +
                                           " of " + Count(perEpisode, "sample") +
                                           ", the data section holds " +
                                           Count(facts.Samples, "sample"));
    const std::int64_t frames = perEpisode / facts.Channels;
    // Without a start-to-start interval (0) a sweep follows the previous one at once.
    const double lengthMs = static_cast<double>(frames) * facts.IntervalMs;
    const double everyMs = std::max(facts.EpisodeStartToStartMs, lengthMs);
    layout.Sweeps.reserve(static_cast<std::size_t>(facts.Episodes));
    for (std::int64_t i = 0; i < facts.Episodes; ++i)
        layout.Sweeps.push_back({i * frames, frames, static_cast<double>(i) * everyMs});
}

void CheckAbfSections(const std::vector<TAbfSection>& sections, std::int64_t headerSize,
                      std::int64_t fileSize, const std::filesystem::path& fileName) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const TAbfSection& s = sections[i];
        if (s.Size <= 0) continue;
        const std::string where = std::string("the ") + s.Name + " (bytes " +
                                  std::to_string(s.Start) + " to " +
                                  std::to_string(s.Start + s.Size) + ")";
        if (s.Start < headerSize)
            throw EDataFileError(fileName, where + " overlaps the header of " +
                                               std::to_string(headerSize) + " bytes");
        if (s.Start > fileSize || s.Size > fileSize - s.Start)
            throw EDataFileError(fileName, where + " runs past the end of the file (" +
                                               std::to_string(fileSize) + " bytes)");
        for (std::size_t j = 0; j < i; ++j) {
            const TAbfSection& t = sections[j];
            if (t.Size <= 0) continue;
            if (s.Start < t.Start + t.Size && t.Start < s.Start + s.Size)
                throw EDataFileError(fileName, where + " overlaps the " + t.Name);
        }
    }
}
