// TEventPicker: the events of a detection trace (a criterion, a divided trace), one at each
// stretch above a threshold, the larger of two kept when they come too close.
#pragma once

#include "core/measure/TMeasureOptions.h"

#include <cstdint>
#include <vector>

// A sample of a detection trace that makes an event, with its value there and its sign.
struct TPickedEvent {
    std::int64_t Sample = 0;
    int Sign = 1;
    double Value = 0;
};

class TEventPicker {
public:
    // Up: stretches where the value is at least threshold; Down: where it is at most -threshold;
    // Auto: either. Each stretch gives its largest value (the first of equals) as a candidate; a
    // candidate less than separation samples after the last kept one replaces it when larger and is
    // dropped otherwise. NaN counts as below the threshold.
    TEventPicker(double threshold, TPolarity polarity, std::int64_t separation);

    // The value of the next sample, in order.
    void Add(std::int64_t sample, double value) {
        const double score = ScoreOf(value);
        if (score >= m_Threshold) {
            const int sign = value > 0 ? 1 : -1;
            if (m_Open && sign != m_Best.Sign) Close();
            if (!m_Open || score > m_BestScore) {
                m_Best = {sample, sign, value};
                m_BestScore = score;
            }
            m_Open = true;
        } else if (m_Open) {
            Close();
        }
    }
    // The events once every sample has been added, in order of their samples.
    std::vector<TPickedEvent> Finish();

private:
    double ScoreOf(double value) const {
        switch (m_Polarity) {
        case TPolarity::Up:
            return value;
        case TPolarity::Down:
            return -value;
        default:
            return value < 0 ? -value : value;
        }
    }
    void Close();

    double m_Threshold;
    TPolarity m_Polarity;
    std::int64_t m_Separation;
    bool m_Open = false;
    TPickedEvent m_Best;
    double m_BestScore = 0;
    std::vector<TPickedEvent> m_Kept;
    std::vector<double> m_KeptScores;
};
