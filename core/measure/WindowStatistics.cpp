// The window statistics of a block in raw counts.
#include "core/measure/WindowStatistics.h"

#include "core/model/SampleRun.h"

double Mean(const TBlock& block, TFrameSpan span) {
    // A window whose Finish equals its Start passes and gives the mean of that single sample; only
    // a window that runs backwards is refused.
    if (span.Finish < span.Start) throw EBlockError();
    return RunMean(block, block.IndexOf(span.Start), block.IndexOf(span.Finish));
}

int IndexOfMax(const TBlock& block, TFrameSpan span) {
    return RunFirstMax(block, block.IndexOf(span.Start), block.IndexOf(span.Finish));
}

double MaxValue(const TBlock& block, TFrameSpan span) {
    return block.Get(IndexOfMax(block, span));
}

int IndexOfMin(const TBlock& block, TFrameSpan span) {
    return RunFirstMin(block, block.IndexOf(span.Start), block.IndexOf(span.Finish));
}

double MinValue(const TBlock& block, TFrameSpan span) {
    return block.Get(IndexOfMin(block, span));
}

double MinInMax(const TBlock& block, TFrameSpan span) {
    const int m = IndexOfMin(block, span);
    // The split goes through a time, which MaxValue turns back into an index for both halves.
    const double tm = block.TimeOf(m);
    const double vm = block.Get(m);
    // Both halves hold the minimum's own sample, so neither maximum lies below it.
    const double left = MaxValue(block, MakeFrameSpan(span.Start, tm));
    const double right = MaxValue(block, MakeFrameSpan(tm, span.Finish));
    // With a minimum of 4 between maxima of 10 and 14 the result is 4 - 12 = -8. A minimum on the
    // window's first sample is its own left maximum: 4, 4 and 14 give -5.
    return vm - (left + right) / 2;
}

double NoMeasure(const TBlock&, TFrameSpan) {
    return 0.0;
}
