// Fuzz target of the readers of recordings: any bytes as a recording, chosen and read through
// ReaderFor as the program and the batch tool read it, then measured and drawn as the program
// does. The readers' contract must hold: the count, the survey, the blocks read and the blocks
// walked agree (or all report a damaged file), and only the documented errors leave a reader.
#include "FuzzSupport.h"

#include "core/base/Errors.h"
#include "core/datafiles/ReaderFor.h"
#include "core/measure/FrameFit.h"
#include "core/measure/TBlockMeasure.h"
#include "core/measure/TMeasureKind.h"
#include "core/measure/WindowStatistics.h"

#include <algorithm>
#include <cstdint>

namespace {

bool SameBlock(const TBlock& a, const TBlock& b) {
    if (a.Count() != b.Count() || a.Duration != b.Duration || a.Comment != b.Comment) return false;
    // The reals compare by their bits: a reader gives the same bits for the same bytes.
    if (std::memcmp(&a.Time, &b.Time, sizeof a.Time) != 0 ||
        std::memcmp(&a.Scale, &b.Scale, sizeof a.Scale) != 0)
        return false;
    return std::equal(a.Items(), a.Items() + a.Count(), b.Items());
}

// What the program does with a block it shows or exports; any of its errors is an answer. The
// decay fits (fits) search their window many times over: they are made for the first block of a
// file alone, over its first 50 samples at most, which keeps the run short.
void UseBlock(const TBlock& block, bool fits) {
    const TFrameSpan whole = MakeFrameSpan(0, block.Duration);
    const TFrameSpan start = MakeFrameSpan(0, block.Duration / 10.0);
    try {
        TData curve;
        for (const TViewType view : {dvReal, dvLine, dvNorP, dvNorN})
            block.GetCurve(view, 1.0, start, whole, 201, &curve);
        (void)Mean(block, whole);
        (void)MinInMax(block, whole);
        (void)IndexOfMax(block, whole);
        (void)block.PhysicalValue(0);
    } catch (const std::exception&) {
    }
    // Every kind of the table, with the peak averaged and the slopes fitted over several samples.
    try {
        const TBlockMeasure measure(block, start, {TPolarity::Auto, 3, 4});
        const double dt = block.Count() > 1 ? block.Duration / (block.Count() - 1) : 0.0;
        const TFrameSpan fit = MakeFrameSpan(0, std::min(block.Duration / 10.0, 49 * dt));
        for (const TMeasureKind& kind : MeasureKinds()) {
            if (!FitModelOfKind(kind.Kind))
                (void)measure.Measure(kind.Kind, whole);
            else if (fits)
                (void)measure.Measure(kind.Kind, fit);
        }
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TMemoryFile file;
    file.Set(data, size);
    const std::filesystem::path& path = file.Path();
    try {
        const auto reader = ReaderFor(path);
        TFileSurvey survey;
        try {
            survey = reader->Survey(path);
        } catch (const EDataFileError& e) {
            // A file in a reader's format but damaged beyond a repair: every operation says so,
            // as a fault of the whole file.
            FUZZ_CHECK(e.Record == 0);
            const auto fails = [](const auto& operation) {
                try {
                    operation();
                } catch (const EDataFileError&) {
                    return true;
                }
                return false;
            };
            TBlockList none;
            FUZZ_CHECK(fails([&] { reader->CountBlocks(path); }));
            FUZZ_CHECK(fails([&] { reader->Summary(path); }));
            FUZZ_CHECK(fails([&] { reader->ReadBlocks(path, none); }));
            FUZZ_CHECK(fails([&] { reader->ForEachBlock(path, [](std::int64_t, TBlock&) {}); }));
            return 0;
        }
        FUZZ_CHECK(survey.Blocks >= 0 && survey.TrailingBytes >= 0);
        FUZZ_CHECK(reader->CountBlocks(path) == (survey.Fault.empty() ? survey.Blocks : -1));

        TBlockList list;
        bool whole = true;
        try {
            reader->ReadBlocks(path, list);
        } catch (const EDataFileError& e) {
            whole = false;
            // A record of the file, or the whole file (a fault met only in the samples, such as
            // a real that is no number).
            FUZZ_CHECK(e.Record == 0 || (e.Record >= 1 && e.Record <= survey.Blocks + 1));
        }
        if (whole) FUZZ_CHECK(static_cast<std::int64_t>(list.size()) == survey.Blocks);
        for (std::size_t i = 0; i < list.size(); ++i) UseBlock(*list[i], i == 0);

        // A part of the file walked on its own gives the blocks that the whole read gave.
        const std::int64_t first = size > 0 ? data[0] % 4 : 0;
        const std::int64_t last = first + (size > 1 ? data[1] % 4 : 0);
        std::int64_t expected = first;
        try {
            reader->ForEachBlock(path, first, last, [&](std::int64_t index, TBlock& block) {
                FUZZ_CHECK(index == expected++);
                if (index < static_cast<std::int64_t>(list.size()))
                    FUZZ_CHECK(SameBlock(block, *list[static_cast<std::size_t>(index)]));
            });
            if (whole) FUZZ_CHECK(expected == std::max(first, std::min(last, survey.Blocks)));
        } catch (const EDataFileError&) {
            FUZZ_CHECK(!whole);
        }
    } catch (const EInOutError&) {
        // A file that cannot be read at all (none here: the file is always there).
    }
    return 0;
}
