// Decay fits of noise-free sweeps: the parameters recovered, the range of time constants, the
// statuses of windows that cannot be fitted and the checks of the input.
#include "core/measure/fit/DecayFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks FitDecay on windows computed from known formulas, so that the right answer is known
// without a reference fit. Sampled turns a decay or any function into samples, Options sets the
// model and the kind of offset, and FitDecay returns a status with the values. Where the status is
// Ok the tests compare the parameters with those of the formula; for the other statuses that they
// check in full, ExpectNoValues demands that no number is left that could pass for a result.
// Unusable input, such as a sample that is not finite, must throw instead of giving a status.
constexpr double kNaN = TDecayFitResult::kNaN;

// One or two decays with an offset: A1 exp(-t/Tau1) + A2 exp(-t/Tau2) + C, t = i x Dt ms from
// the window's first sample (A2 0 for one decay).
struct TDecay {
    double A1, Tau1, A2, Tau2, C;
};

// The second term is left out when A2 is 0, so the Tau2 of a single decay has no effect on the
// samples; the tables simply write 1 there.
std::vector<double> Sampled(const TDecay& d, double dt, int count) {
    std::vector<double> samples(count);
    for (int i = 0; i < count; ++i) {
        const double t = i * dt;
        samples[i] = d.A1 * std::exp(-t / d.Tau1) + d.C;
        if (d.A2 != 0.0) samples[i] += d.A2 * std::exp(-t / d.Tau2);
    }
    return samples;
}

std::vector<double> Sampled(const std::function<double(double)>& f, double dt, int count) {
    std::vector<double> samples(count);
    for (int i = 0; i < count; ++i) samples[i] = f(i * dt);
    return samples;
}

// The baseline stays NaN unless given. That suits a free offset, but with TFitOffset::Baseline
// FitDecay throws on it, which the test of bad input relies on.
TDecayFitOptions Options(TDecayModel model, TFitOffset offset, double baseline = kNaN) {
    TDecayFitOptions options;
    options.Model = model;
    options.Offset = offset;
    options.Baseline = baseline;
    return options;
}

// NaN is unequal even to itself, so each value needs isnan instead of a comparison. Status, T0Ms
// and Iterations are left out because they keep their meaning when a fit fails.
void ExpectNoValues(const TDecayFitResult& r) {
    EXPECT_TRUE(std::isnan(r.A1));
    EXPECT_TRUE(std::isnan(r.Tau1Ms));
    EXPECT_TRUE(std::isnan(r.A2));
    EXPECT_TRUE(std::isnan(r.Tau2Ms));
    EXPECT_TRUE(std::isnan(r.C));
    EXPECT_TRUE(std::isnan(r.TauWMs));
    EXPECT_TRUE(std::isnan(r.Sse));
    EXPECT_TRUE(std::isnan(r.R2));
}

// For two decays Tau1 must be the shorter one, since FitDecay returns them in that order and the
// test compares them one by one.
struct TRecoveryCase {
    const char* Name;
    TDecayModel Model;
    TFitOffset Offset; // with Baseline, B is the decay's C
    double Dt;         // ms
    int Count;
    TDecay Decay;
};

// The cases cover both directions, both kinds of offset, decays of opposite sign and an offset of
// 0. Most windows are several time constants long: BiDownWithOffset spans 100 ms for a slow decay
// of 30 ms.
const TRecoveryCase kRecoveryCases[] = {
    {"MonoFastDown", TDecayModel::Mono, TFitOffset::Free, 0.05, 200, {-50, 1, 0, 1, 0}},
    {"MonoUpWithOffset", TDecayModel::Mono, TFitOffset::Free, 0.1, 300, {20, 5, 0, 1, -3.5}},
    {"MonoSlowDownWithOffset", TDecayModel::Mono, TFitOffset::Free, 0.5, 200, {-8, 30, 0, 1, 1.25}},
    {"MonoSlowUpBaseline", TDecayModel::Mono, TFitOffset::Baseline, 0.2, 500, {8, 30, 0, 1, 2}},
    {"MonoDownBaseline",
     TDecayModel::Mono,
     TFitOffset::Baseline,
     0.1,
     250,
     {-100, 2.5, 0, 1, -0.75}},
    // Fewer than 10 % of the window's samples would still hold the decay: the start estimate of
    // C sees a flat tail, the search does the rest.
    {"MonoUnfinishedDecay", TDecayModel::Mono, TFitOffset::Free, 0.1, 100, {12, 30, 0, 1, 4}},
    {"BiDownWithOffset", TDecayModel::Bi, TFitOffset::Free, 0.05, 2000, {-60, 1, -20, 30, 2}},
    {"BiUpWithOffset", TDecayModel::Bi, TFitOffset::Free, 0.1, 600, {15, 2, 40, 12, -1}},
    {"BiOppositeSigns", TDecayModel::Bi, TFitOffset::Free, 0.1, 600, {-40, 1.5, 50, 8, 0.5}},
    {"BiNoOffset", TDecayModel::Bi, TFitOffset::Free, 0.1, 800, {-30, 4, -10, 20, 0}},
    {"BiUpBaseline", TDecayModel::Bi, TFitOffset::Baseline, 0.2, 600, {10, 3, 5, 25, -2}},
    {"BiCloseBaseline", TDecayModel::Bi, TFitOffset::Baseline, 0.05, 1000, {-30, 1, -30, 4, 0}},
};

// Failures name the case, not its bytes.
void PrintTo(const TRecoveryCase& c, std::ostream* out) {
    *out << c.Name;
}

class FitDecayRecovery : public testing::TestWithParam<TRecoveryCase> {};

// A relative tolerance of 1e-6; for C, which may be 0, of the largest amplitude.
TEST_P(FitDecayRecovery, NoiseFreeDecaysGiveTheirParameters) {
    const TRecoveryCase& c = GetParam();
    const TDecay& d = c.Decay;
    const std::vector<double> samples = Sampled(d, c.Dt, c.Count);
    // The window starts 12.5 ms into its block: the amplitudes are those at its first sample.
    const TDecayFitResult r = FitDecay(samples, c.Dt, 12.5, Options(c.Model, c.Offset, d.C));
    ASSERT_EQ(r.Status, TFitStatus::Ok);
    // The start of the window is only passed through. It must not shift t, or A1 would come out as
    // the amplitude at another time.
    EXPECT_EQ(r.T0Ms, 12.5);
    EXPECT_NEAR(r.Tau1Ms, d.Tau1, 1e-6 * d.Tau1);
    EXPECT_NEAR(r.A1, d.A1, 1e-6 * std::abs(d.A1));
    // A tolerance relative to C would be 0 when C is 0. For MonoFastDown the scale is 50, so C may
    // be off by 5e-5.
    const double scale = std::max(std::abs(d.A1), std::abs(d.A2));
    EXPECT_NEAR(r.C, d.C, 1e-6 * scale);
    if (c.Model == TDecayModel::Bi) {
        EXPECT_NEAR(r.Tau2Ms, d.Tau2, 1e-6 * d.Tau2);
        EXPECT_NEAR(r.A2, d.A2, 1e-6 * std::abs(d.A2));
        // The mean is weighted by signed amplitudes. BiDownWithOffset gives (-60 - 600) / -80 =
        // 8.25 ms, but with opposite signs the result can lie outside both time constants:
        // BiOppositeSigns gives (-60 + 400) / 10 = 34 ms from 1.5 and 8. It can even be negative,
        // hence the abs in the tolerance.
        const double weighted = (d.A1 * d.Tau1 + d.A2 * d.Tau2) / (d.A1 + d.A2);
        EXPECT_NEAR(r.TauWMs, weighted, 1e-6 * std::abs(weighted));
    } else {
        EXPECT_TRUE(std::isnan(r.A2));
        EXPECT_TRUE(std::isnan(r.Tau2Ms));
        // A single decay has nothing to weight, so both fields must be exactly equal, not just
        // close.
        EXPECT_EQ(r.TauWMs, r.Tau1Ms);
    }
    // This limits the root mean square residual to 1e-8 of the largest amplitude. The bound grows
    // with the count because Sse is a sum and not a mean.
    EXPECT_LT(r.Sse, 1e-16 * scale * scale * c.Count);
    EXPECT_NEAR(r.R2, 1.0, 1e-12);
    EXPECT_GE(r.Iterations, 0);
}

INSTANTIATE_TEST_SUITE_P(Decays, FitDecayRecovery, testing::ValuesIn(kRecoveryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FitDecay, TwoDecaysComeWithTheShorterFirst) {
    // The slow decay is the larger one and the estimate starts it as the slow one; given the
    // other way round, the search swaps the two columns' roles.
    const std::vector<double> samples = Sampled(TDecay{-10, 2, -40, 20, 1}, 0.1, 800);
    TDecayFitOptions options = Options(TDecayModel::Bi, TFitOffset::Free);
    options.StartTau1Ms = 30;
    options.StartTau2Ms = 3;
    // Without this the fit could come from another start, and the swapped one given here would go
    // untested.
    options.OtherStarts = false;
    const TDecayFitResult r = FitDecay(samples, 0.1, 0.0, options);
    ASSERT_EQ(r.Status, TFitStatus::Ok);
    EXPECT_NEAR(r.Tau1Ms, 2, 1e-6 * 2);
    // Each amplitude must move along with its time constant: -10 belongs to 2 ms even though the
    // first start was the long one.
    EXPECT_NEAR(r.A1, -10, 1e-6 * 10);
    EXPECT_NEAR(r.Tau2Ms, 20, 1e-6 * 20);
    EXPECT_NEAR(r.A2, -40, 1e-6 * 40);
}

TEST(FitDecay, AStartFiveTimesTooLongConverges) {
    const std::vector<double> mono = Sampled(TDecay{-25, 4, 0, 1, 3}, 0.1, 400);
    TDecayFitOptions options = Options(TDecayModel::Mono, TFitOffset::Free);
    // Five times the true 4 ms. The two decays below start at 7.5 and 60 ms, five times 1.5 and
    // 12.
    options.StartTau1Ms = 20;
    options.OtherStarts = false;
    TDecayFitResult r = FitDecay(mono, 0.1, 0.0, options);
    ASSERT_EQ(r.Status, TFitStatus::Ok);
    EXPECT_NEAR(r.Tau1Ms, 4, 1e-6 * 4);

    const std::vector<double> bi = Sampled(TDecay{-30, 1.5, -15, 12, 3}, 0.1, 800);
    options = Options(TDecayModel::Bi, TFitOffset::Free);
    options.StartTau1Ms = 7.5;
    options.StartTau2Ms = 60;
    options.OtherStarts = false;
    r = FitDecay(bi, 0.1, 0.0, options);
    ASSERT_EQ(r.Status, TFitStatus::Ok);
    EXPECT_NEAR(r.Tau1Ms, 1.5, 1e-6 * 1.5);
    EXPECT_NEAR(r.Tau2Ms, 12, 1e-6 * 12);
}

TEST(FitDecay, EqualStartsOfTwoDecaysAreMovedApart) {
    const std::vector<double> bi = Sampled(TDecay{-30, 1.5, -15, 12, 3}, 0.1, 800);
    TDecayFitOptions options = Options(TDecayModel::Bi, TFitOffset::Free);
    // With equal time constants both exponentials are the same curve, so the samples determine
    // only the sum of the two amplitudes. Unless the starts are moved apart, the search has
    // nothing that tells one decay from the other.
    options.StartTau1Ms = 5;
    options.StartTau2Ms = 5;
    options.OtherStarts = false;
    const TDecayFitResult r = FitDecay(bi, 0.1, 0.0, options);
    ASSERT_EQ(r.Status, TFitStatus::Ok);
    EXPECT_NEAR(r.Tau1Ms, 1.5, 1e-6 * 1.5);
    EXPECT_NEAR(r.Tau2Ms, 12, 1e-6 * 12);
}

// The window of 200 samples 0.1 ms apart is 19.9 ms long: the time constants reported lie in
// [0.05 ms, 199 ms].
TEST(FitDecay, TimeConstantsOutsideTheRangeAreNotReported) {
    struct TCase {
        double Tau;
        TFitStatus Status;
    };
    // The limits are half a sample interval, 0.1 / 2 = 0.05 ms, and ten window lengths, 10 x 19.9
    // = 199 ms. The cases lie on both sides of each limit. At 5000 ms the decay loses only 0.4 %
    // over the window and is almost a straight line.
    const TCase cases[] = {
        {0.04, TFitStatus::OutOfRange}, {0.06, TFitStatus::Ok},         {160, TFitStatus::Ok},
        {250, TFitStatus::OutOfRange},  {5000, TFitStatus::OutOfRange},
    };
    for (const TCase& c : cases)
        for (TFitOffset offset : {TFitOffset::Free, TFitOffset::Baseline}) {
            const std::vector<double> samples = Sampled(TDecay{5, c.Tau, 0, 1, 1}, 0.1, 200);
            const TDecayFitResult r =
                FitDecay(samples, 0.1, 0.0, Options(TDecayModel::Mono, offset, 1.0));
            // Names the case in a failure message, since the checks below are shared by all rounds
            // of the loops.
            SCOPED_TRACE("tau " + std::to_string(c.Tau) +
                         (offset == TFitOffset::Free ? " free" : " baseline"));
            EXPECT_EQ(r.Status, c.Status);
            if (c.Status == TFitStatus::Ok) {
                EXPECT_NEAR(r.Tau1Ms, c.Tau, 1e-6 * c.Tau);
            } else {
                // The values must be NaN even if the search itself settled on a time constant
                // outside the range.
                ExpectNoValues(r);
            }
        }
}

TEST(FitDecay, WindowsThatDoNotDecayAreOutOfRange) {
    // A straight line is approached only as the time constant grows without limit, and exp(t / 5)
    // would need one of -5 ms. No decay within the range describes either.
    const struct {
        const char* Name;
        std::function<double(double)> Shape;
    } shapes[] = {
        {"rising line", [](double t) { return 2 + 0.5 * t; }},
        {"falling line", [](double t) { return 2 - 0.5 * t; }},
        {"growing", [](double t) { return 1 + std::exp(t / 5); }},
        {"growing down", [](double t) { return 1 - std::exp(t / 5); }},
    };
    for (const auto& shape : shapes)
        for (TDecayModel model : {TDecayModel::Mono, TDecayModel::Bi})
            for (TFitOffset offset : {TFitOffset::Free, TFitOffset::Baseline}) {
                SCOPED_TRACE(std::string(shape.Name) +
                             (model == TDecayModel::Bi ? " bi" : " mono") +
                             (offset == TFitOffset::Free ? " free" : " baseline"));
                const std::vector<double> samples = Sampled(shape.Shape, 0.1, 200);
                // The first sample serves as the baseline, so with a fixed offset the shapes start
                // at exactly 0 and move away from it, the opposite of a decay.
                const TDecayFitResult r =
                    FitDecay(samples, 0.1, 0.0, Options(model, offset, samples[0]));
                EXPECT_EQ(r.Status, TFitStatus::OutOfRange);
                ExpectNoValues(r);
            }
}

TEST(FitDecay, AFlatWindowDoesNotConverge) {
    const std::vector<double> flat(100, -3.25);
    for (TDecayModel model : {TDecayModel::Mono, TDecayModel::Bi})
        for (double baseline : {-3.25, 0.0}) {
            // A baseline of -3.25 leaves nothing but zeros, so any time constant fits with
            // amplitude 0. A baseline of 0 leaves a constant, which no finite time constant
            // describes. Both must end as NoConvergence.
            const TDecayFitResult r =
                FitDecay(flat, 0.1, 4.0, Options(model, TFitOffset::Baseline, baseline));
            EXPECT_EQ(r.Status, TFitStatus::NoConvergence);
            ExpectNoValues(r);
            // The start of the window is reported even when the fit fails, so a failed row can
            // still be matched to its window.
            EXPECT_EQ(r.T0Ms, 4.0);
            EXPECT_EQ(FitDecay(flat, 0.1, 4.0, Options(model, TFitOffset::Free)).Status,
                      TFitStatus::NoConvergence);
        }
}

TEST(FitDecay, TwoDecaysInASingleDecayAreNotReported) {
    // The second decay's amplitude is 0 for any time constant: the minimum is no point.
    const std::vector<double> samples = Sampled(TDecay{-20, 4, 0, 1, 1}, 0.1, 400);
    for (TFitOffset offset : {TFitOffset::Free, TFitOffset::Baseline}) {
        const TDecayFitResult r =
            FitDecay(samples, 0.1, 0.0, Options(TDecayModel::Bi, offset, 1.0));
        // Which of the failing statuses comes back is left open here; what counts is that no
        // second decay is reported.
        EXPECT_NE(r.Status, TFitStatus::Ok);
        ExpectNoValues(r);
    }
}

TEST(FitDecay, TooFewPointsFromTheModelsFreeParameters) {
    struct TCase {
        TDecayModel Model;
        TFitOffset Offset;
        int Fewest;
    };
    // Each minimum is the number of free parameters plus two. One decay with a free offset has A1,
    // tau1 and C, so it needs 5; a fixed baseline saves one, and a second decay adds two.
    const TCase cases[] = {
        {TDecayModel::Mono, TFitOffset::Free, 5},
        {TDecayModel::Mono, TFitOffset::Baseline, 4},
        {TDecayModel::Bi, TFitOffset::Free, 7},
        {TDecayModel::Bi, TFitOffset::Baseline, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fewest);
        EXPECT_EQ(MinimumFitPoints(c.Model, c.Offset), c.Fewest);
        // C is 1 to match the baseline passed in the options, so one set of options suits the free
        // and the fixed offset.
        const TDecay decay = {-20, 1.5, c.Model == TDecayModel::Bi ? -10.0 : 0.0, 6, 1};
        const std::vector<double> samples = Sampled(decay, 0.5, c.Fewest);
        const TDecayFitOptions options = Options(c.Model, c.Offset, 1.0);
        // One sample below the minimum. The span only views the samples, so the vector must
        // outlive the call.
        const TDecayFitResult few =
            FitDecay(std::span(samples).first(c.Fewest - 1), 0.5, 0.0, options);
        EXPECT_EQ(few.Status, TFitStatus::TooFewPoints);
        // No iterations: the window is turned away before any search begins.
        EXPECT_EQ(few.Iterations, 0);
        ExpectNoValues(few);
        // Enough: the noise-free decay comes back.
        const TDecayFitResult enough = FitDecay(samples, 0.5, 0.0, options);
        // The minimum itself is enough, so the limit is inclusive.
        ASSERT_EQ(enough.Status, TFitStatus::Ok);
        EXPECT_NEAR(enough.Tau1Ms, 1.5, 1e-6 * 1.5);
    }
    // An empty window is a status as well and does not throw, so a caller need not test for it
    // first.
    EXPECT_EQ(FitDecay({}, 0.1, 0.0, TDecayFitOptions()).Status, TFitStatus::TooFewPoints);
}

TEST(FitDecay, ASearchCutShortGivesNoValues) {
    // Never the point where the search stopped. The estimate of C from the tail of an unfinished
    // decay is off, so that the search takes more than one step.
    const std::vector<double> samples = Sampled(TDecay{12, 30, 0, 1, 4}, 0.1, 100);
    TDecayFitOptions options = Options(TDecayModel::Mono, TFitOffset::Free);
    // The window of 9.9 ms covers only a third of the time constant. Its last sample is still 12
    // exp(-0.33) = 8.6 above C, so an estimate from the tail starts far from the true offset.
    options.MaxIterations = 1;
    const TDecayFitResult r = FitDecay(samples, 0.1, 0.0, options);
    EXPECT_EQ(r.Status, TFitStatus::NoConvergence);
    EXPECT_EQ(r.Iterations, 1);
    ExpectNoValues(r);
}

TEST(FitDecay, BadInputThrowsAndSaysWhy) {
    std::vector<double> samples = Sampled(TDecay{-25, 4, 0, 1, 3}, 0.1, 50);
    const TDecayFitOptions options;
    // Runs a call and returns the text of its exception. "no exception" contains none of the words
    // searched for below, so a call that does not throw fails its check. Only a key word is looked
    // up, which leaves the rest of the wording free to change.
    const auto message = [&](auto call) {
        try {
            call();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_NE(message([&] { FitDecay(samples, 0.0, 0.0, options); }).find("sample interval"),
              std::string::npos);
    EXPECT_NE(message([&] { FitDecay(samples, -0.1, 0.0, options); }).find("sample interval"),
              std::string::npos);
    // NaN needs its own check: every ordered comparison with it is false, so a test for values of
    // 0 or less would let it through.
    EXPECT_NE(message([&] { FitDecay(samples, kNaN, 0.0, options); }).find("sample interval"),
              std::string::npos);
    EXPECT_NE(message([&] { FitDecay(samples, 0.1, kNaN, options); }).find("first sample"),
              std::string::npos);
    // Options leaves the baseline at NaN here, and a fixed offset cannot be subtracted without a
    // number.
    EXPECT_NE(message([&] {
                  FitDecay(samples, 0.1, 0.0, Options(TDecayModel::Mono, TFitOffset::Baseline));
              }).find("baseline"),
              std::string::npos);
    // Two decays need both starts or neither; StartTau2Ms is left unset.
    TDecayFitOptions halfStart = Options(TDecayModel::Bi, TFitOffset::Free);
    halfStart.StartTau1Ms = 2;
    EXPECT_NE(message([&] { FitDecay(samples, 0.1, 0.0, halfStart); }).find("start"),
              std::string::npos);
    TDecayFitOptions negativeStart;
    negativeStart.StartTau1Ms = -2;
    EXPECT_NE(message([&] { FitDecay(samples, 0.1, 0.0, negativeStart); }).find("start"),
              std::string::npos);
    samples[17] = kNaN;
    // The index counts from 0. The blank after 17 keeps a longer number such as 170 from matching.
    EXPECT_NE(message([&] { FitDecay(samples, 0.1, 0.0, options); }).find("sample 17 "),
              std::string::npos);
    samples[17] = INFINITY;
    EXPECT_NE(message([&] { FitDecay(samples, 0.1, 0.0, options); }).find("sample 17 "),
              std::string::npos);
}

TEST(TDecayFitResult, FieldsAndStatusesAsTheTablesWriteThem) {
    std::string header;
    // The order of the fields is checked along with their names, because a table's columns depend
    // on both. Each name is followed by a comma, so the expected text ends in one.
    for (std::string_view field : kDecayFitFields) header += std::string(field) + ",";
    EXPECT_EQ(header, "t0_ms,A1,tau1_ms,A2,tau2_ms,C,tau_w_ms,sse,r2,iterations,status,");
    EXPECT_EQ(FitStatusName(TFitStatus::Ok), "ok");
    EXPECT_EQ(FitStatusName(TFitStatus::NoConvergence), "no-convergence");
    EXPECT_EQ(FitStatusName(TFitStatus::OutOfRange), "out-of-range");
    EXPECT_EQ(FitStatusName(TFitStatus::TooFewPoints), "too-few-points");
}

} // namespace
