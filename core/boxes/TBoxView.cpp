// TBoxView: the gains of the views, the scale a box's panes share, the fit and the gain scale.
#include "core/boxes/TBoxView.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// The ends of the gain scale, and the smallest and largest gain a fit gives.
constexpr double kLowestGain = 0.001;
constexpr double kHighestGain = 1000000.0;
// The steps of the gain scale within one decade.
constexpr double kMantissas[] = {1.0, 1.5, 2.0, 3.0, 5.0, 7.0};
// Relative slack of the comparisons on the gain scale, so that a value a rounding away from a
// step counts as that step.
constexpr double kSlack = 1e-9;

// 10^k, exact for the exponents of the gains.
double PowerOf10(int k) {
    return std::pow(10.0, k);
}

// m x 10^k, rounded once (m / 10^-k below 1, so that 0.15 is the nearest double to it).
double Scaled(double m, int k) {
    return k >= 0 ? m * PowerOf10(k) : m / PowerOf10(-k);
}

// gain rounded down to two significant digits, within the gains a fit gives.
double RoundDownTwoDigits(double gain) {
    gain = std::clamp(gain, kLowestGain, kHighestGain);
    const int e = static_cast<int>(std::floor(std::log10(gain)));
    // The two digits as a whole number (10 .. 99); a gain a rounding below a whole number of them
    // (0.9 x 1.1111 / 1) counts as that number.
    const double digits = std::floor(gain * Scaled(1.0, 1 - e) * (1 + kSlack));
    return Scaled(digits, e - 1);
}

// The smallest and largest sample of a block with samples, from its summary when it holds one.
TSampleExtremes ExtremesOf(const TBlock& block) {
    const int n = block.Count();
    if (block.HasSummary()) return block.SampleRange(0, n - 1);
    return TMinMaxPyramid<std::int16_t>::Scan(block.Items(), 0, n);
}

// The physical values of two raw counts of block, the smaller first.
TMinMax<double> PhysicalRange(const TBlock& block, TSampleExtremes counts) {
    const double a = counts.Min / 4096.0 * block.Scale + block.Offset;
    const double b = counts.Max / 4096.0 * block.Scale + block.Offset;
    return {std::min(a, b), std::max(a, b)};
}

// The baseline that the linearised view puts on the middle row, in raw counts; false when it
// cannot be measured (a window that ends before it starts).
bool BaselineOf(const TBlock& block, TFrameSpan baseFrame, double& base) {
    try {
        base = block.CurveTransform(dvLine, 1.0, baseFrame, baseFrame, 0).Base;
        return std::isfinite(base);
    } catch (const std::exception&) {
        return false;
    }
}

bool Uses(const TBlock* block, bool raw) {
    return block != nullptr && block->Count() > 0 && block->DrawsRawCounts() == raw;
}

void FitReal(TBoxView& view, const TBlockList& blocks, const TDisplayScale& box) {
    if (!box.Physical()) {
        // Raw counts keep raw 0 on the middle row: the largest count reaches kFitShare / 2 of the
        // height from it.
        double most = 0.0;
        for (const auto& block : blocks) {
            if (!block || block->Count() == 0) continue;
            const TSampleExtremes e = ExtremesOf(*block);
            most = std::max(most, std::max(std::abs(int{e.Min}), std::abs(int{e.Max})) /
                                      static_cast<double>(block->DisplayCounts));
        }
        view.Offset = 0.0;
        if (most > 0) view.RealGain = RoundDownTwoDigits(kFitShare / 2 / most);
        return;
    }
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const auto& block : blocks) {
        if (!Uses(block.get(), false)) continue;
        const TMinMax<double> values = PhysicalRange(*block, ExtremesOf(*block));
        low = std::min(low, values.Min);
        high = std::max(high, values.Max);
    }
    if (!(low <= high) || !std::isfinite(high - low)) return;
    view.Offset = (low + high) / 2 - box.Center;
    if (high > low) view.RealGain = RoundDownTwoDigits(kFitShare * box.Span / (high - low));
}

void FitLine(TBoxView& view, const TBlockList& blocks, const TDisplayScale& box,
             TFrameSpan baseFrame) {
    const bool raw = !box.Physical();
    // The largest departure from a baseline: physical units, or for raw counts the share of the
    // block's DisplayCounts.
    double most = 0.0;
    for (const auto& block : blocks) {
        if (!block || block->Count() == 0 || (!raw && block->DrawsRawCounts())) continue;
        double base = 0.0;
        if (!BaselineOf(*block, baseFrame, base)) continue;
        const TSampleExtremes e = ExtremesOf(*block);
        const double counts = std::max(e.Max - base, base - e.Min);
        most = std::max(most, raw ? counts / block->DisplayCounts
                                  : counts * std::fabs(block->Scale) / 4096.0);
    }
    if (!(most > 0) || !std::isfinite(most)) return;
    view.LineGain = RoundDownTwoDigits(kFitShare / 2 * (raw ? 1.0 : box.Span) / most);
}

} // namespace

double TBoxView::GainOf(TViewType view) const {
    switch (view) {
    case dvReal:
        return RealGain;
    case dvLine:
        return LineGain;
    default:
        return NormGain;
    }
}

void TBoxView::SetGainOf(TViewType view, double gain) {
    switch (view) {
    case dvReal:
        RealGain = gain;
        break;
    case dvLine:
        LineGain = gain;
        break;
    default:
        NormGain = gain;
        break;
    }
}

TDisplayScale BoxDisplayScale(const TBlockList& blocks) {
    bool any = false;
    bool same = true;
    TDisplayScale first;
    double low = 0.0;
    double high = 0.0;
    for (const auto& block : blocks) {
        if (!block || block->DrawsRawCounts()) continue;
        const TDisplayScale s = block->DisplayScale();
        if (!s.Physical()) continue;
        const double a = s.Center - s.Span / 2;
        const double b = s.Center + s.Span / 2;
        if (!any) {
            any = true;
            first = s;
            low = a;
            high = b;
            continue;
        }
        same = same && s == first;
        low = std::min(low, a);
        high = std::max(high, b);
    }
    if (!any) return {};
    // The blocks of one channel share their range exactly: it is kept as it is.
    if (same) return first;
    return {(low + high) / 2, high - low};
}

double LongestDuration(const TBlockList& blocks) {
    double longest = 0.0;
    for (const auto& block : blocks)
        if (block && std::isfinite(block->Duration)) longest = std::max(longest, block->Duration);
    return longest;
}

void FitView(TBoxView& view, TViewType kind, const TBlockList& blocks, TFrameSpan baseFrame) {
    switch (kind) {
    case dvReal:
        FitReal(view, blocks, BoxDisplayScale(blocks));
        break;
    case dvLine:
        FitLine(view, blocks, BoxDisplayScale(blocks), baseFrame);
        break;
    default:
        view.NormGain = 1.0;
        break;
    }
}

void FitNewBoxView(TBoxView& view, const TBlockList& blocks, TFrameSpan baseFrame) {
    if (blocks.empty()) return;
    view.Fitted = true;
    const bool recorded = std::any_of(blocks.begin(), blocks.end(), [](const auto& block) {
        return block && !block->DrawsRawCounts();
    });
    // Oskan boxes keep gain 1: their panes span the raw range of the recording.
    if (!recorded) return;
    const TDisplayScale box = BoxDisplayScale(blocks);
    FitReal(view, blocks, box);
    FitLine(view, blocks, box, baseFrame);
    view.NormGain = 1.0;
}

double GeometricGainStep(double gain, int steps) {
    for (int i = 0; i < std::abs(steps); ++i) {
        const bool up = steps > 0;
        if (!std::isfinite(gain)) return gain;
        if (gain == 0) {
            if (!up) return gain;
            gain = 1.0;
            continue;
        }
        const double magnitude = std::fabs(gain);
        // From beyond an end of the scale (a gain of the linear steps) the first step is that end.
        if (up ? magnitude < kLowestGain : magnitude > kHighestGain) {
            gain = std::copysign(up ? kLowestGain : kHighestGain, gain);
            continue;
        }
        const int e = static_cast<int>(std::floor(std::log10(magnitude)));
        double next = magnitude;
        bool found = false;
        for (int k = e - 1; k <= e + 1; ++k)
            for (const double m : kMantissas) {
                const double v = Scaled(m, k);
                if (v < kLowestGain * (1 - kSlack) || v > kHighestGain * (1 + kSlack)) continue;
                const bool beyond =
                    up ? v > magnitude * (1 + kSlack) : v < magnitude * (1 - kSlack);
                if (beyond && (!found || (up ? v < next : v > next))) {
                    next = v;
                    found = true;
                }
            }
        // Past the ends of the scale the gain stays.
        if (!found) return gain;
        gain = std::copysign(next, gain);
    }
    return gain;
}
