// The fits table of a box: its rows for the selected blocks and enabled frames, the empty cells of
// fits that are not ok, the errors that leave the file as it was, and the Tau kinds in the frames
// export, which neither Negate nor X changes.
#include "core/export/FitsCsv.h"

#include "core/base/Errors.h"
#include "core/export/FramesExport.h"
#include "core/export/TExpoBlock.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::HasSubstr;

namespace {

// 501 samples over 100 ms at Scale 4096 (a value is its count): 50, and from 20 ms on a decay of
// 2000 with a time constant of tau ms; tau 0 leaves the block flat.
std::unique_ptr<TBlock> DecayBlock(double tau, bool selected = false) {
    auto b = std::make_unique<TBlock>();
    b->Duration = 100;
    b->Scale = 4096;
    b->Selected = selected;
    for (int i = 0; i < 501; ++i) {
        const double t = i * 0.2 - 20;
        b->Add(static_cast<std::int16_t>(
            50 + (t < 0 || tau == 0 ? 0 : std::lround(2000 * std::exp(-t / tau)))));
    }
    return b;
}

// Baseline 1-15 ms; frame 2 Tau 15-90, 3 Mean 15-90 disabled, 4 Tau weighted 15-90.
TFrameSet Frames() {
    TFrameSet set = DefaultFrameSet();
    set.Frame(0).Span = MakeFrameSpan(1, 15);
    set.Frame(2) = {MakeFrameSpan(15, 90), true, kTauKind};
    set.Frame(3) = {MakeFrameSpan(15, 90), false, 0};
    set.Frame(4) = {MakeFrameSpan(15, 90), true, kTauWeightedKind};
    return set;
}

} // namespace

TEST(FitsCsv, ARowPerSelectedBlockAndEnabledFrame) {
    TTempDir dir;
    TBlockList box;
    box.push_back(DecayBlock(4));
    box.push_back(DecayBlock(0, true)); // flat: nothing to fit
    box.push_back(DecayBlock(6, true));
    EXPECT_EQ(
        ExportFitsCsv(dir / "t.csv", "rec, 1.dat", box, Frames(), {}, TDecayModel::Mono, "pA"),
        "4 fits from 2 blocks exported in t.csv file");
    const std::string table = ReadFileBytes(dir / "t.csv");
    const std::string header = FitsCsvHeader();
    EXPECT_EQ(header, "file,channel,unit,block,frame,model,t0_ms,A1,tau1_ms,A2,tau2_ms,C,tau_w_ms,"
                      "sse,r2,iterations,status\r\n");
    ASSERT_EQ(table.substr(0, header.size()), header);
    // The flat block: its window's start and no values; then block 3's fits of one decay.
    EXPECT_THAT(table, HasSubstr("\r\n\"rec, 1.dat\",,pA,2,2,mono,15,,,,,,,,,0,no-convergence\r\n"
                                 "\"rec, 1.dat\",,pA,2,4,mono,15,,,,,,,,,0,no-convergence\r\n"
                                 "\"rec, 1.dat\",,pA,3,2,mono,20,"));
    const std::string last = table.substr(table.rfind("\"rec, 1.dat\",,pA,3,4,mono,20,"));
    EXPECT_THAT(last, HasSubstr(",ok\r\n"));
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);

    // Two decays fill A2 and tau2_ms.
    EXPECT_EQ(ExportFitsCsv(dir / "b.csv", "r", box, Frames(), {}, TDecayModel::Bi, "pA"),
              "4 fits from 2 blocks exported in b.csv file");
    EXPECT_THAT(ReadFileBytes(dir / "b.csv"), HasSubstr("r,,pA,3,2,bi,20,"));
}

TEST(FitsCsv, ErrorsLeaveTheFileAsItWas) {
    TTempDir dir;
    WriteFileBytes(dir / "t.csv", "old");
    TBlockList box;
    EXPECT_THROW(ExportFitsCsv(dir / "t.csv", "r", box, Frames(), {}, TDecayModel::Mono, "pA"),
                 EExportError);
    box.push_back(DecayBlock(4));
    box.push_back(DecayBlock(5));
    TFrameSet backwards = Frames();
    backwards.Frame(0).Span = MakeFrameSpan(15, 1); // no baseline to measure
    try {
        ExportFitsCsv(dir / "t.csv", "r", box, backwards, {}, TDecayModel::Mono, "pA");
        ADD_FAILURE() << "no error";
    } catch (const EExportError& e) {
        EXPECT_THAT(e.what(), HasSubstr("block 1: "));
    }
    EXPECT_EQ(ReadFileBytes(dir / "t.csv"), "old");
}

// The Tau kinds are times: the frames export writes them as measured, whatever Negate and X say;
// NaN where the fit is not ok.
TEST(FitsCsv, TauKindsInTheFramesExportAreTimesAsMeasured) {
    TExpoBlock block;
    block.Assign(*DecayBlock(4));
    TExpoBlock flat;
    flat.Assign(*DecayBlock(0));
    TExportOptions negated;
    negated.ExportNegate = true;
    const std::vector<double> plain = MeasureFrames(block, Frames(), {}, 1.0);
    const std::vector<double> changed = MeasureFrames(block, Frames(), negated, FrameFactor(1500));
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_NEAR(plain[0], 4.0, 0.05);
    ASSERT_EQ(changed.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_TRUE(changed[i] == plain[i] || (std::isnan(changed[i]) && std::isnan(plain[i])))
            << i;
    for (const double value : MeasureFrames(flat, Frames(), {}, 1.0))
        EXPECT_TRUE(std::isnan(value));
}
