// TBlockMeasure: a block made ready for the measurement kinds.
#include "core/measure/TBlockMeasure.h"

#include "core/measure/TMeasureKind.h"
#include "core/measure/WindowStatistics.h"

// The baseline mean is taken in raw counts before any member is set, so when Mean throws no object
// comes into being.
TBlockMeasure::TBlockMeasure(const TBlock& block, TFrameSpan baselineSpan,
                             const TMeasureOptions& options)
    : TBlockMeasure(block, Mean(block, baselineSpan), options) {}

TBlockMeasure::TBlockMeasure(const TBlock& block, double baselineCounts,
                             const TMeasureOptions& options)
    : m_Block(block), m_Options(options), m_BaselineCounts(baselineCounts) {}

// The same order of operations as TCountValues uses for a sample: 2048 counts with Scale 100 and
// Offset 0 give 50.
double TBlockMeasure::Baseline() const {
    return m_BaselineCounts / 4096.0 * m_Block.Scale + m_Block.Offset;
}

TCountValues TBlockMeasure::Values() const {
    return {m_Block.Items(), static_cast<std::size_t>(m_Block.Count()), m_Block.Scale,
            m_Block.Offset};
}

std::optional<TSampleWindow> TBlockMeasure::Window(TFrameSpan span) const {
    // m_Span is empty until the first call, so that call computes. A span without samples is
    // remembered too, as an empty window. The cache is keyed by the span alone, so the block must
    // not change while it is in use.
    if (m_Span == span) return m_Window;
    std::optional<TSampleWindow> window;
    if (m_Block.Count() > 0) {
        // IndexOf may throw (a block of no duration): then nothing is kept.
        const int first = m_Block.IndexOf(span.Start);
        const int last = m_Block.IndexOf(span.Finish);
        // Equal indices are a valid window of one sample.
        if (last >= first) window = TSampleWindow{first, last};
    }
    m_Span = span;
    m_Window = window;
    return window;
}

// The reference is to the one peak kept here: a call with another window overwrites what it shows.
// Different spans that cover the same samples share a peak.
const TPeak& TBlockMeasure::Peak(TSampleWindow window) const {
    if (m_PeakWindow != window) {
        m_Peak = FindPeak(Values(), window, Baseline(), m_Options);
        m_PeakWindow = window;
    }
    return m_Peak;
}

double TBlockMeasure::Measure(int kind, TFrameSpan span) const {
    const TMeasureKind* row = MeasureKindOf(kind);
    return row != nullptr ? row->Measure(*this, span) : NoMeasure(m_Block, span);
}
