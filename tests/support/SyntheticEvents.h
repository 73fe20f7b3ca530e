// Synthetic traces for the event detectors' tests and benchmark: reproducible Gaussian noise
// (splitmix64 and the Box-Muller transform, the same numbers on every platform's library), events
// of the template's shape at seeded onsets, and the trace cut into the blocks of a gap-free
// recording.
#pragma once

#include "core/model/TBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

class TSeededNoise {
public:
    explicit TSeededNoise(std::uint64_t seed) : m_State(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Standard normal.
    double Gaussian() {
        if (m_HaveSpare) {
            m_HaveSpare = false;
            return m_Spare;
        }
        const double u = 1.0 - Uniform(); // (0, 1]
        const double v = Uniform();
        const double r = std::sqrt(-2.0 * std::log(u));
        m_Spare = r * std::sin(2 * std::numbers::pi * v);
        m_HaveSpare = true;
        return r * std::cos(2 * std::numbers::pi * v);
    }

private:
    std::uint64_t m_State;
    bool m_HaveSpare = false;
    double m_Spare = 0;
};

struct TSyntheticEvent {
    std::int64_t Onset = 0; // sample
    double Amplitude = 0;   // signed, in the trace's unit
};

// Onsets over samples: gaps of minGap plus an exponential of mean extraGap samples, amplitudes
// uniform in lowest .. highest, each sign equally likely when bothSigns.
inline std::vector<TSyntheticEvent> SyntheticOnsets(std::uint64_t seed, std::int64_t samples,
                                                    std::int64_t minGap, double extraGap,
                                                    double lowest, double highest, bool bothSigns) {
    TSeededNoise noise(seed);
    std::vector<TSyntheticEvent> events;
    double at = static_cast<double>(minGap) * noise.Uniform();
    while (true) {
        at += static_cast<double>(minGap) - extraGap * std::log(1.0 - noise.Uniform());
        const auto onset = static_cast<std::int64_t>(at);
        if (onset >= samples - minGap) break;
        double a = lowest + (highest - lowest) * noise.Uniform();
        if (bothSigns && noise.Uniform() < 0.5) a = -a;
        events.push_back({onset, a});
    }
    return events;
}

// baseline + sigma x white Gaussian noise + each event as amplitude x the template curve from its
// onset (its tail to the trace's end, scaled to a peak of 1).
inline std::vector<double> SyntheticTrace(std::int64_t samples, double dt, double tauRise,
                                          double tauDecay,
                                          const std::vector<TSyntheticEvent>& events, double sigma,
                                          std::uint64_t seed, double baseline = 0) {
    std::vector<double> y(static_cast<std::size_t>(samples));
    TSeededNoise noise(seed);
    for (double& v : y) v = baseline + sigma * noise.Gaussian();
    const double tp = tauRise * std::log1p(tauDecay / tauRise);
    const double peak = -std::expm1(-tp / tauRise) * std::exp(-tp / tauDecay);
    // The tail is followed until it is below 1e-12 of the amplitude.
    const auto tail = static_cast<std::int64_t>(std::ceil(28 * tauDecay / dt));
    for (const TSyntheticEvent& e : events)
        for (std::int64_t k = 0; k < tail && e.Onset + k < samples; ++k) {
            const double t = static_cast<double>(k) * dt;
            y[static_cast<std::size_t>(e.Onset + k)] +=
                e.Amplitude * -std::expm1(-t / tauRise) * std::exp(-t / tauDecay) / peak;
        }
    return y;
}

// The values as the blocks of a gap-free recording, each of segment samples (the last one what is
// left), sample i at i x dt ms; raw counts of step units each (Scale = 4096 x step).
inline TBlockList SegmentBlocks(const std::vector<double>& values, double dt, std::int64_t segment,
                                double step) {
    TBlockList blocks;
    const auto n = static_cast<std::int64_t>(values.size());
    for (std::int64_t first = 0; first < n; first += segment) {
        const std::int64_t count = std::min(segment, n - first);
        auto block = std::make_unique<TBlock>();
        block->SetCapacity(static_cast<int>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            const double raw = std::round(values[static_cast<std::size_t>(first + i)] / step);
            block->Add(static_cast<std::int16_t>(std::clamp(raw, -32768.0, 32767.0)));
        }
        block->Scale = 4096.0 * step;
        block->Duration = static_cast<double>(count - 1) * dt;
        block->StartMs = static_cast<double>(first) * dt;
        block->DisplayCounts = kFullRangeCounts;
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// How a detection compares with the events made: those found within tolerance ms of their onset
// with their sign, and the events found that match none.
struct TDetectionScore {
    std::size_t Found = 0;
    std::size_t False = 0;
};
// found: the onsets (ms from the trace's first sample) and signs detected, in order.
inline TDetectionScore ScoreDetection(const std::vector<TSyntheticEvent>& made, double dt,
                                      const std::vector<std::pair<double, int>>& found,
                                      double tolerance) {
    TDetectionScore score;
    std::vector<bool> used(found.size());
    std::size_t from = 0;
    for (const TSyntheticEvent& e : made) {
        const double at = static_cast<double>(e.Onset) * dt;
        while (from < found.size() && found[from].first < at - tolerance) ++from;
        for (std::size_t k = from; k < found.size() && found[k].first <= at + tolerance; ++k)
            if (!used[k] && (found[k].second > 0) == (e.Amplitude > 0)) {
                used[k] = true;
                ++score.Found;
                break;
            }
    }
    for (bool u : used) score.False += u ? 0 : 1;
    return score;
}
