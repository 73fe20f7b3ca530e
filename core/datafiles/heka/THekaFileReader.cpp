// THekaFileReader: the bundle's layout, then each block's samples read in large pieces straight
// into the block's storage, allocated once at their exact size.
#include "core/datafiles/heka/THekaFileReader.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/TReadOnlyFile.h"
#include "core/datafiles/heka/HekaNumbers.h"
#include "core/datafiles/heka/THekaLayout.h"
#include "core/model/TSampleDealer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kChunkBytes = 1 << 20;

// One open bundle with its layout and the blocks it makes: block i is sweep i - First(b) of the
// box b whose run holds i.
class THekaRecording {
public:
    explicit THekaRecording(const std::filesystem::path& fileName)
        : m_Name(fileName), m_File(fileName), m_Layout(ReadHekaLayout(m_File, fileName)) {
        std::int64_t first = 0;
        for (std::size_t b = 0; b < m_Layout.Boxes.size(); ++b) {
            const THekaBoxLayout& box = m_Layout.Boxes[b];
            auto info = std::make_shared<TChannelInfo>();
            info->Index = static_cast<int>(b);
            info->Name = box.Name;
            info->Unit = box.Unit;
            info->RateHz = 1000.0 / box.Blocks.front().IntervalMs;
            m_Infos.push_back(std::move(info));
            m_First.push_back(first);
            first += static_cast<std::int64_t>(box.Blocks.size());
        }
        m_First.push_back(first);
        m_Steps.resize(m_Layout.Boxes.size());
        ::posix_fadvise(m_File.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const THekaLayout& Layout() const { return m_Layout; }
    int Boxes() const { return static_cast<int>(m_Layout.Boxes.size()); }
    std::int64_t Blocks() const { return m_First.back(); }
    std::int64_t First(int box) const { return m_First[static_cast<std::size_t>(box)]; }
    // The box whose run of blocks holds block i.
    int BoxOf(std::int64_t i) const {
        return static_cast<int>(std::upper_bound(m_First.begin(), m_First.end(), i) -
                                m_First.begin()) -
               1;
    }
    const THekaTraceLayout& Trace(int box, std::int64_t k) const {
        return m_Layout.Boxes[static_cast<std::size_t>(box)].Blocks[static_cast<std::size_t>(k)];
    }

    // The physical units of one count of a block of reals or 32-bit counts of the box: the
    // largest magnitude of those blocks is 32767 counts. Reads their samples at the first call.
    double Step(int box) {
        std::optional<double>& step = m_Steps[static_cast<std::size_t>(box)];
        if (!step) {
            const THekaBoxLayout& b = m_Layout.Boxes[static_cast<std::size_t>(box)];
            double maxAbs = 0;
            for (const THekaTraceLayout& t : b.Blocks)
                if (t.Format != EHekaDataFormat::Int16)
                    WalkValues(t, b.UnitFactor,
                               [&](double v) { maxAbs = std::max(maxAbs, std::fabs(v)); });
            step = FloatStep(maxAbs);
        }
        return *step;
    }

    // The scaling of the box as its first block has it: units per count and the value of 0.
    double UnitsPerCount(int box) {
        const THekaBoxLayout& b = m_Layout.Boxes[static_cast<std::size_t>(box)];
        const THekaTraceLayout& t = b.Blocks.front();
        return t.Format == EHekaDataFormat::Int16 ? t.Scaler * b.UnitFactor : Step(box);
    }
    double Offset(int box) const {
        const THekaBoxLayout& b = m_Layout.Boxes[static_cast<std::size_t>(box)];
        const THekaTraceLayout& t = b.Blocks.front();
        return t.Format == EHekaDataFormat::Int16 ? t.Zero * b.UnitFactor : 0.0;
    }

    // Everything of block k of the box but its samples.
    void Describe(TBlock& block, int box, std::int64_t k) {
        const THekaBoxLayout& b = m_Layout.Boxes[static_cast<std::size_t>(box)];
        const THekaTraceLayout& t = Trace(box, k);
        block.Time = t.Time;
        block.Duration = SpanMs(t.Points - 1, t.IntervalMs);
        if (t.Format == EHekaDataFormat::Int16) {
            block.Scale = t.Scaler * b.UnitFactor * 4096.0;
            block.Offset = t.Zero * b.UnitFactor;
        } else {
            block.Scale = Step(box) * 4096.0;
            block.Offset = 0.0;
        }
        block.DisplayCounts = kFullRangeCounts;
        block.Channel = m_Infos[static_cast<std::size_t>(box)];
        block.Comment = t.Comment;
        block.Selected = false;
    }

    // The 16-bit counts of block k of the box into out (its Points of them).
    void ReadCounts(int box, std::int64_t k, std::int16_t* out) {
        const THekaTraceLayout& t = Trace(box, k);
        const bool little = m_Layout.LittleEndian;
        if (t.Format == EHekaDataFormat::Int16) {
            if (t.InterleaveBytes == 0 && little == (std::endian::native == std::endian::little)) {
                // The counts as they stand in the file are the block's.
                m_File.Seek(static_cast<std::int64_t>(t.DataOffset));
                const auto bytes = static_cast<std::size_t>(t.DataBytes());
                if (m_File.ReadFully(out, bytes) < bytes) Ended(t);
                return;
            }
            std::int16_t* next = out;
            WalkSamples(t, [&](const std::uint8_t* b, std::int64_t n) {
                for (std::int64_t i = 0; i < n; ++i, b += 2) *next++ = HekaI16(b, little);
            });
            return;
        }
        const double step = Step(box);
        std::int16_t* next = out;
        WalkValues(t, m_Layout.Boxes[static_cast<std::size_t>(box)].UnitFactor,
                   [&](double v) { *next++ = FloatCount(v, step); });
    }

private:
    // Calls take(bytes, n) for runs of n whole samples of the trace, in order, a piece of its
    // contiguous run or of its interleaved blocks at a time.
    template <typename Take> void WalkSamples(const THekaTraceLayout& t, Take&& take) {
        const auto sampleBytes = static_cast<std::size_t>(HekaSampleBytes(t.Format));
        const std::int64_t total = t.DataBytes();
        const std::int64_t runBytes = t.InterleaveBytes > 0 ? t.InterleaveBytes : total;
        m_Buffer.resize(static_cast<std::size_t>(std::min(kChunkBytes, total)) + sampleBytes);
        std::size_t carry = 0; // bytes of a sample that a block's end cut in two
        for (std::int64_t done = 0, run = 0; done < total; ++run) {
            const std::int64_t inRun = std::min(runBytes, total - done);
            m_File.Seek(static_cast<std::int64_t>(t.DataOffset) + run * t.InterleaveSkip);
            for (std::int64_t got = 0; got < inRun;) {
                const auto want = static_cast<std::size_t>(std::min(kChunkBytes, inRun - got));
                if (m_File.ReadFully(m_Buffer.data() + carry, want) < want) Ended(t);
                const std::size_t held = carry + want;
                const std::size_t whole = held / sampleBytes * sampleBytes;
                take(m_Buffer.data(), static_cast<std::int64_t>(whole / sampleBytes));
                carry = held - whole;
                std::memmove(m_Buffer.data(), m_Buffer.data() + whole, carry);
                got += static_cast<std::int64_t>(want);
            }
            done += inRun;
        }
    }

    // Calls onValue(v) for each sample of a trace of reals or 32-bit counts, in the units shown
    // (raw x scaler + zero offset, times factor). A value that is no finite number fails.
    template <typename OnValue>
    void WalkValues(const THekaTraceLayout& t, double factor, OnValue&& onValue) {
        const bool little = m_Layout.LittleEndian;
        const int sampleBytes = HekaSampleBytes(t.Format);
        const double scale = t.Scaler * factor, zero = t.Zero * factor;
        std::int64_t index = 0;
        WalkSamples(t, [&](const std::uint8_t* b, std::int64_t n) {
            for (std::int64_t i = 0; i < n; ++i, ++index, b += sampleBytes) {
                double raw = 0;
                switch (t.Format) {
                case EHekaDataFormat::Int32:
                    raw = HekaI32(b, little);
                    break;
                case EHekaDataFormat::Real32:
                    raw = HekaF32(b, little);
                    break;
                case EHekaDataFormat::Real64:
                    raw = HekaF64(b, little);
                    break;
                case EHekaDataFormat::Int16:
                    raw = HekaI16(b, little);
                    break;
                }
                const double v = raw * scale + zero;
                if (!std::isfinite(v))
                    throw EDataFileError(m_Name, t.Where() + ": sample " +
                                                     std::to_string(index + 1) +
                                                     " is not a finite number");
                onValue(v);
            }
        });
    }

    [[noreturn]] void Ended(const THekaTraceLayout& t) const {
        throw EDataFileError(m_Name, "the file ended inside the data of " + t.Where());
    }

    const std::filesystem::path& m_Name;
    TReadOnlyFile m_File;
    THekaLayout m_Layout;
    std::vector<std::shared_ptr<const TChannelInfo>> m_Infos;
    std::vector<std::int64_t> m_First; // the first block of each box, then the number of blocks
    std::vector<std::optional<double>> m_Steps;
    std::vector<std::uint8_t> m_Buffer;
};

std::string Counted(std::int64_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

TRecordingSummary THekaFileReader::Summary(const std::filesystem::path& fileName) {
    THekaRecording recording(fileName);
    const THekaLayout& layout = recording.Layout();
    TRecordingSummary summary;
    summary.Format = "HEKA";
    summary.Version = layout.Version;
    summary.Start = layout.Start;
    summary.Sweeps = layout.SweepCount;
    for (int b = 0; b < recording.Boxes(); ++b) {
        const THekaBoxLayout& box = layout.Boxes[static_cast<std::size_t>(b)];
        summary.FloatSamples = summary.FloatSamples || box.NeedsStep();
        summary.Channels.push_back({box.Name, box.Unit, 1000.0 / box.Blocks.front().IntervalMs,
                                    recording.UnitsPerCount(b), recording.Offset(b),
                                    static_cast<std::int64_t>(box.Blocks.size())});
    }
    summary.Description = "HEKA" + (layout.Version.empty() ? "" : " " + layout.Version) + ", " +
                          Counted(layout.SeriesCount, "series", "series") + ", " +
                          Counted(layout.SweepCount, "sweep", "sweeps");
    return summary;
}

std::int64_t THekaFileReader::CountBlocks(const std::filesystem::path& fileName) {
    return THekaRecording(fileName).Blocks();
}

TFileSurvey THekaFileReader::Survey(const std::filesystem::path& fileName) {
    TFileSurvey survey;
    survey.Blocks = THekaRecording(fileName).Blocks();
    return survey;
}

void THekaFileReader::ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) {
    list.clear();
    THekaRecording recording(fileName);
    std::int64_t samples = 0;
    for (const THekaBoxLayout& box : recording.Layout().Boxes)
        for (const THekaTraceLayout& t : box.Blocks) samples += t.Points;
    // The samples of all blocks in a few slabs; the layout has checked that the file holds them.
    TSampleDealer dealer(samples);
    list.reserve(static_cast<std::size_t>(recording.Blocks()));
    for (int b = 0; b < recording.Boxes(); ++b) {
        const std::int64_t count = recording.First(b + 1) - recording.First(b);
        for (std::int64_t k = 0; k < count; ++k) {
            auto block = std::make_unique<TBlock>();
            recording.Describe(*block, b, k);
            std::int16_t* out = dealer.Deal(*block, static_cast<int>(recording.Trace(b, k).Points));
            list.push_back(std::move(block));
            recording.ReadCounts(b, k, out);
        }
    }
}

void THekaFileReader::ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                                   std::int64_t last, const TBlockVisit& visit) {
    THekaRecording recording(fileName);
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, recording.Blocks());
    std::vector<std::int16_t> samples;
    TBlock block;
    for (std::int64_t i = first; i < last; ++i) {
        const int b = recording.BoxOf(i);
        const std::int64_t k = i - recording.First(b);
        recording.Describe(block, b, k);
        samples.resize(static_cast<std::size_t>(recording.Trace(b, k).Points));
        recording.ReadCounts(b, k, samples.data());
        block.AssignValues(samples);
        try {
            visit(i, block);
        } catch (const EDataFileError&) {
            throw;
        } catch (const std::exception& e) {
            throw EDataFileError(fileName, i + 1, e.what());
        }
    }
}
