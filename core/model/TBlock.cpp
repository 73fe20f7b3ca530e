// TBlock: copying, time and index conversion and the view transform.
#include "core/model/TBlock.h"

#include "core/base/Errors.h"
#include "core/model/Nearest.h"
#include "core/model/SampleRun.h"

#include <algorithm>
#include <cmath>

void TBlock::Assign(const TBlock& source) {
    if (this == &source) return;
    Clear();
    Time = source.Time;
    StartMs = source.StartMs;
    Duration = source.Duration;
    Scale = source.Scale;
    Offset = source.Offset;
    DisplayCounts = source.DisplayCounts;
    Display = source.Display;
    Channel = source.Channel;
    Comment = source.Comment;
    Selected = source.Selected;
    CopyItemsByAdding(source);
}

double TBlock::TimeOf(int index) const {
    const int n = Count();
    if (index < 0 || index > n - 1) Error();
    return Divide(index, n - 1) * Duration;
}

int TBlock::IndexOf(double time) const {
    const int last = Count() - 1;
    std::int64_t result;
    if (NearestReal(time) > Duration) {
        result = last;
    } else {
        result = Nearest(Divide(time, Duration) * last);
        if (result > last) result = last;
    }
    if (result < 0) result = 0;
    return static_cast<int>(result);
}

int TBlock::ClampRound(int low, int high, double x) const {
    if (low > high) Error();
    const double r = NearestReal(x);
    if (std::isnan(r)) return low;
    if (r < low) return low;
    if (r > high) return high;
    return static_cast<int>(r);
}

TCurveTransform TBlock::CurveTransform(TViewType view, double gain, TFrameSpan baseFrame,
                                       TFrameSpan normFrame, int height) const {
    TCurveTransform t;
    t.Height = height;
    t.Middle = height / 2.0;
    t.K = gain * height / DisplayCounts;
    if (view != dvReal) {
        // The mean of the baseline window, which must not run backwards.
        if (baseFrame.Finish < baseFrame.Start) Error();
        t.Base = RunMean(*this, IndexOf(baseFrame.Start), IndexOf(baseFrame.Finish));
    }
    if (view == dvNorP || view == dvNorN) {
        // Any failure of the factor (an extreme equal to the baseline, an index error) draws a
        // flat line on the middle row.
        try {
            const int a = IndexOf(normFrame.Start);
            const int b = IndexOf(normFrame.Finish);
            const double extreme =
                Get(view == dvNorP ? RunFirstMax(*this, a, b) : RunFirstMin(*this, a, b));
            t.K = Divide(gain * 0.45 * height, std::fabs(extreme - t.Base));
        } catch (const std::exception&) {
            t.K = 0.0;
        }
    }
    // Each row is limited to 0 .. height, which a negative height cannot be.
    if (height < 0 && Count() > 0) Error();
    return t;
}

TCurveTransform TBlock::CurveTransform(TViewType view, double gain, TFrameSpan baseFrame,
                                       TFrameSpan normFrame, int height,
                                       const TDisplayScale& scale) const {
    if (DrawsRawCounts() || !scale.Physical() || (view != dvReal && view != dvLine))
        return CurveTransform(view, gain, baseFrame, normFrame, height);
    TCurveTransform t;
    t.Height = height;
    t.Middle = height / 2.0;
    // Pixels per physical unit, and per raw count of this block.
    const double perUnit = gain * height / scale.Span;
    t.K = Scale / 4096.0 * perUnit;
    if (view == dvReal) {
        // Row of a physical value v: Middle - (v - Center) x perUnit, with v = s x Scale / 4096 +
        // Offset; a raw 0 (the value Offset) moves off the middle row, which holds for a block of
        // any step, Scale 0 included.
        t.Middle -= (Offset - scale.Center) * perUnit;
    } else {
        t.Base = RunMean(*this, IndexOf(baseFrame.Start), IndexOf(baseFrame.Finish));
    }
    if (height < 0 && Count() > 0) Error();
    return t;
}

void TBlock::GetCurve(TViewType view, double gain, TFrameSpan baseFrame, TFrameSpan normFrame,
                      int height, TData* curve) const {
    GetCurve(view, gain, baseFrame, normFrame, height, TDisplayScale{}, curve);
}

void TBlock::GetCurve(TViewType view, double gain, TFrameSpan baseFrame, TFrameSpan normFrame,
                      int height, const TDisplayScale& scale, TData* curve) const {
    if (curve == nullptr) Error();
    const int n = Count();
    curve->Clear();
    curve->SetCapacity(n);
    const TCurveTransform t = CurveTransform(view, gain, baseFrame, normFrame, height, scale);
    const std::int16_t* samples = Items();
    for (int i = 0; i < n; ++i) curve->Add(static_cast<std::int16_t>(t.Row(samples[i])));
}

TSampleExtremes TBlock::SampleRange(int first, int last) const {
    Get(first);
    Get(last);
    if (last < first) RangeError();
    const int n = Count();
    if (n < kSummaryMinSamples) return TMinMaxPyramid<std::int16_t>::Scan(Items(), first, last + 1);
    return m_Summary.Range(Items(), n, first, last);
}

void TBlock::RunSamples(const std::vector<TColumnRun>& runs, std::vector<TRunSamples>& out) const {
    const int n = Count();
    for (const TColumnRun& run : runs)
        if (run.First < 0 || run.Last < run.First || run.Last >= n) RangeError();
    if (n >= kSummaryMinSamples) {
        m_Summary.RunSamples(Items(), n, runs, out);
        return;
    }
    const std::int16_t* values = Items();
    out.resize(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const TColumnRun& run = runs[r];
        const TSampleExtremes e =
            TMinMaxPyramid<std::int16_t>::Scan(values, run.First, run.Last + 1);
        out[r] = {values[run.First], values[run.Last], e.Min, e.Max};
    }
}
