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
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kChunkBytes = 1 << 20;

// FloatCount(value, step) of x = value / step, inline and without branches for the loops over
// millions of samples: the nearest count, halves to the even one, within -32767 .. 32767; 0 for
// NaN.
inline std::int16_t CountOf(double x) {
    x = x == x ? x : 0.0;
    x = x < -32767.0 ? -32767.0 : x;
    x = x > 32767.0 ? 32767.0 : x;
    // Adding and taking away 1.5 x 2^52 rounds to the nearest integer in the current rounding
    // (to the nearest, halves to even) for every |x| below 2^51.
    constexpr double kRound = 6755399441055744.0;
    return static_cast<std::int16_t>(static_cast<int>((x + kRound) - kRound));
}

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
            for (const THekaTraceLayout& t : b.Blocks) {
                if (t.Format == EHekaDataFormat::Int16) continue;
                WalkValues(t, b.UnitFactor,
                           [&](const double* v, std::int64_t n, std::int64_t index) {
                               // One pass for the largest magnitude and whether every value is a
                               // finite number (a NaN or an infinity is not at most the largest
                               // double).
                               double m = maxAbs;
                               bool finite = true;
                               for (std::int64_t i = 0; i < n; ++i) {
                                   const double a = std::fabs(v[i]);
                                   m = a > m ? a : m;
                                   finite &= a <= std::numeric_limits<double>::max();
                               }
                               if (!finite) {
                                   std::int64_t i = 0;
                                   while (std::isfinite(v[i])) ++i;
                                   throw EDataFileError(m_Name, t.Where() + ": sample " +
                                                                    std::to_string(index + i + 1) +
                                                                    " is not a finite number");
                               }
                               maxAbs = m;
                           });
            }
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
        // From the recording's start, which is the root's time or the first sweep's.
        block.StartMs = (t.Clock - m_Layout.StartClock) * 1000.0;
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
        const bool swap = m_Layout.LittleEndian != (std::endian::native == std::endian::little);
        if (t.Format == EHekaDataFormat::Int16) {
            if (t.InterleaveBytes == 0 && !swap) {
                // The counts as they stand in the file are the block's.
                m_File.Seek(static_cast<std::int64_t>(t.DataOffset));
                const auto bytes = static_cast<std::size_t>(t.DataBytes());
                if (m_File.ReadFully(out, bytes) < bytes) Ended(t);
                return;
            }
            std::int16_t* next = out;
            WalkSamples(t, [&](const std::uint8_t* b, std::int64_t n) {
                for (std::int64_t i = 0; i < n; ++i, b += 2)
                    *next++ = HekaSample<std::int16_t>(b, swap);
            });
            return;
        }
        const double step = Step(box);
        std::int16_t* next = out;
        WalkValues(t, m_Layout.Boxes[static_cast<std::size_t>(box)].UnitFactor,
                   [&](const double* v, std::int64_t n, std::int64_t) {
                       for (std::int64_t i = 0; i < n; ++i) *next++ = CountOf(v[i] / step);
                   });
    }

private:
    // Calls take(bytes, n) for runs of n whole samples of the trace, in order, a piece of its
    // contiguous run or of its interleaved blocks at a time.
    template <typename Take> void WalkSamples(const THekaTraceLayout& t, Take&& take) {
        const auto sampleBytes = static_cast<std::size_t>(HekaSampleBytes(t.Format));
        const std::int64_t total = t.DataBytes();
        const std::int64_t size = t.InterleaveBytes > 0 ? t.InterleaveBytes : total;
        const std::int64_t skip = t.InterleaveBytes > 0 ? t.InterleaveSkip : total;
        const std::int64_t blocks = (total + size - 1) / size;
        // Small interleaved blocks are read a window of several at a time, the other traces'
        // blocks between them included: one read instead of one per block.
        const std::int64_t perWindow = std::max<std::int64_t>(1, kChunkBytes / skip);
        const std::int64_t piece = perWindow > 1 ? perWindow * size : std::min(kChunkBytes, size);
        m_Buffer.resize(static_cast<std::size_t>(piece) + sampleBytes);
        std::size_t carry = 0; // bytes of a sample that a block's end cut in two
        const auto give = [&](std::size_t held) {
            const std::size_t whole = held / sampleBytes * sampleBytes;
            take(m_Buffer.data(), static_cast<std::int64_t>(whole / sampleBytes));
            carry = held - whole;
            std::memmove(m_Buffer.data(), m_Buffer.data() + whole, carry);
        };
        const auto blockBytes = [&](std::int64_t k) { return std::min(size, total - k * size); };
        const auto start = static_cast<std::int64_t>(t.DataOffset);
        if (perWindow > 1) {
            for (std::int64_t first = 0; first < blocks; first += perWindow) {
                const std::int64_t count = std::min(perWindow, blocks - first);
                const std::int64_t span = (count - 1) * skip + blockBytes(first + count - 1);
                m_Window.resize(static_cast<std::size_t>(span));
                m_File.Seek(start + first * skip);
                if (m_File.ReadFully(m_Window.data(), m_Window.size()) < m_Window.size()) Ended(t);
                std::size_t held = carry;
                for (std::int64_t k = 0; k < count; ++k) {
                    const auto bytes = static_cast<std::size_t>(blockBytes(first + k));
                    std::memcpy(m_Buffer.data() + held, m_Window.data() + k * skip, bytes);
                    held += bytes;
                }
                give(held);
            }
            return;
        }
        for (std::int64_t k = 0; k < blocks; ++k) {
            const std::int64_t inBlock = blockBytes(k);
            m_File.Seek(start + k * skip);
            for (std::int64_t got = 0; got < inBlock;) {
                const auto want = static_cast<std::size_t>(std::min(piece, inBlock - got));
                if (m_File.ReadFully(m_Buffer.data() + carry, want) < want) Ended(t);
                give(carry + want);
                got += static_cast<std::int64_t>(want);
            }
        }
    }

    // Calls onValues(values, n, index) for runs of n samples of a trace of reals or 32-bit
    // counts, as values in the units shown (raw x scaler + zero offset, times factor); index is
    // the 0-based number of the first in the trace.
    template <typename OnValues>
    void WalkValues(const THekaTraceLayout& t, double factor, OnValues&& onValues) {
        switch (t.Format) {
        case EHekaDataFormat::Int32:
            return WalkValuesAs<std::int32_t>(t, factor, onValues);
        case EHekaDataFormat::Real32:
            return WalkValuesAs<float>(t, factor, onValues);
        case EHekaDataFormat::Real64:
            return WalkValuesAs<double>(t, factor, onValues);
        case EHekaDataFormat::Int16:
            return WalkValuesAs<std::int16_t>(t, factor, onValues);
        }
    }

    // The same for samples of type TRaw, decoded a piece at a time in a loop of their own.
    template <typename TRaw, typename OnValues>
    void WalkValuesAs(const THekaTraceLayout& t, double factor, OnValues& onValues) {
        const bool swap = m_Layout.LittleEndian != (std::endian::native == std::endian::little);
        const double scale = t.Scaler * factor, zero = t.Zero * factor;
        std::int64_t index = 0;
        WalkSamples(t, [&](const std::uint8_t* b, std::int64_t n) {
            m_Values.resize(static_cast<std::size_t>(n));
            double* v = m_Values.data();
            for (std::int64_t i = 0; i < n; ++i, b += sizeof(TRaw))
                v[i] = static_cast<double>(HekaSample<TRaw>(b, swap)) * scale + zero;
            onValues(v, n, index);
            index += n;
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
    std::vector<std::uint8_t> m_Window; // interleaved blocks as they lie in the file
    std::vector<double> m_Values;       // a piece of a trace as values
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
        RunForRecord(fileName, i, [&] { visit(i, block); });
    }
}
