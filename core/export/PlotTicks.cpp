// PlotTicks: tick values at round steps, and their texts.
#include "core/export/PlotTicks.h"

#include <cmath>
#include <cstdio>

namespace {

// The smallest step of 1, 2 or 5 times a power of ten that is at least raw.
double RoundStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw * (1 - 1e-12)) return factor * power;
    return 10.0 * power;
}

// Decimals that a step needs: 0.25 -> 2, 0.5 -> 1, 20 -> 0.
int DecimalsOf(double step) {
    for (int decimals = 0; decimals < 12; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled) return decimals;
    }
    return 12;
}

} // namespace

std::vector<double> PlotTicks(double low, double high, int maxTicks) {
    std::vector<double> ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || high < low) return ticks;
    if (high == low) return {low};
    const int most = maxTicks < 1 ? 1 : maxTicks;
    // From the smallest round step that can do, up to the first that gives few enough ticks.
    double step = RoundStep((high - low) / most);
    for (int attempt = 0; attempt < 40; ++attempt) {
        const double first = std::ceil(low / step - 1e-9) * step;
        ticks.clear();
        for (double k = 0;; ++k) {
            const double v = first + k * step;
            if (v > high + step * 1e-9) break;
            // Exactly zero, not a rounding residue of it.
            ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
        }
        if (static_cast<int>(ticks.size()) <= most) break;
        step = RoundStep(step * 1.5); // the next round step
    }
    return ticks;
}

double PlotTickStep(const std::vector<double>& ticks) {
    return ticks.size() < 2 ? 0.0 : ticks[1] - ticks[0];
}

std::string PlotTickText(double value, double step, const std::string& decimalPoint) {
    const int decimals = step > 0 && std::isfinite(step) ? DecimalsOf(step) : 6;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (!(step > 0)) {
        // No step to go by: the value's own digits.
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0') text.pop_back();
            if (text.back() == '.') text.pop_back();
        }
    }
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);
    const auto dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, decimalPoint);
    return text;
}
