// The decay fit of a frame of a block: where its window starts (the peak the Peak kind finds, or
// the frame's start), the offset free or the baseline, the Tau kinds of the kinds table and the
// windows that cannot be fitted, and the fit of a frame of a frame set.
#include "core/measure/FrameFit.h"

#include "core/base/Errors.h"
#include "core/frames/FrameSetFit.h"
#include "core/measure/TBlockMeasure.h"
#include "core/measure/TMeasureKind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// 501 samples over 100 ms (dt 0.2 ms) with Scale 4096, so that a value is its count: a baseline
// of 200 counts, and from 20 ms (sample 100) on the decays of response(t), t in ms from 20 ms;
// sign -1 mirrors the response below the baseline.
TBlock DecayBlock(const std::function<double(double)>& response, int sign = 1) {
    TBlock b;
    b.Duration = 100;
    b.Scale = 4096;
    for (int i = 0; i < 501; ++i) {
        const double t = i * 0.2 - 20;
        const double y = t < 0 ? 0 : response(t);
        b.Add(static_cast<std::int16_t>(std::lround(200 + sign * y)));
    }
    return b;
}

double OneDecay(double t) {
    return 3000 * std::exp(-t / 5);
}
double TwoDecays(double t) {
    return 2000 * std::exp(-t / 1.5) + 1000 * std::exp(-t / 12);
}

const TFrameSpan kBaseline = MakeFrameSpan(1, 15);
const TFrameSpan kFrame = MakeFrameSpan(15, 90); // samples 75 .. 450

TMeasureOptions Options(TFitOffset offset, TFitFrom from = TFitFrom::Peak) {
    TMeasureOptions options;
    options.FitOffset = offset;
    options.FitFrom = from;
    return options;
}

} // namespace

struct TFrameFitCase {
    const char* Name;
    TDecayModel Model;
    TFitOffset Offset;
    int Sign;
    bool Two; // TwoDecays, else OneDecay
    double Tau1, Tau2, TauW, A1;
};

class FrameFitRecovery : public testing::TestWithParam<TFrameFitCase> {};

// From the peak at 20 ms to the frame's end the fit gives the decay's parameters, whichever way
// the response goes, and the Tau kinds give its time constant.
TEST_P(FrameFitRecovery, FitsFromThePeakToTheFramesEnd) {
    const TFrameFitCase& c = GetParam();
    const TBlock b = DecayBlock(c.Two ? TwoDecays : OneDecay, c.Sign);
    const TBlockMeasure m(b, kBaseline, Options(c.Offset));
    const TFrameFit fit = FitFrame(m, kFrame, c.Model);
    ASSERT_EQ(fit.Result.Status, TFitStatus::Ok);
    ASSERT_TRUE(fit.Window);
    EXPECT_EQ(fit.Window->First, 100);
    EXPECT_EQ(fit.Window->Last, 450);
    EXPECT_DOUBLE_EQ(fit.Result.T0Ms, 20.0);
    EXPECT_NEAR(fit.Result.Tau1Ms, c.Tau1, 0.01 * c.Tau1);
    EXPECT_NEAR(fit.Result.A1, c.Sign * c.A1, 0.01 * c.A1);
    EXPECT_NEAR(fit.Result.TauWMs, c.TauW, 0.01 * c.TauW);
    if (c.Model == TDecayModel::Bi) {
        EXPECT_NEAR(fit.Result.Tau2Ms, c.Tau2, 0.01 * c.Tau2);
    } else {
        EXPECT_TRUE(std::isnan(fit.Result.Tau2Ms));
    }
    // C is the baseline mean itself, or fitted close to it.
    if (c.Offset == TFitOffset::Baseline)
        EXPECT_EQ(fit.Result.C, m.Baseline());
    else
        EXPECT_NEAR(fit.Result.C, m.Baseline(), 2.0);
    EXPECT_GT(fit.Result.R2, 0.999);
    // The kind of the model measures the same fit.
    const int kind = c.Model == TDecayModel::Mono ? kTauKind : kTauWeightedKind;
    EXPECT_EQ(FitModelOfKind(kind), c.Model);
    EXPECT_EQ(m.Measure(kind, kFrame), fit.Result.TauWMs);
    // The curve starts at the peak's fitted value.
    EXPECT_NEAR(FittedValue(fit.Result, 20.0), m.Baseline() + c.Sign * 3000.0, 0.01 * 3000);
}

const TFrameFitCase kFrameFitCases[] = {
    {"MonoUp", TDecayModel::Mono, TFitOffset::Free, 1, false, 5, 0, 5, 3000},
    {"MonoDownBaseline", TDecayModel::Mono, TFitOffset::Baseline, -1, false, 5, 0, 5, 3000},
    {"BiUp", TDecayModel::Bi, TFitOffset::Free, 1, true, 1.5, 12, 5, 2000},
    {"BiDownBaseline", TDecayModel::Bi, TFitOffset::Baseline, -1, true, 1.5, 12, 5, 2000},
};
INSTANTIATE_TEST_SUITE_P(Responses, FrameFitRecovery, testing::ValuesIn(kFrameFitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The window starts where the Peak kind finds the peak, with its polarity and peak points, or
// at the frame's first sample; the times are ms from the block's first sample.
TEST(FrameFit, TheWindowStartsAtThePeakKindsPeakOrTheFramesStart) {
    const TBlock b = DecayBlock(OneDecay);
    for (const TPolarity polarity : {TPolarity::Up, TPolarity::Down}) {
        for (const int points : {1, 7}) {
            TMeasureOptions options;
            options.Polarity = polarity;
            options.PeakPoints = points;
            const TBlockMeasure m(b, kBaseline, options);
            const TFrameFit fit = FitFrame(m, kFrame, TDecayModel::Mono);
            ASSERT_TRUE(fit.Window);
            const double latency = m.Measure(6, kFrame); // Peak latency
            EXPECT_NEAR(fit.Window->First * 0.2, latency, 1e-9);
            EXPECT_NEAR(fit.Result.T0Ms, latency, 1e-9);
        }
    }
    const TBlockMeasure start(b, kBaseline, Options(TFitOffset::Free, TFitFrom::FrameStart));
    const TFrameFit fromStart = FitFrame(start, kFrame, TDecayModel::Mono);
    ASSERT_TRUE(fromStart.Window);
    EXPECT_EQ(fromStart.Window->First, 75);
    EXPECT_DOUBLE_EQ(fromStart.Result.T0Ms, 15.0);
}

// Windows that cannot be fitted give their status and no value: the Tau kinds are NaN.
TEST(FrameFit, WindowsThatCannotBeFitted) {
    const TBlock b = DecayBlock(OneDecay);
    const TBlockMeasure m(b, kBaseline, {});
    // Backwards: no window, no time.
    const TFrameFit backwards = FitFrame(m, MakeFrameSpan(90, 15), TDecayModel::Mono);
    EXPECT_FALSE(backwards.Window);
    EXPECT_EQ(backwards.Result.Status, TFitStatus::TooFewPoints);
    EXPECT_TRUE(std::isnan(backwards.Result.T0Ms));
    // From the peak at sample 100 to sample 103: four samples, one too few with a free C and
    // enough with the baseline.
    const TFrameSpan shortSpan = MakeFrameSpan(15, 20.6);
    const TFrameFit few = FitFrame(m, shortSpan, TDecayModel::Mono);
    EXPECT_EQ(few.Result.Status, TFitStatus::TooFewPoints);
    EXPECT_DOUBLE_EQ(few.Result.T0Ms, 20.0);
    EXPECT_TRUE(std::isnan(FittedValue(few.Result, 20.0)));
    const TBlockMeasure fixed(b, kBaseline, Options(TFitOffset::Baseline));
    EXPECT_NE(FitFrame(fixed, shortSpan, TDecayModel::Mono).Result.Status,
              TFitStatus::TooFewPoints);
    // Two decays need seven samples with a free C.
    EXPECT_EQ(FitFrame(m, MakeFrameSpan(15, 21.0), TDecayModel::Bi).Result.Status,
              TFitStatus::TooFewPoints);

    // A flat block does not converge; a block of one sample has too few.
    TBlock flat;
    flat.Duration = 100;
    flat.Scale = 1;
    for (int i = 0; i < 501; ++i) flat.Add(7);
    const TBlockMeasure level(flat, kBaseline, {});
    EXPECT_EQ(FitFrame(level, kFrame, TDecayModel::Bi).Result.Status, TFitStatus::NoConvergence);
    for (const int kind : {kTauKind, kTauWeightedKind}) {
        EXPECT_TRUE(std::isnan(level.Measure(kind, kFrame))) << kind;
        EXPECT_TRUE(std::isnan(m.Measure(kind, MakeFrameSpan(90, 15)))) << kind;
    }
    EXPECT_EQ(FitModelOfKind(5), std::nullopt);
}

// The fit of a frame of a frame set: against frame 0's baseline, with the model of the frame's
// kind; nothing for the other kinds.
TEST(FrameSetFit, TheFrameOfASetWithTheModelOfItsKind) {
    const TBlock b = DecayBlock(TwoDecays);
    TFrameSet frames = DefaultFrameSet();
    frames.Frame(0).Span = kBaseline;
    frames.Frame(2) = {kFrame, true, kTauKind};
    frames.Frame(3) = {kFrame, true, kTauWeightedKind};
    const TMeasureOptions options = Options(TFitOffset::Baseline);
    const TBlockMeasure m(b, kBaseline, options);
    const auto mono = FitTauFrame(b, frames, 2, options);
    const auto bi = FitTauFrame(b, frames, 3, options);
    ASSERT_TRUE(mono && bi);
    EXPECT_EQ(mono->Model, TDecayModel::Mono);
    EXPECT_EQ(mono->Result.Tau1Ms, FitFrame(m, kFrame, TDecayModel::Mono).Result.Tau1Ms);
    EXPECT_EQ(bi->Model, TDecayModel::Bi);
    EXPECT_EQ(bi->Result.TauWMs, m.Measure(kTauWeightedKind, kFrame));
    EXPECT_EQ(bi->Result.C, m.Baseline());
    EXPECT_FALSE(FitTauFrame(b, frames, 4, options)); // Mean
    EXPECT_EQ(FitFrameOfBlock(b, frames, 4, options, TDecayModel::Mono).Result.Status,
              TFitStatus::Ok);
    frames.Frame(0).Span = MakeFrameSpan(15, 1);
    EXPECT_THROW(FitTauFrame(b, frames, 2, options), EBlockError);
}
