// Synthetic recordings made up from a seed.
#include "core/datafiles/oskan/SynthRecording.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// splitmix64: a small generator whose output is the same on every platform.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : m_State(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_State += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Roughly normal with mean 0 and deviation 1 (sum of twelve uniforms).
    double Normal() {
        double sum = 0;
        for (int i = 0; i < 12; ++i) sum += Uniform();
        return sum - 6.0;
    }

private:
    std::uint64_t m_State;
};

double Gauss(double t, double centre, double width) {
    const double x = (t - centre) / width;
    return std::exp(-0.5 * x * x);
}

} // namespace

TOskanRecord SynthRecord(const TSynthOptions& options, std::int64_t index) {
    TRandom random(options.Seed * 0x100000001B3ULL + static_cast<std::uint64_t>(index) * 0x9E37ULL +
                   17);
    TOskanRecord record;
    const double duration = options.DurationMs;
    // The response drifts slowly over the blocks and varies a little from sweep to sweep.
    const double drift = 0.75 + 0.25 * std::sin(static_cast<double>(index) / 40.0);
    const double amplitude = drift * (1.0 + 0.05 * random.Normal());
    const double latency = 6.0 + 0.3 * random.Normal();
    for (int i = 0; i < kRecordSamples; ++i) {
        const double t = i * duration / (kRecordSamples - 1);
        double v = 1700.0 * Gauss(t, 1.0, 0.15);                // stimulus artefact
        v -= 1100.0 * amplitude * Gauss(t, latency, 1.6);       // negative peak
        v += 450.0 * amplitude * Gauss(t, latency + 14.0, 6.0); // slower positive wave
        v += 35.0 * random.Normal();                            // noise
        record.Samples[i] =
            static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
    record.Duration2 = 2 * options.DurationMs;
    record.G = 100;
    record.A = 5; // Scale 10: a raw 4096 stands for 10 mV
    const std::int64_t seconds = (10 * 3600 + 5 * index) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    record.TimeText = text;
    record.Comment = "synthetic #" + std::to_string(index + 1);
    return record;
}

void WriteSynthRecording(std::ostream& out, const TSynthOptions& options) {
    if (options.DurationMs < 1 || options.DurationMs > 32767)
        throw std::invalid_argument("the duration must lie between 1 and 32767 ms");
    if (options.Blocks < 0)
        throw std::invalid_argument("the number of blocks must not be negative");
    constexpr std::int64_t kChunk = 256;
    std::vector<std::uint8_t> buffer(kChunk * kRecordSize);
    for (std::int64_t first = 0; first < options.Blocks; first += kChunk) {
        const std::int64_t n = std::min(kChunk, options.Blocks - first);
        for (std::int64_t i = 0; i < n; ++i)
            EncodeOskanRecord(SynthRecord(options, first + i), buffer.data() + i * kRecordSize);
        out.write(reinterpret_cast<const char*>(buffer.data()), n * kRecordSize);
        // A full disk ends the run at once rather than after every block has been made.
        if (!out) return;
    }
}

void WriteSynthRecording(const std::filesystem::path& fileName, const TSynthOptions& options) {
    WriteFileAtomically(fileName, [&](std::ostream& out) { WriteSynthRecording(out, options); });
}
