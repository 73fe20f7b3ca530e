// TEventPicker: candidates of the stretches above the threshold, spaced by their separation.
#include "core/measure/events/TEventPicker.h"

// Close settles the open stretch's best sample against the last kept event, and Finish closes a
// stretch still open when the samples run out.
TEventPicker::TEventPicker(double threshold, TPolarity polarity, std::int64_t separation)
    : m_Threshold(threshold), m_Polarity(polarity), m_Separation(separation) {}

void TEventPicker::Close() {
    m_Open = false;
    // With a separation of 10, a best at 105 competes with one kept at 100, while one at 110 is
    // kept beside it; on equal scores the earlier stays.
    if (!m_Kept.empty() && m_Best.Sample - m_Kept.back().Sample < m_Separation) {
        if (m_BestScore > m_KeptScores.back()) {
            m_Kept.back() = m_Best;
            m_KeptScores.back() = m_BestScore;
        }
        return;
    }
    m_Kept.push_back(m_Best);
    m_KeptScores.push_back(m_BestScore);
}

std::vector<TPickedEvent> TEventPicker::Finish() {
    if (m_Open) Close();
    m_KeptScores.clear();
    return std::move(m_Kept);
}
