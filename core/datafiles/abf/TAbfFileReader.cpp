// TAbfFileReader: the header's layout, then large reads of each sweep's multiplexed frames, taken
// apart into one block per channel, each block's samples allocated once at their exact size.
#include "core/datafiles/abf/TAbfFileReader.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/abf/TAbfLayout.h"
#include "core/datafiles/TReadOnlyFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kChunkBytes = 1 << 20;
constexpr double kMsPerDay = 86400000.0;

const char* ModeName(EAbfMode mode) {
    switch (mode) {
    case EAbfMode::VariableLengthEvents:
        return "variable-length event-driven";
    case EAbfMode::FixedLengthEvents:
        return "fixed-length event-driven";
    case EAbfMode::GapFree:
        return "gap-free";
    case EAbfMode::HighSpeedOscilloscope:
        return "high-speed oscilloscope";
    case EAbfMode::Episodic:
        return "episodic";
    }
    return "";
}

std::int16_t CountAt(const std::uint8_t* b) {
    return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

float RealAt(const std::uint8_t* b) {
    return std::bit_cast<float>(
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

// One open file with its layout and the blocks it makes: block i is piece i % Pieces of
// channel i / Pieces, a piece being a sweep or a segment of a gap-free recording.
class TAbfRecording {
public:
    TAbfRecording(const std::filesystem::path& fileName, const TReadOptions& options,
                  bool withSteps)
        : m_Name(fileName), m_File(fileName), m_Layout(ReadAbfLayout(m_File, fileName)) {
        m_Segmented = m_Layout.Mode == EAbfMode::GapFree;
        if (m_Segmented) {
            m_SegmentFrames =
                SegmentFrames(m_Layout.Frames, m_Layout.IntervalMs, options.SegmentMs);
            m_Pieces = SegmentCount(m_Layout.Frames, m_SegmentFrames);
        } else {
            m_Pieces = static_cast<std::int64_t>(m_Layout.Sweeps.size());
        }
        for (std::size_t c = 0; c < m_Layout.Channels.size(); ++c) {
            auto info = std::make_shared<TChannelInfo>();
            info->Index = static_cast<int>(c);
            info->Name = m_Layout.Channels[c].Name;
            info->Unit = m_Layout.Channels[c].Unit;
            info->RateHz = 1000.0 / m_Layout.IntervalMs;
            m_Infos.push_back(std::move(info));
            m_Steps.push_back(m_Layout.Channels[c].UnitsPerCount);
        }
        if (m_Layout.FloatSamples && withSteps) FindSteps();
        ::posix_fadvise(m_File.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const TAbfLayout& Layout() const { return m_Layout; }
    int Channels() const { return static_cast<int>(m_Layout.Channels.size()); }
    std::int64_t Pieces() const { return m_Pieces; }
    std::int64_t Blocks() const { return m_Pieces * Channels(); }
    double Step(int channel) const { return m_Steps[channel]; }

    TAbfSweepLayout Piece(std::int64_t p) const {
        if (!m_Segmented) return m_Layout.Sweeps[static_cast<std::size_t>(p)];
        const TSegment segment = SegmentOf(m_Layout.Frames, m_SegmentFrames, p);
        return {segment.First, segment.Frames, SpanMs(segment.First, m_Layout.IntervalMs)};
    }

    // Everything of block (channel, piece) but its samples.
    void Describe(TBlock& block, int channel, std::int64_t p, const TAbfSweepLayout& piece) const {
        block.Time = m_Layout.Start + piece.StartMs / kMsPerDay;
        block.StartMs = piece.StartMs;
        block.Duration = SpanMs(piece.Frames - 1, m_Layout.IntervalMs);
        block.Scale = m_Steps[channel] * 4096.0;
        block.Offset = m_Layout.FloatSamples ? 0.0 : m_Layout.Channels[channel].Offset;
        block.DisplayCounts = m_Layout.RangeCounts;
        block.Channel = m_Infos[channel];
        block.Comment = (m_Segmented ? "segment " : "sweep ") + std::to_string(p + 1);
        block.Selected = false;
    }

    // Appends the samples of piece p to the blocks of targets (one per channel; null skips the
    // channel), each given its exact capacity first.
    void ReadPiece(std::int64_t p, const TAbfSweepLayout& piece,
                   const std::vector<TBlock*>& targets, std::vector<std::uint8_t>& buffer) {
        const std::string what = (m_Segmented ? "segment " : "sweep ") + std::to_string(p + 1);
        if (piece.Frames > std::numeric_limits<int>::max())
            throw EDataFileError(m_Name, what + " holds " + std::to_string(piece.Frames) +
                                             " samples, more than a block holds");
        for (TBlock* b : targets)
            if (b != nullptr) b->SetCapacity(static_cast<int>(piece.Frames));
        const std::int64_t frameBytes = m_Layout.FrameBytes();
        const std::int64_t chunkFrames = std::max<std::int64_t>(1, kChunkBytes / frameBytes);
        m_File.Seek(m_Layout.DataStart + piece.FirstFrame * frameBytes);
        for (std::int64_t done = 0; done < piece.Frames;) {
            const std::int64_t frames = std::min(chunkFrames, piece.Frames - done);
            const auto bytes = static_cast<std::size_t>(frames * frameBytes);
            if (buffer.size() < bytes) buffer.resize(bytes);
            if (m_File.ReadFully(buffer.data(), bytes) < bytes)
                throw EDataFileError(m_Name, "the file ended inside the data of " + what);
            for (int c = 0; c < Channels(); ++c)
                if (targets[c] != nullptr) Distribute(buffer.data(), frames, c, *targets[c]);
            done += frames;
        }
    }

private:
    void Distribute(const std::uint8_t* frames, std::int64_t count, int channel,
                    TBlock& block) const {
        const std::int64_t frameBytes = m_Layout.FrameBytes();
        const std::uint8_t* s =
            frames + static_cast<std::int64_t>(channel) * m_Layout.BytesPerSample();
        if (m_Layout.FloatSamples) {
            const double step = m_Steps[channel];
            for (std::int64_t i = 0; i < count; ++i, s += frameBytes)
                block.Add(FloatCount(RealAt(s), step));
        } else {
            for (std::int64_t i = 0; i < count; ++i, s += frameBytes) block.Add(CountAt(s));
        }
    }

    // The step of each channel of reals: its largest magnitude over the whole file is 32767
    // counts.
    void FindSteps() {
        std::vector<double> maxAbs(m_Layout.Channels.size(), 0.0);
        const std::int64_t frameBytes = m_Layout.FrameBytes();
        const std::int64_t chunkFrames = std::max<std::int64_t>(1, kChunkBytes / frameBytes);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(
            std::min(chunkFrames, std::max<std::int64_t>(m_Layout.Frames, 1)) * frameBytes));
        m_File.Seek(m_Layout.DataStart);
        for (std::int64_t done = 0; done < m_Layout.Frames;) {
            const std::int64_t frames = std::min(chunkFrames, m_Layout.Frames - done);
            const auto bytes = static_cast<std::size_t>(frames * frameBytes);
            if (m_File.ReadFully(buffer.data(), bytes) < bytes)
                throw EDataFileError(m_Name, "the file ended inside the data");
            for (std::int64_t i = 0; i < frames; ++i)
                for (int c = 0; c < Channels(); ++c) {
                    const double v = RealAt(buffer.data() + i * frameBytes + 4 * c);
                    if (!std::isfinite(v))
                        throw EDataFileError(m_Name, "sample " + std::to_string(done + i + 1) +
                                                         " of channel " + std::to_string(c + 1) +
                                                         " (" + m_Layout.Channels[c].Name +
                                                         ") is not a finite number");
                    maxAbs[c] = std::max(maxAbs[c], std::fabs(v));
                }
            done += frames;
        }
        for (std::size_t c = 0; c < maxAbs.size(); ++c) m_Steps[c] = FloatStep(maxAbs[c]);
    }

    const std::filesystem::path& m_Name;
    TReadOnlyFile m_File;
    TAbfLayout m_Layout;
    bool m_Segmented = false;
    std::int64_t m_SegmentFrames = 0;
    std::int64_t m_Pieces = 0;
    std::vector<std::shared_ptr<const TChannelInfo>> m_Infos;
    std::vector<double> m_Steps;
};

} // namespace

TRecordingSummary TAbfFileReader::Summary(const std::filesystem::path& fileName) {
    TAbfRecording recording(fileName, m_Options, true);
    const TAbfLayout& layout = recording.Layout();
    TRecordingSummary summary;
    summary.Format = "ABF";
    summary.Version = layout.Version;
    summary.Mode = ModeName(layout.Mode);
    summary.Start = layout.Start;
    summary.Sweeps =
        layout.Mode == EAbfMode::GapFree ? 1 : static_cast<std::int64_t>(layout.Sweeps.size());
    summary.FloatSamples = layout.FloatSamples;
    for (int c = 0; c < recording.Channels(); ++c) {
        const TAbfChannelLayout& channel = layout.Channels[c];
        summary.Channels.push_back({channel.Name, channel.Unit, 1000.0 / layout.IntervalMs,
                                    recording.Step(c), layout.FloatSamples ? 0.0 : channel.Offset});
    }
    summary.Description =
        RecordingDescription("ABF", summary.Version, recording.Channels(), summary.Sweeps);
    return summary;
}

// A file of this format that is not sound cannot be repaired by reading less of it: every
// operation reports its fault, CountBlocks and Survey included, so that no one asks to repair it.
std::int64_t TAbfFileReader::CountBlocks(const std::filesystem::path& fileName) {
    return TAbfRecording(fileName, m_Options, false).Blocks();
}

TFileSurvey TAbfFileReader::Survey(const std::filesystem::path& fileName) {
    TFileSurvey survey;
    survey.Blocks = TAbfRecording(fileName, m_Options, false).Blocks();
    return survey;
}

void TAbfFileReader::ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) {
    list.clear();
    TAbfRecording recording(fileName, m_Options, true);
    const std::int64_t pieces = recording.Pieces();
    const int channels = recording.Channels();
    list.reserve(static_cast<std::size_t>(recording.Blocks()));
    for (std::int64_t i = 0; i < recording.Blocks(); ++i)
        list.push_back(std::make_unique<TBlock>());
    std::vector<TBlock*> targets(channels);
    std::vector<std::uint8_t> buffer;
    for (std::int64_t p = 0; p < pieces; ++p) {
        const TAbfSweepLayout piece = recording.Piece(p);
        for (int c = 0; c < channels; ++c) {
            targets[c] = list[static_cast<std::size_t>(c * pieces + p)].get();
            recording.Describe(*targets[c], c, p, piece);
        }
        recording.ReadPiece(p, piece, targets, buffer);
    }
}

void TAbfFileReader::ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                                  std::int64_t last, const TBlockVisit& visit) {
    TAbfRecording recording(fileName, m_Options, true);
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, recording.Blocks());
    const std::int64_t pieces = recording.Pieces();
    std::vector<TBlock*> targets(recording.Channels(), nullptr);
    std::vector<std::uint8_t> buffer;
    TBlock block;
    for (std::int64_t i = first; i < last; ++i) {
        const int c = static_cast<int>(i / pieces);
        const std::int64_t p = i % pieces;
        const TAbfSweepLayout piece = recording.Piece(p);
        block.Clear();
        recording.Describe(block, c, p, piece);
        targets[c] = &block;
        recording.ReadPiece(p, piece, targets, buffer);
        targets[c] = nullptr;
        try {
            visit(i, block);
        } catch (const EDataFileError&) {
            throw;
        } catch (const std::exception& e) {
            throw EDataFileError(fileName, i + 1, e.what());
        }
    }
}
