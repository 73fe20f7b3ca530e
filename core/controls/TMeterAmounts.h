// TMeterAmounts: the progress meter's Completed, Total and Percent and the rules that tie them.
#pragma once

#include <cstdint>

// Completed never exceeds Total, Total is never 0 and Percent is Completed * 100 div Total
// (truncated toward zero). There is no lower limit: a negative Completed or Percent stays negative.
// Each setter returns whether the meter must repaint.
class TMeterAmounts {
public:
    std::int32_t Completed() const { return m_Completed; }
    std::int32_t Total() const { return m_Total; }
    std::int16_t Percent() const { return m_Percent; }

    // If the value differs: Completed := min(value, Total), Percent recomputed. True only when the
    // whole percentage changed, so a long job repaints at most about a hundred times.
    bool SetCompleted(std::int32_t value);
    // If the value differs: Total := value (0 becomes 1), Completed limited again and Percent
    // recomputed. True when the percentage changed.
    bool SetTotal(std::int32_t value);
    // If the value differs: a value above 100 becomes 100, Completed := Total * Percent div 100.
    // True on any change.
    bool SetPercent(std::int16_t value);

private:
    void Recompute();

    std::int32_t m_Completed = 50;
    std::int32_t m_Total = 100;
    std::int16_t m_Percent = 50;
};
