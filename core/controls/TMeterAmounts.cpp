// TMeterAmounts: the meter's amount rules. Products are taken in 64 bits: Completed * 100 of a
// job of more than 21 million steps would not fit in 32.
#include "core/controls/TMeterAmounts.h"

#include <algorithm>

void TMeterAmounts::Recompute() {
    if (m_Completed > m_Total) m_Completed = m_Total;
    const std::int64_t percent = std::int64_t{m_Completed} * 100 / m_Total;
    // Only a negative Completed can leave the 16-bit range; it saturates instead of wrapping.
    m_Percent = static_cast<std::int16_t>(std::clamp<std::int64_t>(percent, -32768, 100));
}

bool TMeterAmounts::SetCompleted(std::int32_t value) {
    if (value == m_Completed) return false;
    const std::int16_t old = m_Percent;
    m_Completed = value;
    Recompute();
    return m_Percent != old;
}

bool TMeterAmounts::SetTotal(std::int32_t value) {
    if (value == m_Total) return false;
    const std::int16_t old = m_Percent;
    m_Total = value == 0 ? 1 : value;
    Recompute();
    return m_Percent != old;
}

bool TMeterAmounts::SetPercent(std::int16_t value) {
    if (value == m_Percent) return false;
    m_Percent = std::min<std::int16_t>(value, 100);
    m_Completed = static_cast<std::int32_t>(std::int64_t{m_Total} * m_Percent / 100);
    return true;
}
