// The bytes of the blocks export held against those of the first build of the program that wrote
// them: every view, title, row title and number format over boxes of made-up, tied, huge and
// odd-sized values, and the error texts of the boxes it refuses.
#include "core/datafiles/oskan/OskanRecord.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "support/ByteDigest.h"
#include "support/ExportFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

TExpoList SynthList(std::int64_t blocks, std::uint64_t seed) {
    TSynthOptions options;
    options.Blocks = blocks;
    options.Seed = seed;
    TExpoList list(static_cast<std::size_t>(blocks));
    std::uint8_t bytes[kRecordSize];
    for (std::int64_t i = 0; i < blocks; ++i) {
        EncodeOskanRecord(SynthRecord(options, i), bytes);
        DecodeOskanRecord(bytes, list[static_cast<std::size_t>(i)]);
        // Positions with gaps, as a selection leaves them.
        list[static_cast<std::size_t>(i)].NumberInBox = 3 * i + 2;
    }
    return list;
}

// Every sample value from -40 to 40 and the extremes, as eighths (Scale 512): the odd ones lie
// exactly halfway between two hundredths.
TExpoList TiedList() {
    std::vector<std::int16_t> samples;
    for (int s = -40; s <= 40; ++s) samples.push_back(static_cast<std::int16_t>(s));
    samples.push_back(-32768);
    samples.push_back(32767);
    TExpoList list;
    list.push_back(MakeExpoBlock(samples, 80, 512, DayTime(9, 5, 7), "ties", 1));
    std::vector<std::int16_t> reversed(samples.rbegin(), samples.rend());
    list.push_back(MakeExpoBlock(reversed, 80, -512, DayTime(0, 0, 0), "negative scale", 2));
    return list;
}

// Values of millions: cells wider than 10 characters join the cell before them.
TExpoList HugeList() {
    const std::vector<std::int16_t> samples = {-32768, 32767, 1, -1, 0, 4096, -4096, 12345, 2, 3};
    TExpoList list;
    list.push_back(MakeExpoBlock(samples, 9, OskanScale(32767, 1), DayTime(1, 2, 3), "a", 7));
    list.push_back(MakeExpoBlock(samples, 9, OskanScale(-32768, 1), DayTime(4, 5, 6), "b", 8));
    list.push_back(MakeExpoBlock(samples, 9, 1e300, DayTime(7, 8, 9), "c", 9));
    return list;
}

// Blocks of another format: 1000 samples over a Duration that is not whole, an offset, a block
// without a time of day, comments with blanks, commas and Latin-1 bytes.
TExpoList OtherFormatList() {
    TExpoList list;
    for (int b = 0; b < 4; ++b) {
        std::vector<std::int16_t> samples;
        for (int i = 0; i < 1000; ++i)
            samples.push_back(static_cast<std::int16_t>((i * 37 + b * 101) % 2001 - 1000));
        TExpoBlock block =
            MakeExpoBlock(samples, 0, 0.30517578125 * (b + 1), DayTime(23, 59, 59), "", b + 1);
        block.Duration = 99.9;
        block.Offset = b == 2 ? -3.21 : 0.0;
        block.Comment = b == 0 ? "" : b == 1 ? "with, comma \xe9t\xe9" : "exactly9!";
        if (b == 3) block.Time = std::numeric_limits<double>::quiet_NaN();
        list.push_back(block);
    }
    return list;
}

// Tiny values that round to zero from below: 0.00, never -0.00.
TExpoList TinyList() {
    TExpoList list;
    list.push_back(
        MakeExpoBlock({-1, -2, -3, 1, 2, 3, -20, -21, 20, 21}, 5, 1, DayTime(12, 0, 0), "tiny", 4));
    return list;
}

// The outputs of one box in one view with every title, row title and number format, one after
// another.
std::string AllLayouts(const TExpoList& list, const TViewSettings& settings) {
    const TTextFormat formats[] = {
        {".", "%H:%M:%S"}, {",", "%H.%M.%S"}, {"\xd9\xab", "%H:%M:%S"}, {".", "%I:%M:%S %p"}};
    std::string all;
    for (const TTextFormat& format : formats)
        for (const int title : {0, 1, 2, 7})
            for (const int rowTitle : {0, 1}) {
                TExportOptions options;
                options.ExportBlockTitle = title;
                options.ExportRowTitle = rowTitle;
                std::ostringstream out;
                try {
                    all += ExportBlocks(out, "NAME.DAT", settings, list, options, format);
                } catch (const std::exception& e) {
                    all += std::string("error: ") + e.what();
                }
                all += '\n';
                all += out.str();
            }
    return all;
}

const char* ViewName(TViewType view) {
    const char* names[] = {"dvReal", "dvLine", "dvNorP", "dvNorN"};
    return names[view];
}

} // namespace

TEST(BlocksExportBytes, EqualTheFirstBuildsBytes) {
    const TFrameSpan base = MakeFrameSpan(1, 10), norm = MakeFrameSpan(11, 40);
    const struct {
        const char* Name;
        TExpoList List;
        TFrameSpan Base, Norm;
    } boxes[] = {
        {"synth", SynthList(7, 3), base, norm},
        {"single", SynthList(1, 9), base, norm},
        {"ties", TiedList(), MakeFrameSpan(0, 10), MakeFrameSpan(20, 60)},
        {"huge", HugeList(), MakeFrameSpan(0, 3), MakeFrameSpan(3, 8)},
        {"other", OtherFormatList(), MakeFrameSpan(5, 20), MakeFrameSpan(30, 90)},
        {"tiny", TinyList(), MakeFrameSpan(0, 1), MakeFrameSpan(2, 5)},
    };
    const struct {
        const char* Box;
        TViewType View;
        const char* Digest;
    } expected[] = {
#include "BlocksExportBytes.inc"
    };
    std::size_t checked = 0;
    for (const auto& box : boxes)
        for (const TViewType view : {dvReal, dvLine, dvNorP, dvNorN}) {
            const std::string digest = ByteDigest(AllLayouts(box.List, {view, box.Base, box.Norm}));
            const auto* want = std::find_if(std::begin(expected), std::end(expected), [&](auto& e) {
                return e.Box == std::string_view(box.Name) && e.View == view;
            });
            EXPECT_TRUE(want != std::end(expected) && digest == want->Digest)
                << "{\"" << box.Name << "\", " << ViewName(view) << ", \"" << digest << "\"},";
            ++checked;
        }
    EXPECT_EQ(checked, std::size(expected));
}

TEST(BlocksExportBytes, RefusedBoxesGiveTheFirstBuildsErrors) {
    const TViewSettings real{dvReal, MakeFrameSpan(1, 10), MakeFrameSpan(11, 40)};
    TExpoList sizes = SynthList(6, 4);
    sizes[3].Duration = 99;
    sizes[5].Add(1);
    TExpoList counts = SynthList(3, 4);
    counts[2].Add(1);
    TExpoList flat = SynthList(4, 4);
    for (const std::size_t b : {2u, 3u}) {
        const int n = flat[b].Count();
        flat[b].Clear();
        for (int i = 0; i < n; ++i) flat[b].Add(5);
    }
    const struct {
        const TExpoList& List;
        TViewType View;
        const char* Error;
    } cases[] = {
        {sizes, dvReal, "11th block have a different Size from others"},
        {counts, dvNorP, "8th block have a different Size from others"},
        {flat, dvNorP, "block 8: Floating point division by zero"},
        {flat, dvNorN, "block 8: Floating point division by zero"},
        {TExpoList{}, dvReal, "There are no blocks to export"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        try {
            ExportBlocks(out, "X", {c.View, real.BaseFrame, real.NormFrame}, c.List, {});
            ADD_FAILURE() << c.Error;
        } catch (const EExportError& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
        EXPECT_EQ(out.str(), "") << c.Error;
    }
    // The flat blocks export in the views that do not divide.
    std::ostringstream out;
    EXPECT_NO_THROW(ExportBlocks(out, "X", {dvLine, real.BaseFrame, real.NormFrame}, flat, {}));
}
