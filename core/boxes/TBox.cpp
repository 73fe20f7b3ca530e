// Loading one data file into a new box.
#include "core/boxes/TBox.h"

#include "core/base/Errors.h"
#include "core/base/Utils.h"
#include "core/boxes/BoxNames.h"
#include "core/datafiles/ReaderFor.h"

#include <algorithm>
#include <new>

namespace {

// BoxNameOfFile, and the channel's name after it when the file has several.
std::string ChannelBoxName(const std::string& fileBox, std::size_t channels,
                           const std::string& channel) {
    return channels > 1 ? fileBox + " " + channel : fileBox;
}

} // namespace

// The boxes of a file's blocks, one per channel.
std::vector<TBox> BoxesOfBlocks(const std::filesystem::path& fileName, TBlockList& blocks) {
    std::vector<TBlockList> runs = SplitByChannel(blocks);
    const std::string fileBox = BoxNameOfFile(fileName);
    std::vector<TBox> boxes;
    if (runs.empty()) runs.emplace_back(); // a recording of no sweep gives one empty box
    for (TBlockList& run : runs) {
        TBox& box = boxes.emplace_back();
        box.Name = !run.empty() && run.front()->Channel
                       ? ChannelBoxName(fileBox, runs.size(), run.front()->Channel->Name)
                       : fileBox;
        if (runs.size() > 1 && !run.empty() && run.front()->Channel)
            box.Channel = run.front()->Channel->Name;
        box.List = std::move(run);
        box.Source = fileName;
    }
    return boxes;
}

std::vector<TBoxRange> BoxRangesOf(const std::filesystem::path& fileName,
                                   const TRecordingSummary& summary, std::int64_t blocks) {
    const std::string fileBox = BoxNameOfFile(fileName);
    const std::size_t channels = summary.Channels.size();
    if (channels <= 1) return {TBoxRange{fileBox, 0, blocks, channels == 1 ? 0 : -1}};
    std::vector<TBoxRange> ranges;
    const std::int64_t each = blocks / static_cast<std::int64_t>(channels);
    std::int64_t first = 0;
    for (std::size_t c = 0; c < channels; ++c) {
        // A channel of its own count (a series of a bundle) takes its run, cut to the blocks
        // there are.
        const std::int64_t own = summary.Channels[c].Blocks;
        const std::int64_t count =
            own < 0 ? each : std::clamp<std::int64_t>(own, 0, blocks - first);
        ranges.push_back({ChannelBoxName(fileBox, channels, summary.Channels[c].Name), first, count,
                          static_cast<int>(c)});
        first += count;
    }
    return ranges;
}

std::vector<TBlockList> SplitByChannel(TBlockList& list) {
    std::vector<TBlockList> runs;
    const TChannelInfo* runChannel = nullptr;
    for (auto& block : list) {
        const TChannelInfo* channel = block->Channel.get();
        const bool same =
            !runs.empty() && (channel == runChannel ||
                              (channel && runChannel && channel->Index == runChannel->Index));
        if (!same) {
            runs.emplace_back();
            runChannel = channel;
        }
        runs.back().push_back(std::move(block));
    }
    list.clear();
    return runs;
}

std::vector<TBox> LoadBoxes(const std::filesystem::path& fileName, const TBoxPrompts& prompts,
                            const TReadOptions& options) {
    const auto reader = ReaderFor(fileName, options);
    const auto report = [&](const std::exception& e) {
        if (!prompts.ShowError) throw;
        // The reader's own errors name the file (and the record); anything else gets the path.
        const bool named = dynamic_cast<const EDataFileError*>(&e) != nullptr ||
                           dynamic_cast<const EInOutError*>(&e) != nullptr;
        prompts.ShowError(named ? std::string(e.what()) : fileName.string() + ": " + e.what());
    };
    TBlockList blocks;
    TFileSurvey survey;
    try {
        // A file that cannot be opened throws EInOutError from here to the caller.
        survey.Blocks = reader->CountBlocks(fileName);
        if (survey.Blocks < 0) {
            if (!prompts.TryRepair || !prompts.TryRepair(std::string(kTryRepairText))) return {};
        }
    } catch (const EDataFileError& e) {
        report(e);
        return {};
    }
    try {
        reader->ReadBlocks(fileName, blocks);
        return BoxesOfBlocks(fileName, blocks);
    } catch (const std::bad_alloc&) {
        // The reader names what the file holds; the boxes made of its blocks are told the same.
        blocks.clear();
        const ENotEnoughMemory fault(fileName, NotEnoughMemoryText(survey));
        if (!prompts.ShowError) throw fault;
        prompts.ShowError(fault.what());
        return {};
    } catch (const std::exception& e) {
        report(e);
        return {};
    }
}

TBox MakeEmptyBox(int& boxCounter) {
    TBox box;
    box.Name = EmptyBoxName(boxCounter);
    ++boxCounter;
    return box;
}

int OpenedItemIndex(int before, int count) {
    return MinOf({count - 1, before});
}
