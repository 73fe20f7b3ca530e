// TBlockMeasure: a block made ready for the measurement kinds.
#include "core/measure/TBlockMeasure.h"

#include "core/measure/TMeasureKind.h"
#include "core/measure/WindowStatistics.h"

TBlockMeasure::TBlockMeasure(const TBlock& block, TFrameSpan baselineSpan,
                             const TMeasureOptions& options, std::vector<double>& scratch)
    : TBlockMeasure(block, Mean(block, baselineSpan), options, scratch) {}

TBlockMeasure::TBlockMeasure(const TBlock& block, double baselineCounts,
                             const TMeasureOptions& options, std::vector<double>& scratch)
    : m_Block(block), m_Options(options), m_BaselineCounts(baselineCounts), m_Values(scratch) {}

double TBlockMeasure::Baseline() const {
    return m_BaselineCounts / 4096.0 * m_Block.Scale + m_Block.Offset;
}

std::span<const double> TBlockMeasure::Values() const {
    if (!m_HaveValues) {
        const int n = m_Block.Count();
        m_Values.resize(static_cast<std::size_t>(n));
        const std::int16_t* samples = m_Block.Items();
        const double scale = m_Block.Scale;
        const double offset = m_Block.Offset;
        // As PhysicalValue has it: raw / 4096 * Scale + Offset.
        for (int i = 0; i < n; ++i)
            m_Values[static_cast<std::size_t>(i)] = samples[i] / 4096.0 * scale + offset;
        m_HaveValues = true;
    }
    return {m_Values.data(), static_cast<std::size_t>(m_Block.Count())};
}

std::optional<TSampleWindow> TBlockMeasure::Window(TFrameSpan span) const {
    if (m_Block.Count() == 0) return std::nullopt;
    const int first = m_Block.IndexOf(span.Start);
    const int last = m_Block.IndexOf(span.Finish);
    if (last < first) return std::nullopt;
    return TSampleWindow{first, last};
}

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
