// SweepFitMarks: the fitted decay curves among the sweep window's marks.
#include "gui/sweep/SweepFitMarks.h"

#include "core/frames/FrameSetFit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

// What a fit depends on: the block's samples and size, the two windows, the model and the
// options. The samples are taken as a digest of the counts the fit and its baseline read, so
// that a block changed in place is fitted anew.
struct TFitKey {
    const TBlock* Block = nullptr;
    int Count = 0;
    double Duration = 0.0, Scale = 0.0, Offset = 0.0;
    TFrameSpan Baseline, Span;
    TDecayModel Model = TDecayModel::Mono;
    TMeasureOptions Options;
    std::uint64_t Digest = 0;
    bool operator==(const TFitKey&) const = default;
};

std::uint64_t CountsDigest(const TBlock& block, TFrameSpan a, TFrameSpan b) {
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    const std::int16_t* counts = block.Items();
    for (const TFrameSpan span : {a, b}) {
        const int first = block.IndexOf(std::min(span.Start, span.Finish));
        const int last = block.IndexOf(std::max(span.Start, span.Finish));
        for (int i = first; i <= last; ++i) {
            hash ^= static_cast<std::uint16_t>(counts[i]);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The last fits made for the marks, the newest first; the windows paint on one thread, the lock
// keeps any other caller safe.
struct TFitCache {
    static constexpr std::size_t kSize = 16;
    std::mutex Lock;
    std::array<std::optional<std::pair<TFitKey, TFrameFit>>, kSize> Entries;

    TFrameFit Fit(const TBlock& block, const TFrameSet& frames, int frame,
                  const TMeasureOptions& options, TDecayModel model) {
        TFitKey key{&block,
                    block.Count(),
                    block.Duration,
                    block.Scale,
                    block.Offset,
                    frames.Frame(0).Span,
                    frames.Frame(frame).Span,
                    model,
                    options,
                    0};
        key.Digest = CountsDigest(block, key.Baseline, key.Span);
        {
            const std::lock_guard<std::mutex> hold(Lock);
            for (const auto& entry : Entries)
                if (entry && entry->first == key) return entry->second;
        }
        TFrameFit fit = FitFrameOfBlock(block, frames, frame, options, model);
        const std::lock_guard<std::mutex> hold(Lock);
        for (std::size_t i = kSize - 1; i > 0; --i) Entries[i] = std::move(Entries[i - 1]);
        Entries[0] = std::make_pair(key, fit);
        return fit;
    }
};

TFitCache& Cache() {
    static TFitCache cache;
    return cache;
}

} // namespace

void AddFitCurve(TSweepMarks& marks, const TBlock& block, const TFrameSet& frames, int frame,
                 const TMeasureOptions& options) {
    const std::optional<TDecayModel> model = FitModelOfKind(frames.Frame(frame).Kind);
    if (!model || block.Count() < 2) return;
    const TFrameFit fit = Cache().Fit(block, frames, frame, options, *model);
    if (!fit.Window || fit.Result.Status != TFitStatus::Ok) return;
    const double dt = block.SampleInterval();
    const int first = fit.Window->First;
    const int samples = fit.Window->Last - first + 1;
    const int points = std::min(samples, kFitCurvePoints);
    std::vector<TSweepPoint> line;
    line.reserve(static_cast<std::size_t>(points));
    const double from = first * dt;
    const double length = (samples - 1) * dt;
    for (int i = 0; i < points; ++i) {
        const double t = points > 1 ? from + length * i / (points - 1) : from;
        line.push_back({t, FittedValue(fit.Result, t)});
    }
    marks.Lines.push_back(std::move(line));
}

TSweepMarkSource FitCurveMarkSource(std::function<TMeasureOptions()> options) {
    return [options = std::move(options)](const TBlock& block, const TFrameSet& frames, int frame) {
        TSweepMarks marks;
        AddFitCurve(marks, block, frames, frame, options ? options() : TMeasureOptions{});
        return marks;
    };
}
