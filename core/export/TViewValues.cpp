// TViewValues: the per-block terms of a view, measured once.
#include "core/export/TViewValues.h"

#include "core/base/Errors.h"
#include "core/export/ExportPreparation.h"
#include "core/measure/WindowStatistics.h"

#include <string>

namespace {

// Prepares what the header's conversions need for one block, so that each sample costs only a
// little arithmetic. The constructor measures the baseline mean and, for a normalised view, the
// distance from it to the extreme of the other window; a failure on the way is rethrown with the
// block's position.
[[noreturn]] void BlockFault(std::int64_t numberInBox, const std::exception& error) {
    throw EExportError("block " + std::to_string(numberInBox) + ": " + error.what());
}

} // namespace

TViewValues::TViewValues(const TBlock& block, std::int64_t numberInBox,
                         const TViewSettings& settings)
    : m_View(settings.View), m_Scale(block.Scale), m_Offset(block.Offset) {
    try {
        // The real view uses no window, so a bad baseline window cannot make it fail.
        if (m_View == dvReal) return;
        m_Base = Mean(block, settings.BaseFrame);
        if (m_View == dvNorP) {
            m_Denominator = MaxValue(block, settings.NormFrame) - m_Base;
            // Thrown inside the try, so this error gains the block's position as well.
            if (m_Denominator == 0.0) throw EDivisionByZero();
        } else if (m_View == dvNorN) {
            m_Denominator = m_Base - MinValue(block, settings.NormFrame);
            if (m_Denominator == 0.0) throw EDivisionByZero();
        }
    } catch (const std::exception& error) {
        BlockFault(numberInBox, error);
    }
}
