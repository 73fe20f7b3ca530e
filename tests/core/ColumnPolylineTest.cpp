// Curves drawn by pixel columns: the extremes of runs of samples, the runs of points per column,
// the reduced polyline's pixels, and the block's summary of its samples.
#include "core/model/ColumnPolyline.h"
#include "core/model/TBlock.h"
#include "core/view/TBoxerGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

template <typename T> TMinMax<T> BruteRange(const std::vector<T>& v, int first, int last) {
    TMinMax<T> m{v[first], v[first]};
    for (int i = first; i <= last; ++i) {
        m.Min = std::min(m.Min, v[i]);
        m.Max = std::max(m.Max, v[i]);
    }
    return m;
}

std::vector<std::int16_t> Noise(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<std::int16_t> v(static_cast<std::size_t>(n));
    for (auto& x : v) x = static_cast<std::int16_t>(value(random));
    return v;
}

// The pixels of lines from each point to the next, each without its end point; with lastPoint
// also the end point of the last line when that line has a length (as QPainter draws).
std::set<std::pair<int, int>> Pixels(const std::vector<TPixelPoint>& points,
                                     bool lastPoint = false) {
    std::set<std::pair<int, int>> pixels;
    const std::size_t n = points.size();
    if (lastPoint && n >= 2 && !(points[n - 1] == points[n - 2]))
        pixels.insert({points[n - 1].X, points[n - 1].Y});
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        int x = points[k].X, y = points[k].Y;
        const int x1 = points[k + 1].X, y1 = points[k + 1].Y;
        const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
        const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        int err = dx + dy;
        while (x != x1 || y != y1) {
            pixels.insert({x, y});
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x += sx;
            if (e2 <= dx) err += dx, y += sy;
        }
    }
    return pixels;
}

} // namespace

TEST(TMinMaxPyramid, RangesMatchEveryValueReadOneByOne) {
    // Lengths around the run of 64 and its doublings; ranges at and beside run boundaries and
    // at random.
    for (const int n : {1, 2, 63, 64, 65, 127, 128, 129, 1000, 4097, 70001}) {
        const std::vector<std::int16_t> v = Noise(n, static_cast<unsigned>(n));
        const TMinMaxPyramid<std::int16_t> pyramid(v.data(), n);
        std::vector<std::pair<int, int>> ranges = {{0, n - 1}, {n - 1, n - 1}, {0, 0}};
        for (const int edge : {63, 64, 65, 127, 128, 255, 256, 4095, 4096})
            for (const int d : {-1, 0, 1})
                if (edge + d >= 0 && edge + d < n) {
                    ranges.push_back({0, edge + d});
                    ranges.push_back({edge + d, n - 1});
                }
        std::mt19937 random(7);
        for (int k = 0; k < 300; ++k) {
            int a = static_cast<int>(random() % n), b = static_cast<int>(random() % n);
            ranges.push_back({std::min(a, b), std::max(a, b)});
        }
        for (const auto& [a, b] : ranges)
            ASSERT_EQ(pyramid.Range(v.data(), a, b), BruteRange(v, a, b))
                << "n " << n << " range " << a << " .. " << b;
    }
}

TEST(TMinMaxPyramid, RealsAndMemory) {
    std::vector<double> v(100000);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::sin(i * 0.001) * (i % 977 == 0 ? 9 : 1);
    const TMinMaxPyramid<double> pyramid(v.data(), static_cast<int>(v.size()));
    EXPECT_EQ(pyramid.Range(v.data(), 5, 99990), BruteRange(v, 5, 99990));
    EXPECT_EQ(pyramid.Range(v.data(), 977 * 3 - 1, 977 * 3 + 1).Max, v[977 * 3]);
    // Much smaller than the values it sums up: under 1/10 of them.
    EXPECT_LT(pyramid.Bytes(), v.size() * sizeof(double) / 10);
}

TEST(ColumnRunsOf, RunsCoverEveryPointInOrder) {
    struct TCase {
        int N, X0, Width;
    };
    const TCase cases[] = {{1, 4, 94},       {2, 4, 94},         {95, 4, 94},
                           {96, 0, 94},      {501, 103, 94},     {501, 4, 1},
                           {200000, 17, 89}, {1200000, 1000, 1}, {3, 0, 0}};
    for (const TCase& c : cases) {
        const auto columnOf = [&](int k) { return TBoxerGeometry::CurveX(c.X0, k, c.N, c.Width); };
        std::vector<TColumnRun> runs;
        ColumnRunsOf(c.N, columnOf, runs);
        ASSERT_FALSE(runs.empty());
        int next = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const TColumnRun& run = runs[r];
            ASSERT_EQ(run.First, next) << c.N;
            ASSERT_LE(run.First, run.Last);
            ASSERT_EQ(columnOf(run.First), run.X);
            ASSERT_EQ(columnOf(run.Last), run.X);
            // Runs break where the column changes.
            if (r + 1 < runs.size()) {
                ASSERT_NE(columnOf(run.Last + 1), run.X) << c.N << " " << r;
            }
            next = run.Last + 1;
        }
        EXPECT_EQ(next, c.N);
    }
    std::vector<TColumnRun> runs;
    ColumnRunsOf(
        0, [](int) { return 0; }, runs);
    EXPECT_TRUE(runs.empty());
    // A column that falls with the index (a plot whose axis runs right to left).
    ColumnRunsOf(
        10, [](int k) { return 100 - k / 3; }, runs);
    EXPECT_EQ(runs, (std::vector<TColumnRun>{{100, 0, 2}, {99, 3, 5}, {98, 6, 8}, {97, 9, 9}}));
    ColumnRunsOf(
        5, [](int) { return 4; }, runs);
    EXPECT_EQ(runs, (std::vector<TColumnRun>{{4, 0, 4}}));
}

namespace {

// The pixels of the reduced polyline and of the polyline through every point, for count points
// of rows laid across width pixels from column 3.
void ExpectSamePixels(const std::vector<int>& rows, int count, int width) {
    const auto columnOf = [&](int k) { return TBoxerGeometry::CurveX(3, k, count, width); };
    std::vector<TPixelPoint> every;
    for (int k = 0; k < count; ++k) every.push_back({columnOf(k), rows[k]});
    std::vector<TColumnRun> runs;
    ColumnRunsOf(count, columnOf, runs);
    std::vector<TPixelPoint> corners;
    AppendColumnCorners(
        runs, [&](int k) { return rows[k]; },
        [&](int a, int b) {
            const auto [lo, hi] = std::minmax_element(rows.begin() + a, rows.begin() + b + 1);
            return TMinMax<int>{*lo, *hi};
        },
        corners);
    ASSERT_EQ(Pixels(corners), Pixels(every)) << count << " points, width " << width;
    ASSERT_EQ(Pixels(corners, true), Pixels(every, true)) << count << " points, width " << width;
    ASSERT_LE(corners.size(), every.size());
}

} // namespace

TEST(ColumnCorners, DrawTheSamePixelsAsEveryPoint) {
    // Shapes laid across fewer and more pixel columns than their points. The ends matter most:
    // the last column is drawn without a line to a next one.
    const int n = 5000;
    std::mt19937 random(3);
    std::vector<int> noise(n), spikes(n), steps(n), ramp(n), flatEnd(n), lateStep(n);
    for (int i = 0; i < n; ++i) {
        noise[i] = static_cast<int>(random() % 70);
        spikes[i] = i % 397 == 0 ? (i % 2 ? 0 : 69) : 34 + static_cast<int>(random() % 3);
        steps[i] = (i / 700) % 2 ? 10 : 60;
        ramp[i] = i * 69 / (n - 1);
        flatEnd[i] = i < n - 1500 ? static_cast<int>(random() % 70) : 30;
        lateStep[i] = i < n - 3 ? 20 : 50;
    }
    for (const auto* rows : {&noise, &spikes, &steps, &ramp, &flatEnd, &lateStep})
        for (const int count : {2, 3, 7, 90, 501, n})
            for (const int width : {0, 1, 5, 94, 300, 8000}) ExpectSamePixels(*rows, count, width);
}

TEST(ColumnCorners, DrawTheSamePixelsForRandomShortCurves) {
    // Few rows, so that equal rows, returns to a row and flat ends come often.
    std::mt19937 random(5);
    for (int trial = 0; trial < 20000; ++trial) {
        const int count = 1 + static_cast<int>(random() % 40);
        const int width = static_cast<int>(random() % 12);
        std::vector<int> rows(static_cast<std::size_t>(count));
        for (int& r : rows) r = static_cast<int>(random() % 5);
        ExpectSamePixels(rows, count, width);
        if (HasFatalFailure()) return;
    }
}

TEST(TBlock, SampleRangeFromTheSummaryOfALongBlock) {
    const std::vector<std::int16_t> v = Noise(200000, 11);
    TBlock block;
    block.AddValues(v);
    EXPECT_FALSE(block.HasSummary());
    for (const auto& [a, b] : {std::pair{0, 199999}, {1, 1}, {64, 127}, {65, 130000}, {4000, 4200}})
        EXPECT_EQ(block.SampleRange(a, b), BruteRange(v, a, b)) << a << " .. " << b;
    EXPECT_TRUE(block.HasSummary());
    // Much smaller than the samples: under 1/10 of their 400,000 bytes.
    EXPECT_LT(block.SummaryBytes(), 200000u * 2 / 10);
    EXPECT_THROW(block.SampleRange(-1, 5), EDataListError);
    EXPECT_THROW(block.SampleRange(0, 200000), EDataListError);
    EXPECT_THROW(block.SampleRange(9, 8), EDataListError);

    // Copies hold the same samples and no summary; a copy's summary is its own.
    TBlock copy;
    copy.Assign(block);
    EXPECT_FALSE(copy.HasSummary());
    TBlock other = block;
    EXPECT_FALSE(other.HasSummary());
    EXPECT_EQ(copy.SampleRange(0, 199999), block.SampleRange(0, 199999));

    // New samples make a new summary: the ranges follow the samples, never the old summary.
    block.Clear();
    EXPECT_FALSE(block.HasSummary());
    block.AddValues(std::vector<std::int16_t>(200000, 5));
    EXPECT_EQ(block.SampleRange(0, 199999), (TMinMax<std::int16_t>{5, 5}));
    block.SetCount(100000);
    block.AddValues(std::vector<std::int16_t>(100000, -7));
    EXPECT_EQ(block.SampleRange(0, 199999), (TMinMax<std::int16_t>{-7, 5}));
    copy.Add(32767);
    EXPECT_EQ(copy.SampleRange(0, 200000).Max, 32767);
}

TEST(TBlock, RunSamplesFollowTheRunsAndTheSamples) {
    const std::vector<std::int16_t> v = Noise(50000, 13);
    TBlock block;
    block.AddValues(v);
    const auto expect = [&](const TBlock& b, const std::vector<std::int16_t>& values,
                            const std::vector<TColumnRun>& runs) {
        std::vector<TRunSamples> got;
        b.RunSamples(runs, got);
        ASSERT_EQ(got.size(), runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const TMinMax<std::int16_t> e = BruteRange(values, runs[r].First, runs[r].Last);
            EXPECT_EQ(got[r].First, values[runs[r].First]) << r;
            EXPECT_EQ(got[r].Last, values[runs[r].Last]) << r;
            EXPECT_EQ(got[r].Min, e.Min) << r;
            EXPECT_EQ(got[r].Max, e.Max) << r;
        }
    };
    std::vector<TColumnRun> runs;
    ColumnRunsOf(
        50000, [](int k) { return TBoxerGeometry::CurveX(4, k, 50000, 94); }, runs);
    expect(block, v, runs);
    expect(block, v, runs); // kept from the first call
    // Other columns (the block drawn in another cell), then the first ones again.
    std::vector<TColumnRun> other;
    ColumnRunsOf(
        50000, [](int k) { return TBoxerGeometry::CurveX(103, k, 50000, 31); }, other);
    expect(block, v, other);
    expect(block, v, runs);
    // Columns of a wide pane, few samples each: answered, but not kept beside the block.
    const std::size_t before = block.SummaryBytes();
    std::vector<TColumnRun> wide;
    ColumnRunsOf(
        50000, [](int k) { return TBoxerGeometry::CurveX(4, k, 50000, 9000); }, wide);
    expect(block, v, wide);
    EXPECT_LT(block.SummaryBytes(), before);
    EXPECT_LT(block.SummaryBytes(), 50000u * 2 / 8);
    // New samples of the same count: the kept answer goes with the old ones.
    const std::vector<std::int16_t> w = Noise(50000, 14);
    block.Clear();
    block.AddValues(w);
    expect(block, w, runs);
    // Short blocks give the same from their samples.
    TBlock small;
    small.AddValues({4, -1, 7, 7, 2, 0});
    expect(small, {4, -1, 7, 7, 2, 0}, {{0, 0, 2}, {1, 3, 5}});
    std::vector<TRunSamples> out;
    EXPECT_THROW(small.RunSamples({{0, 4, 6}}, out), EDataListError);
    EXPECT_THROW(small.RunSamples({{0, 3, 2}}, out), EDataListError);
}

TEST(TBlock, ShortBlocksKeepNoSummary) {
    TBlock block;
    block.AddValues({3, -2, 9, 9, 1});
    EXPECT_EQ(block.SampleRange(1, 3), (TMinMax<std::int16_t>{-2, 9}));
    EXPECT_FALSE(block.HasSummary());
}
