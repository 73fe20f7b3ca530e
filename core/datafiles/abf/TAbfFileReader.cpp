// TAbfFileReader: the header's layout, then each sweep's multiplexed frames read through a window
// of large reads, taken apart into one block per channel. The sweeps are walked, never listed, so
// that the memory of a pass does not grow with the sweeps.
#include "core/datafiles/abf/TAbfFileReader.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/abf/TAbfLayout.h"
#include "core/model/TSampleDealer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

// What a reader keeps of the last file it opened.
struct TAbfOpenedFile {
    TReadOnlyFile::TIdentity Identity;
    TAbfLayout Layout;
    std::vector<double> Steps; // physical units of one count, by channel
    bool StepsFound = false;   // false until a file of reals has been read for them
};

namespace {

constexpr std::int64_t kWindowBytes = 1 << 20;
constexpr std::int64_t kFirstWindowBytes = 1 << 14;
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

// The frames of the data section through a window of large reads, so that short sweeps one after
// another cost one read per window, not one per sweep. The window starts small and grows with the
// reads, so that a short part of a file reads little more than its own frames.
class TFrameWindow {
public:
    TFrameWindow(const TReadOnlyFile& file, const std::filesystem::path& fileName,
                 const TAbfLayout& layout)
        : m_File(file), m_Name(fileName), m_Layout(layout),
          m_FrameBytes(std::max<std::int64_t>(layout.FrameBytes(), 1)),
          m_WindowFrames(std::max<std::int64_t>(1, kWindowBytes / m_FrameBytes)),
          m_NextFrames(std::max<std::int64_t>(1, kFirstWindowBytes / m_FrameBytes)) {}
    ~TFrameWindow() {
        // The largest window read on this thread stays for the next file's.
        TSpareWindow& spare = Spare();
        if (m_Size > spare.Size) {
            spare.Bytes = std::move(m_Bytes);
            spare.Size = m_Size;
        }
    }
    TFrameWindow(const TFrameWindow&) = delete;
    TFrameWindow& operator=(const TFrameWindow&) = delete;

    // Calls take(bytes, count) for runs of the frames first .. first + frames - 1, in order, as
    // they stand in the file. what() names them in the error of a file that ended before them.
    template <typename What, typename Take>
    void Read(std::int64_t first, std::int64_t frames, What&& what, Take&& take) {
        while (frames > 0) {
            if (first < m_First || first >= m_First + m_Held) Fill(first, what);
            const std::int64_t n = std::min(frames, m_First + m_Held - first);
            take(m_Bytes.get() + (first - m_First) * m_FrameBytes, n);
            first += n;
            frames -= n;
        }
    }

private:
    template <typename What> void Fill(std::int64_t first, What&& what) {
        const std::int64_t frames = std::min(m_NextFrames, m_Layout.Frames - first);
        if (frames <= 0)
            throw EDataFileError(m_Name, "the data of " + what() + " lie past its end");
        m_NextFrames = std::min(2 * m_NextFrames, m_WindowFrames);
        const auto bytes = static_cast<std::size_t>(frames * m_FrameBytes);
        if (m_Size < bytes) {
            TSpareWindow& spare = Spare();
            if (spare.Size >= bytes) {
                std::swap(m_Bytes, spare.Bytes);
                std::swap(m_Size, spare.Size);
            } else {
                // Read over at once: no need to clear it first.
                m_Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
                m_Size = bytes;
            }
        }
        if (m_File.ReadAt(m_Layout.DataStart + first * m_FrameBytes, m_Bytes.get(), bytes) < bytes)
            throw EDataFileError(m_Name, "the file ended inside the data of " + what());
        m_First = first;
        m_Held = frames;
    }

    // A buffer of a window gone, kept by its thread: reading file after file then takes no new
    // pages from the system for each.
    struct TSpareWindow {
        std::unique_ptr<std::uint8_t[]> Bytes;
        std::size_t Size = 0;
    };
    static TSpareWindow& Spare() {
        thread_local TSpareWindow spare;
        return spare;
    }

    const TReadOnlyFile& m_File;
    const std::filesystem::path& m_Name;
    const TAbfLayout& m_Layout;
    const std::int64_t m_FrameBytes;
    const std::int64_t m_WindowFrames;
    std::int64_t m_NextFrames; // the frames of the next read
    std::unique_ptr<std::uint8_t[]> m_Bytes;
    std::size_t m_Size = 0;
    std::int64_t m_First = 0, m_Held = 0; // the frames the window holds
};

// The step of each channel of reals: its largest magnitude over the whole file is 32767 counts.
std::vector<double> FindSteps(const TReadOnlyFile& file, const std::filesystem::path& fileName,
                              const TAbfLayout& layout) {
    const int channels = static_cast<int>(layout.Channels.size());
    std::vector<double> maxAbs(layout.Channels.size(), 0.0);
    TFrameWindow window(file, fileName, layout);
    std::int64_t frame = 0;
    const auto what = [] { return std::string("the recording"); };
    window.Read(0, layout.Frames, what, [&](const std::uint8_t* bytes, std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i, ++frame)
            for (int c = 0; c < channels; ++c) {
                const double v = RealAt(bytes + (i * channels + c) * 4);
                if (!std::isfinite(v))
                    throw EDataFileError(fileName, "sample " + std::to_string(frame + 1) +
                                                       " of channel " + std::to_string(c + 1) +
                                                       " (" + layout.Channels[c].Name +
                                                       ") is not a finite number");
                maxAbs[c] = std::max(maxAbs[c], std::fabs(v));
            }
    });
    std::vector<double> steps;
    for (const double m : maxAbs) steps.push_back(FloatStep(m));
    return steps;
}

// One open file with its layout and the blocks it makes: block i is piece i % Pieces of
// channel i / Pieces, a piece being a sweep or a segment of a gap-free recording.
class TAbfRecording {
public:
    TAbfRecording(const std::filesystem::path& fileName, const TReadOptions& options,
                  const std::shared_ptr<const TAbfOpenedFile>& opened, TReadOnlyFile& file)
        : m_Name(fileName), m_File(file), m_Opened(opened), m_Layout(opened->Layout),
          m_Window(m_File, fileName, m_Layout) {
        m_Segmented = m_Layout.Mode == EAbfMode::GapFree;
        if (m_Segmented) {
            m_SegmentFrames =
                SegmentFrames(m_Layout.Frames, m_Layout.IntervalMs, options.SegmentMs);
            m_Pieces = SegmentCount(m_Layout.Frames, m_SegmentFrames);
        } else {
            m_Pieces = m_Layout.Sweeps.Count();
        }
        for (std::size_t c = 0; c < m_Layout.Channels.size(); ++c) {
            auto info = std::make_shared<TChannelInfo>();
            info->Index = static_cast<int>(c);
            info->Name = m_Layout.Channels[c].Name;
            info->Unit = m_Layout.Channels[c].Unit;
            info->RateHz = 1000.0 / m_Layout.IntervalMs;
            m_Infos.push_back(std::move(info));
        }
        ::posix_fadvise(m_File.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const TAbfLayout& Layout() const { return m_Layout; }
    int Channels() const { return static_cast<int>(m_Layout.Channels.size()); }
    std::int64_t Pieces() const { return m_Pieces; }
    std::int64_t Blocks() const { return m_Pieces * Channels(); }
    double Step(int channel) const { return m_Opened->Steps[static_cast<std::size_t>(channel)]; }

    // Calls visit(p, piece) for the pieces first .. last - 1, in order.
    template <typename Visit>
    void ForEachPiece(std::int64_t first, std::int64_t last, Visit&& visit) {
        if (m_Segmented) {
            for (std::int64_t p = first; p < last; ++p) {
                const TSegment segment = SegmentOf(m_Layout.Frames, m_SegmentFrames, p);
                visit(p, TAbfSweepLayout{segment.First, segment.Frames,
                                         SpanMs(segment.First, m_Layout.IntervalMs)});
            }
            return;
        }
        TAbfSweepTable::TWalk walk(m_Layout.Sweeps, m_File, m_Name, first);
        for (std::int64_t p = first; p < last; ++p) visit(p, walk.Next());
    }

    // Everything of block (channel, piece) but its samples.
    void Describe(TBlock& block, int channel, std::int64_t p, const TAbfSweepLayout& piece) const {
        block.Time = m_Layout.Start + piece.StartMs / kMsPerDay;
        block.StartMs = piece.StartMs;
        block.Duration = SpanMs(piece.Frames - 1, m_Layout.IntervalMs);
        block.Scale = Step(channel) * 4096.0;
        block.Offset = m_Layout.FloatSamples ? 0.0 : m_Layout.Channels[channel].Offset;
        block.DisplayCounts = m_Layout.RangeCounts;
        block.Channel = m_Infos[channel];
        // In the block's own text, which keeps its room from one block to the next.
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, p + 1).ptr;
        block.Comment.assign(m_Segmented ? "segment " : "sweep ");
        block.Comment.append(digits, static_cast<std::size_t>(end - digits));
        block.Selected = false;
    }

    // The samples of piece p: out[c] (null skips channel c) receives the piece's counts of channel
    // c, piece.Frames of them.
    void ReadPiece(std::int64_t p, const TAbfSweepLayout& piece,
                   const std::vector<std::int16_t*>& out) {
        const int channels = Channels();
        m_At.assign(out.begin(), out.end());
        m_Window.Read(
            piece.FirstFrame, piece.Frames, [&] { return PieceName(p); },
            [&](const std::uint8_t* bytes, std::int64_t n) {
                for (int c = 0; c < channels; ++c)
                    if (m_At[c] != nullptr) m_At[c] = Distribute(bytes, n, c, m_At[c]);
            });
    }

    // "sweep 3", "segment 3".
    std::string PieceName(std::int64_t p) const {
        return (m_Segmented ? "segment " : "sweep ") + std::to_string(p + 1);
    }

    // The frames a block of piece holds; more than a block holds is an error naming the piece.
    int Frames(std::int64_t p, const TAbfSweepLayout& piece) const {
        if (piece.Frames > std::numeric_limits<int>::max())
            throw EDataFileError(
                m_Name, (m_Segmented ? "segment " : "sweep ") + std::to_string(p + 1) + " holds " +
                            std::to_string(piece.Frames) + " samples, more than a block holds");
        return static_cast<int>(piece.Frames);
    }

private:
    std::int16_t* Distribute(const std::uint8_t* frames, std::int64_t count, int channel,
                             std::int16_t* out) const {
        const std::int64_t frameBytes = m_Layout.FrameBytes();
        const std::uint8_t* s =
            frames + static_cast<std::int64_t>(channel) * m_Layout.BytesPerSample();
        if (m_Layout.FloatSamples) {
            const double step = Step(channel);
            for (std::int64_t i = 0; i < count; ++i, s += frameBytes)
                *out++ = FloatCount(RealAt(s), step);
        } else {
            for (std::int64_t i = 0; i < count; ++i, s += frameBytes) *out++ = CountAt(s);
        }
        return out;
    }

    const std::filesystem::path& m_Name;
    TReadOnlyFile& m_File;
    std::shared_ptr<const TAbfOpenedFile> m_Opened;
    const TAbfLayout& m_Layout;
    TFrameWindow m_Window;
    bool m_Segmented = false;
    std::int64_t m_SegmentFrames = 0;
    std::int64_t m_Pieces = 0;
    std::vector<std::shared_ptr<const TChannelInfo>> m_Infos;
    std::vector<std::int16_t*> m_At; // where each channel's next sample goes
};

} // namespace

std::shared_ptr<const TAbfOpenedFile> TAbfFileReader::Opened(const TReadOnlyFile& file,
                                                             const std::filesystem::path& fileName,
                                                             bool withSteps) {
    const TReadOnlyFile::TIdentity identity = file.Identity();
    {
        const std::lock_guard lock(m_Mutex);
        if (m_Opened && m_Opened->Identity == identity && (m_Opened->StepsFound || !withSteps))
            return m_Opened;
    }
    auto opened = std::make_shared<TAbfOpenedFile>();
    opened->Identity = identity;
    // ReadAbfLayout reads through the position of a file of its own.
    TReadOnlyFile header(fileName);
    opened->Layout = ReadAbfLayout(header, fileName);
    for (const TAbfChannelLayout& channel : opened->Layout.Channels)
        opened->Steps.push_back(channel.UnitsPerCount);
    opened->StepsFound = !opened->Layout.FloatSamples;
    if (withSteps && !opened->StepsFound) {
        opened->Steps = FindSteps(file, fileName, opened->Layout);
        opened->StepsFound = true;
    }
    const std::lock_guard lock(m_Mutex);
    m_Opened = opened;
    return opened;
}

TRecordingSummary TAbfFileReader::Summary(const std::filesystem::path& fileName) {
    TReadOnlyFile file(fileName);
    TAbfRecording recording(fileName, m_Options, Opened(file, fileName, true), file);
    const TAbfLayout& layout = recording.Layout();
    TRecordingSummary summary;
    summary.Format = "ABF";
    summary.Version = layout.Version;
    summary.Mode = ModeName(layout.Mode);
    summary.Start = layout.Start;
    summary.Sweeps = layout.Mode == EAbfMode::GapFree ? 1 : layout.Sweeps.Count();
    summary.FloatSamples = layout.FloatSamples;
    for (int c = 0; c < recording.Channels(); ++c) {
        const TAbfChannelLayout& channel = layout.Channels[c];
        summary.Channels.push_back({channel.Name, channel.Unit, 1000.0 / layout.IntervalMs,
                                    recording.Step(c), layout.FloatSamples ? 0.0 : channel.Offset});
    }
    summary.Comment = layout.Comment;
    summary.Tags = layout.Tags;
    summary.Description =
        RecordingDescription("ABF", summary.Version, recording.Channels(), summary.Sweeps);
    return summary;
}

// A file of this format that is not sound cannot be repaired by reading less of it: every
// operation reports its fault, CountBlocks and Survey included, so that no one asks to repair it.
std::int64_t TAbfFileReader::CountBlocks(const std::filesystem::path& fileName) {
    return Survey(fileName).Blocks;
}

TFileSurvey TAbfFileReader::Survey(const std::filesystem::path& fileName) {
    TReadOnlyFile file(fileName);
    const TAbfRecording recording(fileName, m_Options, Opened(file, fileName, false), file);
    TFileSurvey survey;
    survey.Blocks = recording.Blocks();
    survey.Samples = recording.Layout().Frames * recording.Channels();
    survey.Warning = recording.Layout().Sweeps.Warning();
    return survey;
}

void TAbfFileReader::ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) {
    list.clear();
    TReadOnlyFile file(fileName);
    TAbfRecording recording(fileName, m_Options, Opened(file, fileName, true), file);
    const std::int64_t pieces = recording.Pieces();
    const int channels = recording.Channels();
    list.reserve(static_cast<std::size_t>(recording.Blocks()));
    for (std::int64_t i = 0; i < recording.Blocks(); ++i)
        list.push_back(std::make_unique<TBlock>());
    // The samples of all blocks side by side in a few slabs.
    TSampleDealer dealer(recording.Layout().Frames * channels);
    std::vector<std::int16_t*> out(static_cast<std::size_t>(channels));
    recording.ForEachPiece(0, pieces, [&](std::int64_t p, const TAbfSweepLayout& piece) {
        const int frames = recording.Frames(p, piece);
        for (int c = 0; c < channels; ++c) {
            TBlock& block = *list[static_cast<std::size_t>(c * pieces + p)];
            recording.Describe(block, c, p, piece);
            out[static_cast<std::size_t>(c)] = dealer.Deal(block, frames);
        }
        recording.ReadPiece(p, piece, out);
    });
}

void TAbfFileReader::ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                                  std::int64_t last, const TBlockVisit& visit) {
    TReadOnlyFile file(fileName);
    TAbfRecording recording(fileName, m_Options, Opened(file, fileName, true), file);
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, recording.Blocks());
    if (first >= last) return;
    const std::int64_t pieces = recording.Pieces();
    std::vector<std::int16_t*> out(static_cast<std::size_t>(recording.Channels()), nullptr);
    std::vector<std::int16_t> samples;
    TBlock block;
    // Channel by channel, each a run of its pieces.
    for (int c = static_cast<int>(first / pieces); c <= (last - 1) / pieces; ++c) {
        const std::int64_t from = std::max(first - c * pieces, std::int64_t{0});
        const std::int64_t to = std::min(last - c * pieces, pieces);
        recording.ForEachPiece(from, to, [&](std::int64_t p, const TAbfSweepLayout& piece) {
            samples.resize(static_cast<std::size_t>(recording.Frames(p, piece)));
            out[static_cast<std::size_t>(c)] = samples.data();
            recording.ReadPiece(p, piece, out);
            // The block keeps the room of its samples from one piece to the next.
            recording.Describe(block, c, p, piece);
            block.AssignValues(samples);
            const std::int64_t i = c * pieces + p;
            RunForRecord(fileName, i, [&] { visit(i, block); });
        });
        out[static_cast<std::size_t>(c)] = nullptr;
    }
}
