// TNwbFileReader: the layout of the file, then each series read in slabs of rows, kept as its
// 16-bit counts or scaled to 16 bits by its channel's step, into a block allocated once.
#include "core/datafiles/nwb/TNwbFileReader.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/TReadOnlyFile.h"
#include "core/datafiles/nwb/NwbTexts.h"
#include "core/datafiles/nwb/THdf5Lock.h"
#include "core/datafiles/nwb/TNwbLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Rows read at a time, rounded up to whole chunks of the dataset.
constexpr std::uint64_t kSlabRows = 1 << 18;

// Only 1 takes the singular, so a count of 0 reads "0 sweeps".
std::string Counted(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One open NWB file with its layout and the blocks it makes: the series, channel by channel.
class TNwbRecording {
public:
    // Keeps a reference to fileName for later error messages, so the path must outlive the
    // recording.
    explicit TNwbRecording(const std::filesystem::path& fileName) : m_Name(fileName) {
        {
            // The file's own errors (missing, a folder, a FIFO) as for every format.
            TReadOnlyFile file(fileName);
            // The size leaves out the literal's closing zero, which makes 8 bytes.
            unsigned char head[sizeof kHdf5Signature - 1] = {};
            const std::size_t got = file.ReadFully(head, sizeof head);
            // The span covers only the bytes that were read, so a file shorter than the signature
            // is refused instead of being compared with zero padding.
            if (!HasHdf5Signature(std::span<const unsigned char>(head, got)))
                throw EDataFileError(fileName, "no HDF5 file: it does not begin with the HDF5 "
                                               "signature");
        }
        try {
            m_File.emplace(fileName);
            m_Layout = ReadNwbLayout(*m_File);
        } catch (const EHdf5Error& e) {
            // Paths are a file's bytes: shown as clean text.
            throw EDataFileError(fileName, CleanText(e.what()));
        }
        for (std::size_t c = 0; c < m_Layout.Channels.size(); ++c) {
            const TNwbChannel& channel = m_Layout.Channels[c];
            auto info = std::make_shared<TChannelInfo>();
            info->Index = static_cast<int>(c);
            info->Name = channel.Name;
            info->Unit = channel.Unit;
            info->RateHz = channel.RateHz;
            m_Infos.push_back(std::move(info));
            // One entry per series makes the block number the index: channels of 3 and 2 series
            // give 0, 0, 0, 1, 1. This relies on the layout holding its series channel by channel.
            for (std::size_t k = 0; k < channel.Series.size(); ++k) m_ChannelOf.push_back(c);
        }
        m_Steps.resize(m_Layout.Channels.size());
    }

    const TNwbLayout& Layout() const { return m_Layout; }
    std::int64_t Blocks() const { return m_Layout.Blocks(); }
    // The block number is not checked here; callers keep it within 0 and Blocks() - 1.
    std::size_t ChannelOf(std::int64_t block) const {
        return m_ChannelOf[static_cast<std::size_t>(block)];
    }

    // The shown units of one count of channel c.
    double UnitsPerCount(std::size_t c) {
        const TNwbChannel& channel = m_Layout.Channels[c];
        // For a channel of reals the first call reads every sample of the channel; later calls use
        // the remembered step.
        return channel.KeepsCounts ? channel.UnitsPerCount : Step(c);
    }

    // Block i: its description and its samples.
    void Read(std::int64_t i, TBlock& block) {
        const std::size_t c = ChannelOf(i);
        const TNwbSeries& series = m_Layout.Series[static_cast<std::size_t>(i)];
        const TNwbChannel& channel = m_Layout.Channels[c];
        // The step must be known before the walk below: finding it may run walks of its own, which
        // use the same m_Reals buffer.
        const double step = UnitsPerCount(c);
        // Without a session start in the file, Start is NaN and so is Time; StartMs still holds
        // the time within the session.
        block.Time = m_Layout.Start + series.StartS / kSecondsPerDay;
        block.StartMs = series.StartS * 1000.0;
        // Intervals are counted, not samples: 10001 samples at 10000 Hz are 10000 intervals of 0.1
        // ms. Points is at least 1, since the layout refuses an empty series.
        block.Duration = SpanMs(series.Points - 1, 1000.0 / series.RateHz);
        block.Scale = step * 4096.0;
        // For reals the series' offset is already added in ReadValues, so giving it here as well
        // would count it twice.
        block.Offset = channel.KeepsCounts ? channel.ChannelOffset : 0.0;
        block.DisplayCounts = kFullRangeCounts;
        block.Channel = m_Infos[c];
        block.Comment = series.Name;
        block.Selected = false;
        // The cast cannot overflow, as the layout refuses a series with more samples than an int
        // holds.
        block.SetCapacity(static_cast<int>(series.Points));
        // Taken per series, not per channel: series stored in different units share a channel when
        // their shown unit is the same.
        const double factor = ShownFactor(series);
        Walk(i, [&](const THdf5Object& data, std::uint64_t first, std::uint64_t rows) {
            if (channel.KeepsCounts) {
                // The buffer is sized to exactly this slab, because AddValues receives the whole
                // vector and the last slab may be shorter.
                m_Counts.resize(rows);
                data.ReadCounts(first, rows, m_Counts.data());
                block.AddValues(m_Counts);
                return;
            }
            ReadValues(i, data, first, rows, factor,
                       [&](double v) { block.Add(FloatCount(v, step)); });
        });
    }

private:
    static double ShownFactor(const TNwbSeries& series);

    // Calls slab(data, first, rows) for the slabs of block i's data.
    template <typename TSlab> void Walk(std::int64_t i, const TSlab& slab) {
        const TNwbSeries& series = m_Layout.Series[static_cast<std::size_t>(i)];
        try {
            // The path starts at the root with a slash, which is dropped to give a name below it:
            // "/acquisition/a" opens "acquisition/a/data".
            const THdf5Object data = m_File->Root().Open(series.Path.substr(1) + "/data");
            const std::uint64_t chunk = data.ChunkRows();
            // Whole chunks keep a slab's edge from falling inside a chunk, which two reads would
            // then need. Chunks of 1000 rows give slabs of 263000, chunks of 300000 give 300000,
            // and a dataset stored whole gives 262144.
            const std::uint64_t each = chunk > 0 && chunk < kSlabRows
                                           ? (kSlabRows + chunk - 1) / chunk * chunk
                                           : std::max(chunk, kSlabRows);
            const auto points = static_cast<std::uint64_t>(series.Points);
            for (std::uint64_t done = 0; done < points;) {
                // The last slab takes what is left: 600000 points in slabs of 262144 end with one
                // of 75712.
                const std::uint64_t rows = std::min(each, points - done);
                slab(data, done, rows);
                done += rows;
            }
        } catch (const EHdf5Error& e) {
            // Reads made inside slab fail into this handler too. Blocks are counted from 1 in
            // messages, from 0 in the code.
            throw EDataFileError(m_Name, i + 1, CleanText(e.what()));
        }
    }

    // Reads rows of data as shown values and hands each to use; a value that is not finite
    // throws.
    template <typename TUse>
    void ReadValues(std::int64_t i, const THdf5Object& data, std::uint64_t first,
                    std::uint64_t rows, double factor, const TUse& use) {
        const TNwbSeries& series = m_Layout.Series[static_cast<std::size_t>(i)];
        m_Reals.resize(rows);
        data.ReadReals(first, rows, m_Reals.data());
        for (std::uint64_t k = 0; k < rows; ++k) {
            // The offset is in the stored unit, so it is added before the factor: 2 with
            // conversion 0.01, offset 0.005 and factor 1000 gives 25.
            const double v = (m_Reals[k] * series.Conversion + series.Offset) * factor;
            // Tested after scaling, so a finite stored value that overflows in the product is
            // caught as well.
            if (!std::isfinite(v))
                throw EDataFileError(m_Name, i + 1,
                                     CleanText(series.Path) + "/data: sample " +
                                         std::to_string(first + k + 1) + " is not a finite number");
            use(v);
        }
    }

    // The step of channel c of reals: its largest magnitude over all its series is 32767 counts.
    double Step(std::size_t c) {
        if (m_Steps[c]) return *m_Steps[c];
        double maxAbs = 0;
        for (const std::size_t s : m_Layout.Channels[c].Series) {
            const auto i = static_cast<std::int64_t>(s);
            const double factor = ShownFactor(m_Layout.Series[s]);
            Walk(i, [&](const THdf5Object& data, std::uint64_t first, std::uint64_t rows) {
                ReadValues(i, data, first, rows, factor,
                           [&](double v) { maxAbs = std::max(maxAbs, std::fabs(v)); });
            });
        }
        m_Steps[c] = FloatStep(maxAbs);
        return *m_Steps[c];
    }

    const std::filesystem::path& m_Name;
    std::optional<THdf5File> m_File;
    TNwbLayout m_Layout;
    std::vector<std::shared_ptr<const TChannelInfo>> m_Infos;
    std::vector<std::size_t> m_ChannelOf;
    std::vector<std::optional<double>> m_Steps;
    // Slab buffers reused by every walk, so a walk must not start inside another's slab.
    std::vector<double> m_Reals;
    std::vector<std::int16_t> m_Counts;
};

double TNwbRecording::ShownFactor(const TNwbSeries& series) {
    return ShownUnit(series.StoredUnit).Factor;
}

} // namespace

bool HasHdf5Signature(std::span<const unsigned char> head) {
    constexpr std::size_t size = sizeof kHdf5Signature - 1;
    // The length is tested first so that memcmp never reads past a short head.
    return head.size() >= size && std::memcmp(head.data(), kHdf5Signature, size) == 0;
}

TRecordingSummary TNwbFileReader::Summary(const std::filesystem::path& fileName) {
    TNwbRecording recording(fileName);
    const TNwbLayout& layout = recording.Layout();
    TRecordingSummary summary;
    summary.Format = "NWB";
    summary.Version = layout.Version;
    summary.Start = layout.Start;
    summary.Sweeps = layout.Sweeps;
    for (std::size_t c = 0; c < layout.Channels.size(); ++c) {
        const TNwbChannel& channel = layout.Channels[c];
        if (!channel.KeepsCounts) summary.FloatSamples = true;
        TChannelSummary entry;
        entry.Name = channel.Name;
        entry.Unit = channel.Unit;
        entry.RateHz = channel.RateHz;
        // Reads all samples of a channel of reals, so a sample that is not finite makes the
        // summary throw too.
        entry.UnitsPerCount = recording.UnitsPerCount(c);
        entry.Offset = channel.KeepsCounts ? channel.ChannelOffset : 0.0;
        entry.Blocks = static_cast<std::int64_t>(channel.Series.size());
        summary.Channels.push_back(std::move(entry));
    }
    // Gives for example "NWB 2.5.0, 2 boxes, 1 sweep"; the version is left out when the root names
    // only its type.
    summary.Description =
        "NWB" + (layout.Version.empty() ? "" : " " + layout.Version) + ", " +
        Counted(static_cast<std::int64_t>(layout.Channels.size()), "box", "boxes") + ", " +
        Counted(layout.Sweeps, "sweep", "sweeps");
    return summary;
}

std::int64_t TNwbFileReader::CountBlocks(const std::filesystem::path& fileName) {
    // The layout alone gives the count; no samples are read.
    return TNwbRecording(fileName).Blocks();
}

TFileSurvey TNwbFileReader::Survey(const std::filesystem::path& fileName) {
    TFileSurvey survey;
    survey.Blocks = TNwbRecording(fileName).Blocks();
    return survey;
}

void TNwbFileReader::ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) {
    // Emptied before the file is opened, so a file that is refused leaves no blocks of an earlier
    // one.
    list.clear();
    TNwbRecording recording(fileName);
    list.reserve(static_cast<std::size_t>(recording.Blocks()));
    for (std::int64_t i = 0; i < recording.Blocks(); ++i) {
        list.push_back(std::make_unique<TBlock>());
        recording.Read(i, *list.back());
    }
}

void TNwbFileReader::ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                                  std::int64_t last, const TBlockVisit& visit) {
    // Each call has its own recording, so concurrent calls share neither buffers nor steps. The
    // price is that each call finds the step of a channel of reals again, even for a single block.
    TNwbRecording recording(fileName);
    first = std::max<std::int64_t>(first, 0);
    // With first held at 0 or above, the loop stays within the file's blocks; an empty or reversed
    // range visits none.
    last = std::min(last, recording.Blocks());
    TBlock block;
    for (std::int64_t i = first; i < last; ++i) {
        // Read appends samples, so the one block is emptied before each use.
        block.Clear();
        recording.Read(i, block);
        // The block is overwritten in the next round, so visit must copy what it wants to keep.
        RunForRecord(fileName, i, [&] { visit(i, block); });
    }
}
