// TBlockMeasure: one block made ready for the measurement kinds: its baseline, its physical
// values and sample interval, the samples a frame's window covers and the peak found in it.
#pragma once

#include "core/measure/Kinetics.h"
#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"

#include <optional>

class TBlockMeasure {
public:
    // block measured against the mean of baselineSpan (frame 0's window), which is taken here:
    // it throws as Mean does (EBlockError for a window that runs backwards, EDataListError for a
    // block without samples). The block must outlive this object.
    TBlockMeasure(const TBlock& block, TFrameSpan baselineSpan, const TMeasureOptions& options);
    // The same with the baseline mean in raw counts already taken.
    TBlockMeasure(const TBlock& block, double baselineCounts, const TMeasureOptions& options);
    TBlockMeasure(const TBlockMeasure&) = delete;
    TBlockMeasure& operator=(const TBlockMeasure&) = delete;

    const TBlock& Block() const { return m_Block; }
    const TMeasureOptions& Options() const { return m_Options; }
    // The baseline mean in raw counts (the existing kinds' arithmetic) and as a physical value.
    double BaselineCounts() const { return m_BaselineCounts; }
    double Baseline() const;
    // The physical value of every sample, raw x Scale / 4096 + Offset, as it is read.
    TCountValues Values() const;
    // ms between two samples (Duration / (n - 1); 0 for one sample).
    double SampleInterval() const { return m_Block.SampleInterval(); }
    // The samples IndexOf(Start) .. IndexOf(Finish); none when the window runs backwards.
    std::optional<TSampleWindow> Window(TFrameSpan span) const;
    // The peak in a window, kept for the next kind measured in the same window.
    const TPeak& Peak(TSampleWindow window) const;

    // The value of kind in the window span before the export's Negate and factor: the row's
    // measurement of the kinds table; 0 for a kind beyond it.
    double Measure(int kind, TFrameSpan span) const;

private:
    const TBlock& m_Block;
    TMeasureOptions m_Options;
    double m_BaselineCounts = 0;
    // The window of the last span asked for: the frames of a set often share one.
    mutable std::optional<TFrameSpan> m_Span;
    mutable std::optional<TSampleWindow> m_Window;
    mutable std::optional<TSampleWindow> m_PeakWindow;
    mutable TPeak m_Peak;
};
