// TViewValues: the value of a sample in one of the four views, as the blocks export writes and
// the overlay plot draws it.
#pragma once

#include "core/export/TExpoBlock.h"
#include "core/export/TViewSettings.h"

#include <algorithm>
#include <cstdint>

// The value of one sample s of block in a view, as the blocks export writes and the overlay plot
// draws it: s / 4096 * Scale (dvReal), (s - B) / 4096 * Scale (dvLine, B the mean of BaseFrame),
// (s - B) / (MaxValue(NormFrame) - B) (dvNorP) or (s - B) / (B - MinValue(NormFrame)) (dvNorN),
// the two normalised views limited to -2 .. 2. The per-block terms are measured once.
class TViewValues {
public:
    // Throws EExportError naming the block's position when a measurement fails, among them a
    // normalised view whose denominator is zero ("block 3: Floating point division by zero").
    TViewValues(const TExpoBlock& block, const TViewSettings& settings)
        : TViewValues(block, block.NumberInBox, settings) {}
    TViewValues(const TBlock& block, std::int64_t numberInBox, const TViewSettings& settings);
    double operator()(std::int16_t sample) const {
        switch (m_View) {
        case dvReal:
            return sample / 4096.0 * m_Scale + m_Offset;
        case dvLine:
            return (sample - m_Base) / 4096.0 * m_Scale;
        default:
            return std::clamp((sample - m_Base) / m_Denominator, -2.0, 2.0);
        }
    }

    // The values of count samples into values, the view chosen once for all of them.
    void Transform(const std::int16_t* samples, int count, double* values) const {
        switch (m_View) {
        case dvReal:
            for (int i = 0; i < count; ++i) values[i] = samples[i] / 4096.0 * m_Scale + m_Offset;
            break;
        case dvLine:
            for (int i = 0; i < count; ++i) values[i] = (samples[i] - m_Base) / 4096.0 * m_Scale;
            break;
        default:
            for (int i = 0; i < count; ++i)
                values[i] = std::clamp((samples[i] - m_Base) / m_Denominator, -2.0, 2.0);
            break;
        }
    }

private:
    TViewType m_View;
    double m_Base = 0.0;
    double m_Scale = 0.0;
    double m_Offset = 0.0;
    double m_Denominator = 1.0;
};
