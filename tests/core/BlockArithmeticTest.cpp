// Sweep arithmetic: results stored at full resolution, the average and its deviation, baseline
// and reference subtraction, the equal-blocks check and the result boxes' names.
#include "core/boxes/BlockArithmetic.h"
#include "core/boxes/TBlockAverage.h"
#include "core/measure/WindowStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Checks sweep arithmetic by doing each operation a second time in plain doubles and comparing
// physical values. A sample's physical value is count / 4096 * Scale + Offset, so a result stored
// in 16 bits can differ from the double by up to half a count, and ExpectWithinHalfCount allows
// just about that. The helpers build blocks, either from given counts or from seeded noise, which
// the tests collect in a box and pass to the averaging and subtraction functions. Where an outcome
// must be exact, such as a zero deviation, the tests compare for equality instead.
std::shared_ptr<const TChannelInfo> Channel(const std::string& unit) {
    auto channel = std::make_shared<TChannelInfo>();
    channel->Name = "IN 0";
    channel->Unit = unit;
    channel->RateHz = 10000;
    return channel;
}

// Channel stays unset, so a test that needs a unit must set it. Blocks made with the defaults
// agree in duration and scale and differ only in their samples.
std::unique_ptr<TBlock> MakeBlock(const std::vector<std::int16_t>& samples, double scale = 100,
                                  double offset = 0, double duration = 100) {
    auto block = std::make_unique<TBlock>();
    block->AddValues(samples);
    block->Scale = scale;
    block->Offset = offset;
    block->Duration = duration;
    block->Time = 0.5;
    return block;
}

// n samples of made-up noise around a bump, with a scale and offset of their own.
std::unique_ptr<TBlock> RandomBlock(std::mt19937& random, int n = 501) {
    std::uniform_int_distribution<int> noise(-2000, 2000);
    std::uniform_real_distribution<double> real(-3, 3);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(n));
    // The bump is centred a third of the way in, at sample 167 of 501. Counts run from about -7000
    // to 17000, so they fit 16 bits and can be negated.
    for (int i = 0; i < n; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            noise(random) + 20000 * std::exp(-std::pow((i - n / 3.0) / 20.0, 2)) - 5000);
    // 2^12 is 4096, so the power of ten is the size of one count: from 0.001 to 1000 physical
    // units. Blocks of such different scales cannot be combined by their raw counts.
    return MakeBlock(samples, std::ldexp(1.0, 12) * std::pow(10, real(random)), real(random));
}

std::vector<double> ValuesOf(const TBlock& block) {
    std::vector<double> values;
    for (int i = 0; i < block.Count(); ++i) values.push_back(block.PhysicalValue(i));
    return values;
}

// Every sample of result within half a count of its scale of expected (rounding of the double
// arithmetic itself allowed for).
void ExpectWithinHalfCount(const TBlock& result, const std::vector<double>& expected) {
    // A failed ASSERT leaves only this helper, not the test that called it. It has to come first,
    // because the loop indexes expected by the result's count.
    ASSERT_EQ(result.Count(), static_cast<int>(expected.size()));
    // One count is worth Scale / 4096, and rounding to the nearest count is off by at most half of
    // that: 0.5 at a Scale of 4096.
    const double halfCount = result.Scale / 4096 / 2;
    for (int i = 0; i < result.Count(); ++i) {
        // The second term grows with the value, because a double's own rounding error does too. It
        // matters where the values are large against their spread.
        const double tolerance = halfCount * (1 + 1e-9) + 1e-12 * std::fabs(expected[i]);
        ASSERT_NEAR(result.PhysicalValue(i), expected[static_cast<std::size_t>(i)], tolerance)
            << "sample " << i;
    }
}

// Gives 0 for a block without samples. The value is widened to int first, as the magnitude of
// -32768 does not fit 16 bits.
int MaxAbsCount(const TBlock& block) {
    int most = 0;
    for (const std::int16_t v : block.Values()) most = std::max(most, std::abs(int{v}));
    return most;
}

} // namespace

TEST(BlockArithmetic, StoredValuesSpanTheSixteenBitsWithinHalfACount) {
    // Half the largest double, so that the span from -big to big is still finite.
    const double big = std::numeric_limits<double>::max() / 2;
    const std::vector<std::vector<double>> cases = {
        {0.0, 1.0, -1.0, 0.25},          {-5e-6, -7e-6, -6.5e-6}, // all negative, tiny
        {1e6, 1e6 + 0.001, 1e6 - 0.002}, {big, -big, 0.0},        {3.0, 17.5},
    };
    for (const auto& values : cases) {
        TBlock block;
        // Set beforehand to show that storing values leaves the block's other fields alone.
        block.Comment = "kept";
        StoreValues(block, values);
        EXPECT_GT(block.Scale, 0);
        EXPECT_EQ(MaxAbsCount(block), kResultFullScale) << values.front();
        EXPECT_EQ(block.Comment, "kept");
        ExpectWithinHalfCount(block, values);
    }
}

TEST(BlockArithmetic, ValuesHalfwayBetweenCountsGoToTheEvenCount) {
    // Extremes of +-32767 give Scale 4096 and Offset 0: a value is its own count.
    TBlock block;
    // The ties tell the rounding rules apart: rounding away from zero would turn 0.5 into 1 and
    // -2.5 into -3, where the even counts are 0 and -2.
    StoreValues(block, std::vector<double>{-32767, 32767, 0.5, 1.5, -2.5, 2.5, 7.49});
    EXPECT_EQ(block.Scale, 4096);
    EXPECT_EQ(block.Offset, 0);
    const std::vector<std::int16_t> counts(block.Values().begin(), block.Values().end());
    EXPECT_EQ(counts, (std::vector<std::int16_t>{-32767, 32767, 0, 2, -2, 2, 7}));
}

TEST(BlockArithmetic, ConstantOrEmptyValuesAreStoredExactly) {
    // Equal values have no spread to derive a scale from. The counts are all 0, so Offset alone
    // carries the value, which is why it comes back exactly even at 1e300. Scale must still be
    // positive.
    for (const double value : {0.0, -2.5, 1e300}) {
        TBlock block;
        StoreValues(block, std::vector<double>(7, value));
        EXPECT_GT(block.Scale, 0);
        EXPECT_EQ(MaxAbsCount(block), 0);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(block.PhysicalValue(i), value);
    }
    TBlock empty;
    StoreValues(empty, {});
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_GT(empty.Scale, 0);
}

TEST(BlockArithmetic, ValuesThatAreNoNumberAreRefused) {
    // An infinity is refused just like a NaN, also when a good value comes before it.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        TBlock block;
        block.AddValues({1, 2});
        const std::vector<double> values = {1.0, bad};
        EXPECT_THROW(StoreValues(block, values), EArithmeticError);
        EXPECT_EQ(block.Count(), 2);
    }
}

TEST(BlockArithmetic, AverageOfIdenticalBlocksIsTheBlock) {
    std::mt19937 random(7);
    const auto source = RandomBlock(random);
    TBlockList box;
    for (int i = 0; i < 12; ++i) {
        box.push_back(std::make_unique<TBlock>());
        box.back()->Assign(*source);
    }
    // No block is selected, so all 12 take part. The second argument asks for the deviation, which
    // comes as a second block after the average.
    const TBlockList result = AverageBlocks(box, true);
    ASSERT_EQ(result.size(), 2u);
    ExpectWithinHalfCount(*result[0], ValuesOf(*source));
    EXPECT_EQ(result[0]->Comment, "avg of 12");
    EXPECT_EQ(result[1]->Comment, "sd of 12");
    for (int i = 0; i < result[1]->Count(); ++i) EXPECT_EQ(result[1]->PhysicalValue(i), 0.0);
}

TEST(BlockArithmetic, AverageOfABlockAndItsNegationIsZero) {
    std::mt19937 random(3);
    const auto block = RandomBlock(random);
    auto negation = std::make_unique<TBlock>();
    negation->Assign(*block);
    // Assign has copied the scale and offset along with the samples; only the samples are dropped
    // here, to be added again with the opposite sign. Negating the offset as well makes each
    // physical value the exact opposite of its partner.
    negation->Clear();
    for (const std::int16_t v : block->Values()) negation->Add(static_cast<std::int16_t>(-v));
    negation->Offset = -block->Offset;
    TBlockList box;
    box.push_back(std::make_unique<TBlock>());
    box.back()->Assign(*block);
    box.push_back(std::move(negation));
    const TBlockList result = AverageBlocks(box, false);
    ASSERT_EQ(result.size(), 1u);
    for (int i = 0; i < result[0]->Count(); ++i) ASSERT_EQ(result[0]->PhysicalValue(i), 0.0);
}

TEST(BlockArithmetic, AverageAndDeviationAgreeWithDoubleArithmetic) {
    std::mt19937 random(11);
    TBlockList box;
    for (int i = 0; i < 9; ++i) box.push_back(RandomBlock(random));
    const auto channel = Channel("mV");
    for (auto& block : box) block->Channel = channel;
    // Block 1 is not selected, so its different time would show up if the result took its fields
    // from the first block of the box instead of the first one taking part.
    box[0]->Time = 0.25;
    box[1]->Selected = box[4]->Selected = box[8]->Selected = true;

    std::vector<double> mean(501, 0.0), deviation(501, 0.0);
    // The expected mean uses the three selected blocks only, in physical values, since each block
    // has its own scale.
    for (const int k : {1, 4, 8})
        for (int i = 0; i < 501; ++i) mean[i] += box[k]->PhysicalValue(i) / 3;
    for (const int k : {1, 4, 8})
        for (int i = 0; i < 501; ++i)
            deviation[i] += std::pow(box[k]->PhysicalValue(i) - mean[i], 2);
    // The sum of squares is divided by one less than the number of blocks: 3 - 1 = 2.
    for (double& d : deviation) d = std::sqrt(d / 2);

    const TBlockList result = AverageBlocks(box, true);
    ASSERT_EQ(result.size(), 2u);
    ExpectWithinHalfCount(*result[0], mean);
    ExpectWithinHalfCount(*result[1], deviation);
    // The first block taking part (box position 2) gives the fields.
    for (const auto& r : result) {
        EXPECT_EQ(r->Time, box[1]->Time);
        EXPECT_EQ(r->Duration, box[1]->Duration);
        EXPECT_EQ(r->Channel, channel);
        // The source blocks are selected, but that mark must not pass to the results.
        EXPECT_FALSE(r->Selected);
    }
    EXPECT_EQ(result[0]->Comment, "avg of 3");
    // Without the deviation the average is the same block.
    const TBlockList alone = AverageBlocks(box, false);
    ASSERT_EQ(alone.size(), 1u);
    // Asking for the deviation must not change the average, so scale and counts are compared
    // exactly here.
    EXPECT_EQ(alone[0]->Scale, result[0]->Scale);
    EXPECT_TRUE(std::equal(alone[0]->Values().begin(), alone[0]->Values().end(),
                           result[0]->Values().begin()));
}

// With one block the divisor, blocks less one, would be 0. The deviation must come out as 0 and
// not as a NaN.
TEST(BlockArithmetic, DeviationOfASingleBlockIsZero) {
    TBlockList box;
    box.push_back(MakeBlock({1, 5, -3}));
    const TBlockList result = AverageBlocks(box, true);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[1]->Comment, "sd of 1");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(result[1]->PhysicalValue(i), 0.0);
}

TEST(BlockArithmetic, BlocksOfAnotherSizeAreRefusedWithTheExportMessage) {
    struct TCase {
        const char* Name;
        std::function<void(TBlock&)> Change;
    };
    // Each case changes one property that the blocks must share. In the unit case the other blocks
    // have no channel at all.
    const TCase cases[] = {
        {"count", [](TBlock& b) { b.Add(0); }},
        {"duration", [](TBlock& b) { b.Duration = 100.5; }},
        {"unit", [](TBlock& b) { b.Channel = Channel("pA"); }},
    };
    const auto ref = MakeBlock({1, 2, 3});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBlockList box;
        for (int i = 0; i < 5; ++i) box.push_back(MakeBlock({1, 2, 3}));
        // Index 3 is the 4th block, and the messages count from 1.
        c.Change(*box[3]);
        // Returns the text of an EArithmeticError, or "no error" when the operation succeeds. An
        // exception of another type passes through and fails the test.
        const auto message = [&](const std::function<void()>& operation) {
            try {
                operation();
            } catch (const EArithmeticError& e) {
                return std::string(e.what());
            }
            return std::string("no error");
        };
        EXPECT_EQ(message([&] { (void)AverageBlocks(box, false); }),
                  "4th block have a different Size from others");
        EXPECT_EQ(message([&] { (void)SubtractReferenceFrom(box, *ref, 1); }),
                  "4th block have a different Size from others");
        // Only the blocks taking part count: with 1, 2 and 5 selected the box is fine, and the
        // first selected block is the one the others must match.
        box[0]->Selected = box[1]->Selected = box[4]->Selected = true;
        EXPECT_EQ(AverageBlocks(box, false).size(), 1u);
        box[3]->Selected = true;
        // Only the 4th and 5th blocks take part now. The changed 4th one leads, so the error names
        // the 5th, although that is the block left as it was made.
        box[0]->Selected = box[1]->Selected = false;
        EXPECT_EQ(message([&] { (void)AverageBlocks(box, false); }),
                  "5th block have a different Size from others");
        // A reference unlike the blocks.
        box[4]->Selected = false;
        // Only the changed block is selected, so no two blocks can disagree. What is left is the
        // mismatch with ref, which has its own message.
        EXPECT_EQ(message([&] { (void)SubtractReferenceFrom(box, *ref, 1); }), kReferenceSizeText);
    }
    // An empty box is an error too, not an empty result.
    EXPECT_THROW((void)AverageBlocks(TBlockList{}, false), EArithmeticError);
}

TEST(BlockArithmetic, BaselineSubtractionPutsTheBaselineAtZero) {
    std::mt19937 random(5);
    TBlockList box;
    for (int i = 0; i < 4; ++i) box.push_back(RandomBlock(random));
    // A large offset shows that the baseline is taken away in physical units, offset included, and
    // not just in counts.
    box[3]->Offset = 1e4; // far from zero
    const TFrameSpan base = MakeFrameSpan(1, 10);
    const TBlockList result = SubtractBaselines(box, base);
    ASSERT_EQ(result.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const TBlock& source = *box[k];
        const TBlock& r = *result[k];
        // Mean works in counts, so it is turned into a physical value with the block's own scale
        // and offset before it is subtracted.
        const double baseValue = Mean(source, base) / 4096 * source.Scale + source.Offset;
        std::vector<double> expected = ValuesOf(source);
        for (double& v : expected) v -= baseValue;
        ExpectWithinHalfCount(r, expected);
        const double baselineMean = Mean(r, base) / 4096 * r.Scale + r.Offset;
        // The baseline's mean cannot be exactly 0, because every sample of the result was rounded
        // to a count. One whole count is allowed.
        EXPECT_LE(std::fabs(baselineMean), r.Scale / 4096) << k;
        EXPECT_EQ(r.Comment, "- base");
        EXPECT_EQ(r.Time, source.Time);
    }
}

TEST(BlockArithmetic, BaselineErrorsNameTheBlock) {
    TBlockList box;
    box.push_back(MakeBlock({1, 2}));
    // A block without samples has no baseline to average. It is second in the box, which is the
    // number the message must give.
    box.push_back(std::make_unique<TBlock>());
    try {
        (void)SubtractBaselines(box, MakeFrameSpan(0, 10));
        FAIL();
    } catch (const EArithmeticError& e) {
        EXPECT_STREQ(e.what(), "Block 2 holds no samples");
    }
    EXPECT_THROW((void)SubtractBaselines(box, MakeFrameSpan(10, 5)), EArithmeticError);
}

TEST(BlockArithmetic, ReferenceSubtractionAgreesWithDoubleArithmetic) {
    std::mt19937 random(9);
    TBlockList box;
    for (int i = 0; i < 3; ++i) box.push_back(RandomBlock(random));
    const auto reference = RandomBlock(random); // from another box, a scale of its own
    // The last argument is the number shown in the result's comment, "- ref 7"; the reference
    // itself comes from outside the box.
    const TBlockList result = SubtractReferenceFrom(box, *reference, 7);
    ASSERT_EQ(result.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        std::vector<double> expected = ValuesOf(*box[k]);
        // The reference has its own scale, so the difference is taken between physical values: a
        // count in one block is not worth the same as a count in the other.
        for (int i = 0; i < 501; ++i) expected[i] -= reference->PhysicalValue(i);
        ExpectWithinHalfCount(*result[k], expected);
        EXPECT_EQ(result[k]->Comment, "- ref 7");
    }
    // A block less itself is zero everywhere.
    const TBlockList zero = SubtractReferenceFrom(box, *box[1], 2);
    // Exact equality holds here because both operands are the same doubles and every difference is
    // 0.
    for (int i = 0; i < 501; ++i) ASSERT_EQ(zero[1]->PhysicalValue(i), 0.0);
}

TEST(BlockArithmetic, TheAverageTakenBlockByBlockIsTheAverageOfTheBox) {
    std::mt19937 random(13);
    TBlockList box;
    for (int i = 0; i < 5; ++i) box.push_back(RandomBlock(random));
    TBlockAverage average(true);
    for (std::size_t k = 0; k < box.size(); ++k)
        average.Add(*box[k], static_cast<std::int64_t>(k) + 1);
    const TBlockList whole = AverageBlocks(box, true);
    const TBlock parts[] = {average.Average(), average.Deviation()};
    for (int r = 0; r < 2; ++r) {
        // Scale, offset and counts must be identical, not just close: adding blocks one at a time
        // and averaging the whole box have to give the same stored result.
        EXPECT_EQ(parts[r].Scale, whole[r]->Scale);
        EXPECT_EQ(parts[r].Offset, whole[r]->Offset);
        EXPECT_TRUE(std::equal(parts[r].Values().begin(), parts[r].Values().end(),
                               whole[r]->Values().begin()));
    }
    // A block that differs is refused and not counted.
    const auto longer = MakeBlock(std::vector<std::int16_t>(502, 0));
    // The sixth block has 502 samples against 501. After the refusal the count is still 5, so a
    // rejected block does not become part of the average.
    EXPECT_THROW(average.Add(*longer, 6), EArithmeticError);
    EXPECT_EQ(average.Count(), 5);
    // Without any block added there is no average to give, and asking for it throws.
    EXPECT_THROW((void)TBlockAverage().Average(), EArithmeticError);
}

TEST(BlockArithmetic, ResultBoxesAreNamedAfterTheirSourceWhole) {
    EXPECT_EQ(ResultBoxName(kAverageBoxMark, "A200.DAT"), "AVG A200.DAT");
    EXPECT_EQ(ResultBoxName(kBaselineBoxMark, "SWEEP0001.DAT"), "BASE SWEEP0001.DAT");
    // The name is stored whole and cut only for display, here to 12 characters: "BASE " takes 5
    // and leaves 7 of the source's name.
    EXPECT_EQ(ShownBoxName(ResultBoxName(kBaselineBoxMark, "SWEEP0001.DAT")), "BASE SWEEP00");
    EXPECT_EQ(ResultBoxName(kReferenceBoxMark, "Data3"), "SUB Data3");
    // The average with its standard deviation is a box of its own kind.
    EXPECT_EQ(AverageBoxMark(false), "AVG");
    EXPECT_EQ(AverageBoxMark(true), "SD");
}
