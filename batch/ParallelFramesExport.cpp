// The frames export of one file read in parts on several threads.
#include "batch/ParallelFramesExport.h"

#include "batch/TJobRunner.h"
#include "core/base/Errors.h"
#include "core/export/FramesExport.h"
#include "core/export/TFramesPass.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <sstream>

namespace {

// Records per part: large enough that a part costs far more than handing it over.
constexpr std::int64_t kPartRecords = 1024;

// Hands the blocks of records first .. last - 1 (0-based) to visit, stopping at the first record
// that cannot be read; that error is returned, in the reader's own words.
template <typename Visit>
std::exception_ptr ReadPart(TFileReader& reader, const std::filesystem::path& file,
                            std::int64_t first, std::int64_t last, Visit&& visit) {
    try {
        reader.ForEachBlock(file, first, last, visit);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

struct TPartState {
    std::exception_ptr ReadError;
    std::exception_ptr SizeError;
    std::exception_ptr MeasureError;
    std::int64_t Exported = 0;
};

} // namespace

std::string ParallelFramesExport(std::ostream& out, TFileReader& reader,
                                 const std::filesystem::path& file, std::int64_t boxFirst,
                                 std::int64_t count, const std::vector<std::int64_t>& selected,
                                 const TFrameSet& frames, const TExportOptions& options, double x,
                                 const TTextFormat& format, unsigned threads,
                                 std::string_view fileName) {
    const std::int64_t parts = (count + kPartRecords - 1) / kPartRecords;
    // The first exported block sets the size every other one must have.
    std::optional<TFramesPassPart> reference;
    if (threads > 1 && parts > 1) {
        const std::int64_t first =
            selected.empty() ? 1 : *std::min_element(selected.begin(), selected.end());
        if (first >= 1 && first <= count)
            ReadPart(reader, file, boxFirst + first - 1, boxFirst + first,
                     [&](std::int64_t, TBlock& block) {
                         reference = TFramesPassPart{true, block.Count(), block.Duration};
                     });
    }
    if (!reference) {
        // One sequential pass; also when the first exported record cannot be read, so that its
        // error comes exactly as the reader gives it.
        TFramesPass pass(out, frames, options, x, format, selected);
        std::int64_t read = 0;
        reader.ForEachBlock(file, boxFirst, boxFirst + count,
                            [&](std::int64_t index, TBlock& block) {
                                pass.Add(index - boxFirst, block);
                                read = index - boxFirst + 1;
                            });
        return pass.Finish(read, fileName);
    }

    std::vector<TPartState> states(static_cast<std::size_t>(parts));
    const TJobRunner runner(threads);
    // The texts of a few parts at a time, written in order as they come.
    const std::size_t window = 2 * static_cast<std::size_t>(runner.Jobs()) + 2;
    std::vector<std::ostringstream> texts(window);
    bool failed = false;
    runner.RunWindowed(
        static_cast<std::size_t>(parts), window,
        [&](std::size_t i) {
            TPartState& state = states[i];
            TFramesPassPart part = *reference;
            part.Heading = i == 0;
            std::ostringstream& text = texts[i % window];
            text.str(std::string());
            TFramesPass pass(text, frames, options, x, format, selected, part);
            const std::int64_t first = static_cast<std::int64_t>(i) * kPartRecords;
            state.ReadError = ReadPart(
                reader, file, boxFirst + first, boxFirst + std::min(count, first + kPartRecords),
                [&](std::int64_t index, TBlock& block) { pass.Add(index - boxFirst, block); });
            pass.Flush();
            state.SizeError = pass.SizeError();
            state.MeasureError = pass.MeasureError();
            state.Exported = pass.Exported();
        },
        [&](std::size_t i) {
            const TPartState& state = states[i];
            failed = failed || state.ReadError || state.SizeError || state.MeasureError;
            if (!failed) {
                const std::string data = std::move(texts[i % window]).str();
                out.write(data.data(), static_cast<std::streamsize>(data.size()));
            }
        });

    // The faults in the order the program meets them: reading the whole file, then the sizes of
    // all exported blocks, then the measurements, each at its first block.
    for (const TPartState& state : states)
        if (state.ReadError) std::rethrow_exception(state.ReadError);
    for (const TPartState& state : states)
        if (state.SizeError) std::rethrow_exception(state.SizeError);
    for (const TPartState& state : states)
        if (state.MeasureError) std::rethrow_exception(state.MeasureError);
    std::int64_t exported = 0;
    for (const TPartState& state : states) exported += state.Exported;
    if (!out) throw EInOutError("Unable to write the export");
    return TFramesPass::ResultText(EnabledFrames(frames).size(), exported, fileName);
}
