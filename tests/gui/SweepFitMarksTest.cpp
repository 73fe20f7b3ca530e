// The curves fitted to the Tau frames among the sweep window's marks: the line over the fit window,
// the frames that draw none, and the program's sweep windows drawing it.
#include "gui/sweep/SweepFitMarks.h"

#include "core/frames/TFramesEditorGeometry.h"
#include "core/measure/FrameFit.h"
#include "gui/base/RgbColor.h"
#include "gui/sweep/TSweepView.h"
#include "gui/sweep/TSweepWindow.h"
#include "support/MainFormTest.h"
#include "support/SweepWindows.h"

#include <QAction>

#include <cmath>

namespace {

// n samples over duration ms at Scale 4096, so that a value is its count: 50, and from 20 ms on
// A1 exp(-t/tau1) + A2 exp(-t/tau2), t in ms from 20 ms.
std::unique_ptr<TBlock> DecayBlock(double a1, double tau1, double a2 = 0, double tau2 = 1,
                                   int n = 501, int duration = 100) {
    auto b = std::make_unique<TBlock>();
    b->Duration = static_cast<std::uint16_t>(duration);
    b->Scale = 4096;
    const double dt = static_cast<double>(duration) / (n - 1);
    for (int i = 0; i < n; ++i) {
        const double t = i * dt - 20;
        const double y = t < 0 ? 0 : a1 * std::exp(-t / tau1) + a2 * std::exp(-t / tau2);
        b->Add(static_cast<std::int16_t>(std::lround(50 + y)));
    }
    return b;
}

// Baseline 1-15 ms; frame 2 of kind over 15-90 ms; frames 3 and 4 off.
TFrameSet FitFrames(int kind, double finish = 90) {
    TFrameSet frames = DefaultFrameSet();
    frames.Frame(0).Span = MakeFrameSpan(1, 15);
    frames.Frame(2) = {MakeFrameSpan(15, finish), true, static_cast<std::uint8_t>(kind)};
    frames.Frame(3).Enabled = false;
    frames.Frame(4).Enabled = false;
    return frames;
}

TSweepMarks MarksOf(const TBlock& block, const TFrameSet& frames,
                    const TMeasureOptions& options = {}) {
    TSweepMarks marks;
    AddFitCurve(marks, block, frames, 2, options);
    return marks;
}

// The pixels of colour in column x of image.
int PixelsOfColour(const QImage& image, int x, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) count += QColor(image.pixel(x, y)) == colour;
    return count;
}

} // namespace

TEST(SweepFitMarks, ALineOverTheFitWindowOfATauFrame) {
    const auto block = DecayBlock(2000, 5);
    const TSweepMarks marks = MarksOf(*block, FitFrames(kTauKind));
    EXPECT_TRUE(marks.Points.empty());
    ASSERT_EQ(marks.Lines.size(), 1u);
    // From the peak at 20 ms (sample 100) to the frame's end (sample 450), a point per sample.
    const std::vector<TSweepPoint>& line = marks.Lines.front();
    ASSERT_EQ(line.size(), 351u);
    EXPECT_NEAR(line.front().Time, 20, 1e-9);
    EXPECT_NEAR(line.back().Time, 90, 1e-9);
    for (const TSweepPoint& p : line)
        EXPECT_NEAR(p.Value, 50 + 2000 * std::exp(-(p.Time - 20) / 5), 2.0) << p.Time;

    // Two decays for "Tau weighted"; from the frame's start as the options say.
    const auto two = DecayBlock(1500, 1.5, 800, 12);
    TMeasureOptions fromStart;
    fromStart.FitFrom = TFitFrom::FrameStart;
    fromStart.FitOffset = TFitOffset::Baseline;
    const TSweepMarks bi = MarksOf(*two, FitFrames(kTauWeightedKind));
    ASSERT_EQ(bi.Lines.size(), 1u);
    EXPECT_NEAR(bi.Lines.front()[10].Value,
                50 + 1500 * std::exp(-2 / 1.5) + 800 * std::exp(-2 / 12.0), 3.0);
    const TSweepMarks early = MarksOf(*block, FitFrames(kTauKind), fromStart);
    ASSERT_EQ(early.Lines.size(), 1u);
    EXPECT_NEAR(early.Lines.front().front().Time, 15, 1e-9);

    // A long window: kFitCurvePoints points evenly spaced over it.
    const auto longBlock = DecayBlock(2000, 50, 0, 1, 20001, 1000);
    const TSweepMarks spread = MarksOf(*longBlock, FitFrames(kTauKind, 900));
    ASSERT_EQ(spread.Lines.size(), 1u);
    ASSERT_EQ(spread.Lines.front().size(), static_cast<std::size_t>(kFitCurvePoints));
    EXPECT_NEAR(spread.Lines.front().back().Time, 900, 1e-9);
    EXPECT_NEAR(spread.Lines.front()[1].Time - spread.Lines.front()[0].Time, 880.0 / 399, 1e-9);
}

TEST(SweepFitMarks, NoLineForOtherKindsOrAFitThatIsNotOk) {
    const auto block = DecayBlock(2000, 5);
    EXPECT_TRUE(MarksOf(*block, FitFrames(5)).Empty()); // Peak
    EXPECT_TRUE(MarksOf(*block, FitFrames(0)).Empty()); // Mean
    const auto flat = DecayBlock(0, 5);
    EXPECT_TRUE(MarksOf(*flat, FitFrames(kTauKind)).Empty());
    // A frame too short to fit from its peak.
    EXPECT_TRUE(MarksOf(*block, FitFrames(kTauKind, 20.4)).Empty());
    // The same block changed in place is fitted anew.
    auto changed = DecayBlock(2000, 5);
    const double before = MarksOf(*changed, FitFrames(kTauKind)).Lines.front()[50].Value;
    changed->Clear();
    const auto slower = DecayBlock(2000, 10);
    for (int i = 0; i < slower->Count(); ++i) changed->Add(slower->Items()[i]);
    const double after = MarksOf(*changed, FitFrames(kTauKind)).Lines.front()[50].Value;
    EXPECT_GT(after, before + 100);
}

// The program's sweep windows draw the curve of a Tau frame in the frame's colour, over the
// sweep; a Mean frame over the same window draws none.
TEST_F(MainFormTest, SweepWindowsDrawTheCurvesFittedToTheirTauFrames) {
    std::vector<TOskanRecord> records(1);
    for (int i = 0; i < static_cast<int>(kRecordSamples); ++i)
        records[0].Samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            50 + (i < 100 ? 0 : std::lround(2000 * std::exp(-(i - 100) * 0.2 / 5))));
    WriteRecords(m_Dir / "d.dat", records);
    auto form = Make({Q(m_Dir / "d.dat")});
    const auto colourColumn = [&](int kind) {
        TFrameSet& frames = form->Session().EditFrames();
        frames = FitFrames(kind);
        form->Session().FramesChanged();
        form->MenuItem("MMViewSweep")->trigger();
        const std::vector<TSweepWindow*> open = SweepWindows();
        TSweepWindow* window = open.empty() ? nullptr : open.back();
        EXPECT_NE(window, nullptr);
        if (window == nullptr) return -1;
        window->resize(820, 520);
        TSweepView& view = *window->SweepView();
        const QImage image = view.Picture();
        const QColor colour = ToQColor(FrameMarkerColor(2, frames.Frame(2)));
        const int x =
            view.PlotArea().left() + static_cast<int>(std::lround(view.Mapping().Column(30.0)));
        const int count = PixelsOfColour(image, x, colour);
        window->close();
        delete window;
        return count;
    };
    EXPECT_GT(colourColumn(kTauKind), 0);
    EXPECT_EQ(colourColumn(0), 0);
}
