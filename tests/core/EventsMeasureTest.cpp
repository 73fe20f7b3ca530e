// Events measured at their places: the search's own places give its events back, an event put by
// hand is measured as a found one (its criterion empty, its direction from the trace), a removed
// event lengthens its neighbour's window, places that cannot be measured are left out, and the
// search's progress.
#include "core/measure/events/DetectEvents.h"

#include "support/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDt = 0.05;
constexpr std::int64_t kSegment = 20000; // 1 s

// 3 s cut into three segments: events of 15 SDs (one across the first segment's end), or spikes
// (one crossing its level in the last interval of a segment).
std::vector<double> Trace(TEventMethod method) {
    if (method != TEventMethod::Threshold)
        return SyntheticTrace(3 * kSegment, kDt, 0.5, 5.0,
                              {{8000, 15}, {kSegment - 10, -15}, {30000, 15}, {50000, -15}}, 1.0,
                              3);
    std::vector<double> y(3 * kSegment, -60.0);
    const std::vector<double> spike{-60, -59, -55, -35, -5, 25, 40, 20, 0, -20, -40, -55, -62, -61};
    for (const std::int64_t at : {std::int64_t{5000}, kSegment - 4, std::int64_t{30000}})
        std::copy(spike.begin(), spike.end(), y.begin() + at);
    return y;
}

TEventOptions Options(TEventMethod method) {
    TEventOptions options;
    options.Method = method;
    if (method == TEventMethod::Deconvolution) options.Sigmas = 6;
    return options;
}

std::vector<const TBlock*> Pointers(const TBlockList& blocks) {
    std::vector<const TBlock*> list;
    for (const auto& b : blocks) list.push_back(b.get());
    return list;
}

// Every field alike, NaN as NaN.
void ExpectSameEvent(const TEvent& a, const TEvent& b, double tolerance = 1e-12) {
    EXPECT_EQ(a.Block, b.Block);
    EXPECT_EQ(a.Number, b.Number);
    EXPECT_EQ(a.Sign, b.Sign);
    EXPECT_EQ(a.OnsetSample, b.OnsetSample);
    EXPECT_EQ(a.PeakSample, b.PeakSample);
    for (const auto field :
         {&TEvent::OnsetMs, &TEvent::PeakMs, &TEvent::Baseline, &TEvent::Amplitude,
          &TEvent::Rise1090Ms, &TEvent::HalfWidthMs, &TEvent::Decay50Ms, &TEvent::Area,
          &TEvent::MaxRiseSlope, &TEvent::MaxDecaySlope, &TEvent::IntervalMs, &TEvent::Criterion,
          &TEvent::Threshold, &TEvent::AhpMinimum, &TEvent::AhpMs}) {
        if (std::isnan(a.*field))
            EXPECT_TRUE(std::isnan(b.*field));
        else
            EXPECT_NEAR(b.*field, a.*field, tolerance * std::max(1.0, std::fabs(a.*field)));
    }
}

const TEventMethod kMethods[] = {TEventMethod::Template, TEventMethod::Deconvolution,
                                 TEventMethod::Threshold};

} // namespace

TEST(EventsMeasure, TheSearchsPlacesGiveItsEventsBack) {
    for (const TEventMethod method : kMethods) {
        SCOPED_TRACE(std::string(EventMethodName(method)));
        const TBlockList blocks = SegmentBlocks(Trace(method), kDt, kSegment,
                                                method == TEventMethod::Threshold ? 1 : 0.01);
        const auto list = Pointers(blocks);
        const TEventSearch found = DetectEvents(list, Options(method));
        ASSERT_GE(found.Events.size(), 3u);
        ASSERT_EQ(found.Places.size(), found.Events.size());
        // Given in reverse, measured in order.
        std::vector<TEventPlace> places(found.Places.rbegin(), found.Places.rend());
        const TEventSearch again = MeasureEvents(list, Options(method), places);
        ASSERT_EQ(again.Events.size(), found.Events.size());
        for (std::size_t k = 0; k < found.Events.size(); ++k) {
            SCOPED_TRACE(k);
            ExpectSameEvent(found.Events[k], again.Events[k]);
        }
        for (std::size_t b = 0; b < blocks.size(); ++b)
            EXPECT_EQ(again.Blocks[b].Count, found.Blocks[b].Count);
    }
}

TEST(EventsMeasure, AnEventPutByHandIsMeasuredAsIfFound) {
    for (const TEventMethod method : kMethods) {
        SCOPED_TRACE(std::string(EventMethodName(method)));
        const TBlockList blocks = SegmentBlocks(Trace(method), kDt, kSegment,
                                                method == TEventMethod::Threshold ? 1 : 0.01);
        const auto list = Pointers(blocks);
        const TEventOptions options = Options(method);
        const TEventSearch found = DetectEvents(list, options);
        // The last event taken away and put back by hand at its onset sample (a spike at its
        // first sample above the level).
        std::vector<TEventPlace> places = found.Places;
        const TEventPlace last = places.back();
        places.pop_back();
        const std::optional<TEventPlace> hand =
            PlaceEventAt(list, options, last.Block, last.Sample);
        ASSERT_TRUE(hand);
        EXPECT_TRUE(hand->ByHand);
        EXPECT_EQ(hand->Sign, last.Sign); // the downward event comes out downward under Auto
        places.push_back(*hand);
        const TEventSearch again = MeasureEvents(list, options, places);
        ASSERT_EQ(again.Events.size(), found.Events.size());
        const TEvent& a = found.Events.back();
        const TEvent& b = again.Events.back();
        EXPECT_TRUE(std::isnan(b.Criterion));
        EXPECT_TRUE(again.Places.back().ByHand);
        if (method == TEventMethod::Threshold) {
            // Its onset is the sample put, not the crossing between two; the rest is the spike's.
            EXPECT_EQ(b.OnsetSample, last.Sample);
            EXPECT_DOUBLE_EQ(b.Threshold, a.Threshold);
            EXPECT_DOUBLE_EQ(b.Amplitude, a.Amplitude);
            EXPECT_DOUBLE_EQ(b.HalfWidthMs, a.HalfWidthMs);
            EXPECT_EQ(b.PeakSample, a.PeakSample);
        } else {
            TEvent expected = a;
            expected.Criterion = TEvent::kNaN;
            ExpectSameEvent(expected, b);
        }
    }
}

TEST(EventsMeasure, AnEventPutOrRemovedChangesItsNeighboursWindow) {
    // An event put 2 ms after a found one ends that one's window: its decay to 50 % is then cut
    // off. Removed again, every event is as the search found it.
    const TBlockList blocks = SegmentBlocks(
        SyntheticTrace(12000, kDt, 0.5, 5, {{4000, 10}, {9000, 10}}, 0.2, 5), kDt, 12000, 0.001);
    const auto list = Pointers(blocks);
    const TEventOptions options;
    const TEventSearch found = DetectEvents(list, options);
    ASSERT_EQ(found.Events.size(), 2u);
    EXPECT_FALSE(std::isnan(found.Events[0].Decay50Ms));
    std::vector<TEventPlace> places = found.Places;
    const std::int64_t put = found.Events[0].OnsetSample + 40;
    places.push_back(*PlaceEventAt(list, options, 0, put));
    const TEventSearch three = MeasureEvents(list, options, places);
    ASSERT_EQ(three.Events.size(), 3u);
    EXPECT_EQ(three.Events[1].OnsetSample, put);
    EXPECT_EQ(three.Events[2].Number, 3);
    EXPECT_NEAR(three.Events[1].IntervalMs, 2.0, 1e-9);
    EXPECT_NEAR(three.Events[2].IntervalMs, found.Events[1].OnsetMs - 2.0 - found.Events[0].OnsetMs,
                1e-9);
    EXPECT_TRUE(std::isnan(three.Events[0].Decay50Ms));
    places = three.Places;
    places.erase(places.begin() + 1);
    const TEventSearch two = MeasureEvents(list, options, places);
    ASSERT_EQ(two.Events.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) ExpectSameEvent(found.Events[k], two.Events[k]);
}

TEST(EventsMeasure, PlacesThatCannotBeMeasuredAreLeftOut) {
    TBlockList blocks = SegmentBlocks(Trace(TEventMethod::Threshold), kDt, kSegment, 1);
    auto one = std::make_unique<TBlock>();
    one->Add(5);
    one->Scale = 4096;
    blocks.push_back(std::move(one)); // a block of one sample makes no trace
    const auto list = Pointers(blocks);
    const TEventOptions spikes = Options(TEventMethod::Threshold);
    const TEventPlace good{0, 5003, 5002.5, 1, TEvent::kNaN, -20, false};
    std::vector<TEventPlace> places{good};
    places.push_back({9, 10, 10, 1, TEvent::kNaN, -20, false});  // no such block
    places.push_back({3, 0, 0, 1, TEvent::kNaN, -20, false});    // the one-sample block
    places.push_back({0, 0, -0.5, 1, TEvent::kNaN, -20, false}); // a spike on the first sample
    places.push_back({2, kSegment, kSegment, 1, TEvent::kNaN, -20, false}); // past the end
    places.push_back({0, 5003, 5002.7, 1, TEvent::kNaN, -20, true}); // where one starts already
    const TEventSearch search = MeasureEvents(list, spikes, places);
    ASSERT_EQ(search.Events.size(), 1u);
    EXPECT_FALSE(search.Places[0].ByHand);
    EXPECT_EQ(search.Places[0].Position, good.Position);
    // A spike may start on a segment's first sample, which is not the trace's.
    places = {{1, 0, 0, 1, TEvent::kNaN, -20, false}};
    EXPECT_EQ(MeasureEvents(list, spikes, places).Events.size(), 1u);

    EXPECT_FALSE(PlaceEventAt(list, spikes, 0, 0));         // the trace's first sample
    EXPECT_FALSE(PlaceEventAt(list, spikes, 0, kSegment));  // past the block
    EXPECT_FALSE(PlaceEventAt(list, spikes, 3, 0));         // no trace
    EXPECT_FALSE(PlaceEventAt(list, spikes, 7, 0));         // no block
    EXPECT_TRUE(PlaceEventAt(list, TEventOptions{}, 0, 0)); // an event may start there
    TEventOptions bad;
    bad.TauDecayMs = 0;
    EXPECT_THROW(MeasureEvents(list, bad, {}), EEventOptionsError);
}

TEST(EventsMeasure, TheSearchTellsItsProgressOverEveryTrace) {
    for (const TEventMethod method : kMethods) {
        SCOPED_TRACE(std::string(EventMethodName(method)));
        // Two traces of 5 and 1 segments: the first longer than a stretch of the search.
        std::vector<double> y = Trace(method);
        y.insert(y.end(), y.begin(), y.end());
        TBlockList blocks = SegmentBlocks(y, kDt, kSegment, 0.01);
        blocks[5]->StartMs = std::nan("");
        const std::int64_t total = 6 * kSegment;
        std::vector<std::pair<std::int64_t, std::int64_t>> heard;
        DetectEvents(blocks, Options(method),
                     [&](std::int64_t done, std::int64_t all) { heard.emplace_back(done, all); });
        ASSERT_GE(heard.size(), 4u);
        EXPECT_EQ(heard.front(), std::make_pair(std::int64_t{0}, total));
        EXPECT_EQ(heard.back(), std::make_pair(total, total));
        bool between = false;
        for (std::size_t k = 1; k < heard.size(); ++k) {
            EXPECT_GE(heard[k].first, heard[k - 1].first);
            EXPECT_EQ(heard[k].second, total);
            between = between || (heard[k].first > 0 && heard[k].first < 5 * kSegment);
        }
        EXPECT_TRUE(between); // within the first trace, not only at its end
    }
}
