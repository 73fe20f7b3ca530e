// TSweepRange: the zoom and pan steps of the sweep window within their limits.
#include "gui/sweep/TSweepRange.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The size is checked as well as the ends, because two finite ends far enough apart overflow to an
// infinite size.
bool TSweepRange::Usable(TSweepSpan span) {
    return std::isfinite(span.Low) && std::isfinite(span.High) && std::isfinite(span.Size()) &&
           span.Size() > 0.0;
}

// With 0 to 10, a largest size of 4 and fraction 0.25, the anchor is 2.5 and the result 1.5 to
// 5.5.
TSweepSpan TSweepRange::Sized(TSweepSpan span, double low, double high, double fraction) {
    const double size = span.Size();
    // std::clamp needs ordered bounds; if the limits are crossed, the lower one wins.
    const double wanted = std::clamp(size, low, std::max(low, high));
    if (wanted == size) return span;
    const double anchor = span.Low + fraction * size;
    return {anchor - fraction * wanted, anchor - fraction * wanted + wanted};
}

void TSweepRange::SetLimits(const TSweepLimits& limits) {
    m_Limits = limits;
    m_Time = Sized(m_Time, m_Limits.MinTime, m_Limits.MaxTime, 0.5);
    m_Value = Sized(m_Value, m_Limits.MinValue, m_Limits.MaxValue, 0.5);
}

void TSweepRange::SetTime(TSweepSpan time) {
    if (time.High < time.Low) std::swap(time.Low, time.High);
    // A flat span at a finite time is let through and widened to the least size: 5 to 5 with
    // MinTime 1 becomes 4.5 to 5.5.
    if (!Usable(time) && !(std::isfinite(time.Low) && time.Low == time.High)) return;
    m_Time = Sized(time, m_Limits.MinTime, m_Limits.MaxTime, 0.5);
}

void TSweepRange::SetValue(TSweepSpan value) {
    if (value.High < value.Low) std::swap(value.Low, value.High);
    if (!Usable(value) && !(std::isfinite(value.Low) && value.Low == value.High)) return;
    m_Value = Sized(value, m_Limits.MinValue, m_Limits.MaxValue, 0.5);
}

void TSweepRange::ZoomTime(double factor, double anchor) {
    if (!(factor > 0.0) || !std::isfinite(factor) || !std::isfinite(anchor)) return;
    // The anchor's place in the old span also holds in the scaled one, so Sized can keep it fixed
    // when a limit steps in. Zooming 0 to 10 by 0.5 about 2 gives 1 to 6; with MinTime 8 that
    // becomes 0.4 to 8.4.
    const double fraction = (anchor - m_Time.Low) / m_Time.Size();
    const TSweepSpan zoomed{anchor - (anchor - m_Time.Low) * factor,
                            anchor + (m_Time.High - anchor) * factor};
    if (!Usable(zoomed)) return;
    m_Time = Sized(zoomed, m_Limits.MinTime, m_Limits.MaxTime, fraction);
}

void TSweepRange::ZoomValue(double factor, double anchor) {
    if (!(factor > 0.0) || !std::isfinite(factor) || !std::isfinite(anchor)) return;
    const double fraction = (anchor - m_Value.Low) / m_Value.Size();
    const TSweepSpan zoomed{anchor - (anchor - m_Value.Low) * factor,
                            anchor + (m_Value.High - anchor) * factor};
    if (!Usable(zoomed)) return;
    m_Value = Sized(zoomed, m_Limits.MinValue, m_Limits.MaxValue, fraction);
}

void TSweepRange::Pan(double time, double value) {
    const TSweepSpan t{m_Time.Low + time, m_Time.High + time};
    const TSweepSpan v{m_Value.Low + value, m_Value.High + value};
    // Each axis is judged alone, so a shift that overflows one span still moves the other.
    if (Usable(t)) m_Time = t;
    if (Usable(v)) m_Value = v;
}
