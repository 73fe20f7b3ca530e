// TBlock: one recorded sweep (samples, time of day, duration, scale and offset, channel, comment,
// selection mark), its time axis and its view transform.
#pragma once

#include "core/model/TChannelInfo.h"
#include "core/model/TCurveTransform.h"
#include "core/model/TData.h"
#include "core/model/TFrameSpan.h"
#include "core/model/TMinMaxPyramid.h"
#include "core/model/TSampleSummary.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class EBlockError : public std::runtime_error {
public:
    EBlockError() : std::runtime_error("Internal Block Calculations Error") {}

protected:
    // For the block errors of other classes, which carry their own message.
    explicit EBlockError(const char* message) : std::runtime_error(message) {}
};

inline constexpr int kOskanRangeCounts = 4096;
inline constexpr int kFullRangeCounts = 65536;

class TBlock : public TData {
public:
    // Blocks of at least this many samples keep a summary for drawing; shorter ones are read
    // sample by sample, which costs no more than the pixels they are drawn on.
    static constexpr int kSummaryMinSamples = 4096;

    // Days since 30 December 1899; the fraction is the time of day of the recording. NaN for a
    // recording without a valid date and time (shown as a blank time).
    double Time = 0.0;
    // ms from the recording's start to the first sample, exact where the file gives the sweeps'
    // places in the recording; NaN where it does not (Oskan files, whose records each keep a time
    // of day alone).
    double StartMs = std::numeric_limits<double>::quiet_NaN();
    // Time from the first to the last sample, in the abscissa unit (ms): exact, so a real number
    // for most recordings; whole numbers for Oskan files.
    double Duration = 0.0;
    // The ordinate value that a raw sample of 4096 stands for.
    double Scale = 0.0;
    // The physical value of a raw 0 (0 for Oskan files).
    double Offset = 0.0;
    // The raw counts that fill the height of a pane at gain 1 in the real and linearised views:
    // kOskanRangeCounts for Oskan blocks (their samples span -2048 .. 2048), kFullRangeCounts for
    // blocks of 16-bit recordings and computed blocks, whose samples span -32768 .. 32767.
    int DisplayCounts = kOskanRangeCounts;
    // The scale a pane shows the block at in the real and linearised views when it is not the
    // digitizer's range (Offset in the middle, DisplayCounts counts high): the results of the
    // sweep arithmetic hold the range of all the results made together. None (no span) for the
    // blocks of recordings.
    TDisplayScale Display;
    // The channel of the samples; none for Oskan files.
    std::shared_ptr<const TChannelInfo> Channel;
    // At most 20 characters for Oskan files, as bytes from the file.
    std::string Comment;
    bool Selected = false;

    // Makes this block an exact copy of source, selection mark included.
    void Assign(const TBlock& source);

    // The physical units that DisplayCounts raw counts span: a pane's height at gain 1 in the
    // real and linearised views of the block's raw counts (the digitizer's range).
    double DisplayRange() const { return Scale * DisplayCounts / 4096.0; }
    // The scale of the block's own pane: Display when it has one, else the digitizer's range with
    // the physical value of a raw 0 in the middle (a channel of negative step spans it all the
    // same, its counts falling as its values rise).
    TDisplayScale DisplayScale() const {
        return Display.Physical() ? Display : TDisplayScale{Offset, std::fabs(DisplayRange())};
    }
    // Whether the block is drawn in its raw counts whatever the scale of its box: the blocks of
    // Oskan files, which name no channel and span kOskanRangeCounts, each at the step of its own
    // record.
    bool DrawsRawCounts() const { return !Channel && DisplayCounts == kOskanRangeCounts; }

    // TData's own, which also drop the summary of the samples.
    void Clear() {
        m_Summary.Drop();
        TData::Clear();
    }
    void SetCount(int n) {
        m_Summary.Drop();
        TData::SetCount(n);
    }
    void AssignValues(std::span<const std::int16_t> values) {
        m_Summary.Drop();
        TData::AssignValues(values);
    }

    // Physical value of sample i: Get(i) / 4096 * Scale + Offset.
    double PhysicalValue(int index) const { return Get(index) / 4096.0 * Scale + Offset; }
    // Whether the block has a time of day at all.
    bool HasTime() const { return !std::isnan(Time); }

    // Time in ms of sample index: index / (n - 1) * Duration.
    double TimeOf(int index) const;
    // Index of the sample nearest to time (ms), 0 .. n - 1.
    int IndexOf(double time) const;
    // nearest(x) limited to low .. high.
    int ClampRound(int low, int high, double x) const;

    // The time between two samples in ms, Duration / (n - 1), so that sample i lies at i x the
    // interval as TimeOf and IndexOf have it; 0 for a block of fewer than two samples.
    double SampleInterval() const { return Count() > 1 ? Duration / (Count() - 1) : 0.0; }

    // Fills curve with one pixel row per sample (0 = top of an area height pixels high), the raw
    // counts against the block's DisplayCounts.
    void GetCurve(TViewType view, double gain, TFrameSpan baseFrame, TFrameSpan normFrame,
                  int height, TData* curve) const;
    // The same against a physical scale (CurveTransform).
    void GetCurve(TViewType view, double gain, TFrameSpan baseFrame, TFrameSpan normFrame,
                  int height, const TDisplayScale& scale, TData* curve) const;
    // The rows GetCurve gives, as a rule: GetCurve's row of sample i is Row(Get(i)). Fails where
    // GetCurve fails before its first row (the baseline window, a negative height).
    TCurveTransform CurveTransform(TViewType view, double gain, TFrameSpan baseFrame,
                                   TFrameSpan normFrame, int height) const;
    // The rows against scale, the physical scale that the panes of the block's box share: in the
    // real view the physical value scale.Center on the middle row, in the linearised view the
    // baseline there; in both gain x height / scale.Span pixels per physical unit. The normalised
    // views, a block that draws raw counts and a scale without a span give the rows above.
    TCurveTransform CurveTransform(TViewType view, double gain, TFrameSpan baseFrame,
                                   TFrameSpan normFrame, int height,
                                   const TDisplayScale& scale) const;
    // The smallest and largest sample of first .. last (both included), in raw counts; from the
    // summary for a block of kSummaryMinSamples or more (made at the first call). Throws
    // EDataListError when first or last is outside the block or last < first.
    TSampleExtremes SampleRange(int first, int last) const;
    // The first, last, smallest and largest sample of each run, into out, in one pass. A long
    // block keeps the answer for the runs it was last asked for, so that a repaint of the same
    // pixel columns reads no sample. Throws EDataListError for a run outside the block.
    void RunSamples(const std::vector<TColumnRun>& runs, std::vector<TRunSamples>& out) const;
    // Whether the block holds its summary now, and its size in bytes.
    bool HasSummary() const { return m_Summary.Held(); }
    std::size_t SummaryBytes() const { return m_Summary.Bytes(); }

protected:
    [[noreturn]] virtual void Error() const { throw EBlockError(); }

private:
    mutable TSampleSummary m_Summary;
};

// A box's blocks, in order; the list owns them.
using TBlockList = std::vector<std::unique_ptr<TBlock>>;
