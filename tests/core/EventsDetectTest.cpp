// The events of a box: the segments of a gap-free recording searched as one trace (an event
// across a segment's end found once, with the measures of the uncut trace), sweeps searched
// alone, the blocks' summaries and the options refused.
#include "core/measure/events/DetectEvents.h"

#include "support/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDt = 0.05;
constexpr std::int64_t kSegment = 20000; // 1 s

// 3 s of noise with events of 15 SDs, one with its onset half a ms before the first segment's
// end (its peak in the second segment), one on the third segment's first sample; or spikes, two
// of which cross their level in the last interval of a segment and peak in the next.
std::vector<double> Trace(TEventMethod method) {
    if (method != TEventMethod::Threshold)
        return SyntheticTrace(3 * kSegment, kDt, 0.5, 5.0,
                              {{8000, 15}, {kSegment - 10, -15}, {2 * kSegment, 15}, {50000, -15}},
                              1.0, 3);
    std::vector<double> y(3 * kSegment, -60.0);
    const std::vector<double> spike{-60, -59, -55, -35, -5, 25, 40, 20, 0, -20, -40, -55, -62, -61};
    for (const std::int64_t at :
         {std::int64_t{5000}, kSegment - 4, 2 * kSegment - 5, std::int64_t{51000}})
        std::copy(spike.begin(), spike.end(), y.begin() + at);
    return y;
}

TEventOptions Options(TEventMethod method) {
    TEventOptions options;
    options.Method = method;
    // At 4 SDs the divided noise crosses a few times in 10 s: here the made events alone.
    if (method == TEventMethod::Deconvolution) options.Sigmas = 6;
    return options;
}

// An event's onset in ms from the trace's start.
double TraceOnset(const TEvent& e) {
    return static_cast<double>(e.Block) * kSegment * kDt + e.OnsetMs;
}

} // namespace

TEST(EventsDetect, FindsAnEventAcrossASegmentsEndOnce) {
    for (const TEventMethod method :
         {TEventMethod::Template, TEventMethod::Deconvolution, TEventMethod::Threshold}) {
        SCOPED_TRACE(std::string(EventMethodName(method)));
        const std::vector<double> y = Trace(method);
        const double step = method == TEventMethod::Threshold ? 1.0 : 0.01;
        const TEventSearch whole =
            DetectEvents(SegmentBlocks(y, kDt, 3 * kSegment, step), Options(method));
        const TBlockList segments = SegmentBlocks(y, kDt, kSegment, step);
        const TEventSearch cut = DetectEvents(segments, Options(method));
        ASSERT_EQ(whole.Events.size(), 4u);
        ASSERT_EQ(cut.Events.size(), 4u);
        // The second event starts in the first segment and peaks in the second.
        EXPECT_EQ(cut.Events[1].Block, 0u);
        EXPECT_EQ(cut.Events[1].Number, 2);
        EXPECT_GE(cut.Events[1].PeakSample, kSegment);
        EXPECT_GT(cut.Events[1].PeakMs, segments[0]->Duration);
        // Every measure is that of the uncut trace, the times from the onset's own block.
        for (std::size_t k = 0; k < 4; ++k) {
            const TEvent& a = whole.Events[k];
            const TEvent& b = cut.Events[k];
            EXPECT_NEAR(TraceOnset(b), a.OnsetMs, 1e-9) << k;
            EXPECT_EQ(b.OnsetSample + static_cast<std::int64_t>(b.Block) * kSegment, a.OnsetSample);
            EXPECT_EQ(b.PeakSample - b.OnsetSample, a.PeakSample - a.OnsetSample);
            EXPECT_NEAR(b.PeakMs - b.OnsetMs, a.PeakMs - a.OnsetMs, 1e-9);
            EXPECT_EQ(b.Sign, a.Sign);
            for (const auto field :
                 {&TEvent::Amplitude, &TEvent::Rise1090Ms, &TEvent::HalfWidthMs, &TEvent::Decay50Ms,
                  &TEvent::Area, &TEvent::Criterion, &TEvent::IntervalMs})
                if (std::isnan(a.*field))
                    EXPECT_TRUE(std::isnan(b.*field)) << k;
                else
                    EXPECT_NEAR(b.*field, a.*field, 1e-9 * std::fabs(a.*field)) << k;
        }
        EXPECT_TRUE(std::isnan(cut.Events[0].IntervalMs));
        EXPECT_FALSE(std::isnan(cut.Events[2].IntervalMs)); // the first of its segment
        ASSERT_EQ(cut.Blocks.size(), 3u);
        const bool spikes = method == TEventMethod::Threshold;
        EXPECT_EQ(cut.Blocks[0].Count, 2);
        EXPECT_EQ(cut.Blocks[1].Count, spikes ? 1 : 0);
        EXPECT_EQ(cut.Blocks[2].Count, spikes ? 1 : 2);
        EXPECT_EQ(cut.Events[2].Block, spikes ? 1u : 2u);
        EXPECT_EQ(cut.Events[2].OnsetSample, spikes ? kSegment - 2 : 0);
    }
}

TEST(EventsDetect, SearchesSweepsAndBrokenTracesAlone) {
    const std::vector<double> y = Trace(TEventMethod::Template);
    // The same blocks as sweeps without places in the recording, then with a gap of one sample
    // before each but the first, then of another channel from the third on.
    TBlockList sweeps = SegmentBlocks(y, kDt, kSegment, 0.01);
    for (auto& b : sweeps) b->StartMs = std::nan("");
    TBlockList gap = SegmentBlocks(y, kDt, kSegment, 0.01);
    gap[1]->StartMs += kDt;
    gap[2]->StartMs += 2 * kDt;
    TBlockList channels = SegmentBlocks(y, kDt, kSegment, 0.01);
    channels[2]->Channel = std::make_shared<TChannelInfo>();
    for (const TBlockList* blocks : {&sweeps, &gap}) {
        // The first event of each block has no interval: what came before it was not searched.
        const TEventSearch search = DetectEvents(*blocks, TEventOptions{});
        ASSERT_GE(search.Events.size(), 3u);
        for (const TEvent& e : search.Events)
            EXPECT_EQ(std::isnan(e.IntervalMs), e.Number == 1) << e.Block << " " << e.Number;
        EXPECT_EQ(search.Events.back().Block, 2u);
    }
    const TEventSearch split = DetectEvents(channels, TEventOptions{});
    ASSERT_EQ(split.Events.size(), 4u);
    EXPECT_EQ(split.Events[2].Block, 2u);
    EXPECT_FALSE(std::isnan(split.Events[1].IntervalMs));
    EXPECT_TRUE(std::isnan(split.Events[2].IntervalMs)); // the third block is another channel's
    EXPECT_FALSE(std::isnan(split.Events[3].IntervalMs));
}

TEST(EventsDetect, SummarisesEachBlock) {
    std::vector<double> y = Trace(TEventMethod::Template);
    y.resize(2 * kSegment + 1); // a last block of one sample
    const TBlockList blocks = SegmentBlocks(y, kDt, kSegment, 0.01);
    ASSERT_EQ(blocks.size(), 3u);
    const TEventSearch search = DetectEvents(blocks, TEventOptions{});
    ASSERT_EQ(search.Blocks.size(), 3u);
    EXPECT_EQ(search.Blocks[0].Count, 2);
    EXPECT_NEAR(search.Blocks[0].FirstLatencyMs, search.Events[0].OnsetMs, 0);
    EXPECT_NEAR(search.Blocks[0].FirstLatencyMs, 400.0, 1.0);
    EXPECT_NEAR(search.Blocks[0].MeanFrequencyHz, 2.0, 1e-9); // 2 in 20000 x 0.05 ms
    // None in the second block; the third holds one sample and no event (the one on its first
    // sample would need a whole template after it).
    EXPECT_EQ(search.Blocks[1].Count, 0);
    EXPECT_TRUE(std::isnan(search.Blocks[1].FirstLatencyMs));
    EXPECT_EQ(search.Blocks[1].MeanFrequencyHz, 0.0);
    EXPECT_EQ(search.Blocks[2].Count, 0);
    EXPECT_TRUE(std::isnan(search.Blocks[2].MeanFrequencyHz));
    // No block at all.
    EXPECT_TRUE(DetectEvents(TBlockList{}, TEventOptions{}).Blocks.empty());
}

TEST(EventsDetect, RefusesOptionsItCannotUse) {
    const TBlockList blocks = SegmentBlocks(Trace(TEventMethod::Template), kDt, kSegment, 0.01);
    struct TCase {
        void (*Change)(TEventOptions&);
        const char* Says;
    };
    for (const TCase c : {
             TCase{[](TEventOptions& o) { o.TauDecayMs = 0; }, "decay time constant"},
             TCase{[](TEventOptions& o) { o.TauRiseMs = std::nan(""); }, "rise time constant"},
             TCase{[](TEventOptions& o) { o.LowpassHz = 0.5; },
                   "low-pass frequency must be at least 1 Hz"},
             TCase{[](TEventOptions& o) { o.Criterion = 0; }, "criterion"},
             TCase{[](TEventOptions& o) { o.RefractoryMs = -1; }, "refractory"},
             TCase{[](TEventOptions& o) { o.Level = INFINITY; }, "level"},
             TCase{[](TEventOptions& o) { o.PeakPoints = 4; }, "peak points"},
             TCase{[](TEventOptions& o) { o.TauDecayMs = 2e4; }, "at most 10000 ms"},
         }) {
        TEventOptions options;
        c.Change(options);
        try {
            DetectEvents(blocks, options);
            ADD_FAILURE() << c.Says;
        } catch (const EEventOptionsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
    }
    // A template of fewer than 3 samples at the blocks' 0.05 ms: 5 x 0.015 ms spans 1.5 of them.
    TEventOptions options;
    options.TauRiseMs = 0.001;
    options.TauDecayMs = 0.015;
    EXPECT_THROW(DetectEvents(blocks, options), EEventOptionsError);
    options.TauDecayMs = 0.02; // 3 samples: usable
    EXPECT_NO_THROW(DetectEvents(blocks, options));
}
