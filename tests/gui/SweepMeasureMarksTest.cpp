// The measured points of the peak and kinetics frames among the sweep window's marks: what each
// kind marks and where, what is left out, and the program's sweep windows drawing them.
#include "gui/sweep/SweepMeasureMarks.h"

#include "core/frames/FrameMeasurePoints.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "gui/base/RgbColor.h"
#include "gui/sweep/TSweepView.h"
#include "gui/sweep/TSweepWindow.h"
#include "support/MainFormTest.h"
#include "support/SweepWindows.h"

#include <QAction>

#include <cmath>

namespace {

// 501 samples over 100 ms at Scale 4096, so that a value is its count: 50, and from 20 ms on a
// response of amplitude about 470 peaking near 23.7 ms.
std::unique_ptr<TBlock> ResponseBlock(double amplitude = 1000) {
    auto b = std::make_unique<TBlock>();
    b->Duration = 100;
    b->Scale = 4096;
    for (int i = 0; i < 501; ++i) {
        const double t = i * 0.2 - 20;
        const double y = t < 0 ? 0 : amplitude * (std::exp(-t / 8) - std::exp(-t / 2));
        b->Add(static_cast<std::int16_t>(std::lround(50 + y)));
    }
    return b;
}

// Baseline 1-15 ms; frame 2 of kind over 15-90 ms; frames 3 and 4 off.
TFrameSet KindFrames(int kind) {
    TFrameSet frames = DefaultFrameSet();
    frames.Frame(0).Span = MakeFrameSpan(1, 15);
    frames.Frame(2) = {MakeFrameSpan(15, 90), true, static_cast<std::uint8_t>(kind)};
    frames.Frame(3).Enabled = false;
    frames.Frame(4).Enabled = false;
    return frames;
}

TSweepMarks MarksOf(const TBlock& block, int kind) {
    TSweepMarks marks;
    AddMeasureMarks(marks, block, KindFrames(kind), 2, {});
    return marks;
}

bool Near(const TSweepPoint& p, double time, double value) {
    return std::abs(p.Time - time) < 1e-9 && std::abs(p.Value - value) < 1e-9;
}

} // namespace

TEST(SweepMeasureMarks, EachKindMarksThePointsItsValueComesFrom) {
    const auto block = ResponseBlock();
    const struct {
        int Kind;
        std::size_t Points, Lines;
    } cases[] = {
        {0, 0, 0},  // Mean
        {4, 0, 0},  // MinLatency
        {5, 1, 0},  // Peak
        {7, 3, 0},  // Rise 10-90: the peak and both crossings
        {9, 3, 1},  // Half width: its crossings and the line between them
        {10, 1, 1}, // Max rise slope: the run's line
        {12, 0, 0}, // Area
        {13, 0, 0}, // SD
        {14, 2, 0}, // Decay 50%: the crossing after the peak
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        const TSweepMarks marks = MarksOf(*block, c.Kind);
        EXPECT_EQ(marks.Points.size(), c.Points);
        EXPECT_EQ(marks.Lines.size(), c.Lines);
    }
    // Where: the very points of the frame's value.
    const TMeasurePoints p = MeasurePoints(*block, KindFrames(9), 2, {});
    ASSERT_TRUE(p.Peak.Found() && p.HalfLeft.Found() && p.HalfRight.Found());
    EXPECT_NEAR(p.Peak.Time, 23.6, 0.21);
    const TSweepMarks half = MarksOf(*block, 9);
    EXPECT_TRUE(Near(half.Points[0], p.Peak.Time, p.Peak.Value));
    ASSERT_EQ(half.Lines[0].size(), 2u);
    EXPECT_TRUE(Near(half.Lines[0][0], p.HalfLeft.Time, p.HalfLeft.Value));
    EXPECT_TRUE(Near(half.Lines[0][1], p.HalfRight.Time, p.HalfRight.Value));
    // Half way up: the crossings stand at the baseline plus half the peak's amplitude.
    EXPECT_NEAR(p.HalfLeft.Value, 50 + (p.Peak.Value - 50) / 2, 1e-6);
}

TEST(SweepMeasureMarks, PointsNotFoundAreLeftOut) {
    // A flat block has a peak (its first sample) but no crossings of a rise.
    const auto flat = ResponseBlock(0);
    const TSweepMarks marks = MarksOf(*flat, 7);
    for (const TSweepPoint& p : marks.Points)
        EXPECT_TRUE(std::isfinite(p.Time) && std::isfinite(p.Value));
    EXPECT_LE(marks.Points.size(), 1u);
    EXPECT_TRUE(MarksOf(*flat, 9).Lines.empty());
    // A baseline that runs backwards cannot be measured: the source throws, the window skips it.
    TFrameSet backwards = KindFrames(5);
    backwards.Frame(0).Span = MakeFrameSpan(15, 1);
    const TSweepMarkSource source = MeasureMarkSource({});
    EXPECT_ANY_THROW(source(*ResponseBlock(), backwards, 2));
}

// The program's sweep windows cross the peak of a Peak frame in the frame's colour; an Area frame
// over the same window marks nothing.
TEST_F(MainFormTest, SweepWindowsMarkTheMeasuredPointsOfTheirFrames) {
    std::vector<TOskanRecord> records(1);
    const auto block = ResponseBlock();
    for (int i = 0; i < static_cast<int>(kRecordSamples) && i < block->Count(); ++i)
        records[0].Samples[static_cast<std::size_t>(i)] = block->Items()[i];
    WriteRecords(m_Dir / "d.dat", records);
    auto form = Make({Q(m_Dir / "d.dat")});
    const auto colourNearPeak = [&](int kind) {
        TFrameSet& frames = form->Session().EditFrames();
        frames = KindFrames(kind);
        form->Session().FramesChanged();
        const TBlock& shown = *form->Session().Boxes().Current()->at(0);
        const TMeasurePoints p = MeasurePoints(shown, frames, 2, {});
        form->MenuItem("MMViewSweep")->trigger();
        const std::vector<TSweepWindow*> open = SweepWindows();
        TSweepWindow* window = open.empty() ? nullptr : open.back();
        EXPECT_NE(window, nullptr);
        if (window == nullptr) return -1;
        window->resize(820, 520);
        TSweepView& view = *window->SweepView();
        const QImage image = view.Picture();
        const QColor colour = ToQColor(FrameMarkerColor(2, frames.Frame(2)));
        const int x = view.PlotArea().left() +
                      static_cast<int>(std::lround(view.Mapping().Column(p.Peak.Time)));
        int count = 0;
        for (int dx = -2; dx <= 2; ++dx)
            for (int y = 0; y < image.height(); ++y)
                count += QColor(image.pixel(x + dx, y)) == colour;
        window->close();
        delete window;
        return count;
    };
    EXPECT_GT(colourNearPeak(5), 0);
    EXPECT_EQ(colourNearPeak(12), 0);
}
