// TAtfFileReader: a first pass finds the columns and each signal's largest magnitude; then the
// numbers of the wanted blocks are turned into counts of their signal's step, in passes that each
// hold a few megabytes of samples, so that memory does not grow with the blocks.
#include "core/datafiles/atf/TAtfFileReader.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/atf/TAtfTable.h"
#include "core/datafiles/atf/TLineReader.h"
#include "core/model/TSampleDealer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <vector>

// What a reader keeps of the last file it read.
struct TAtfOpenedFile {
    TReadOnlyFile::TIdentity Identity;
    TAtfTable Table;
};

namespace {

constexpr double kMsPerDay = 86400000.0;
// What one pass over the numbers holds at most: samples (2 bytes each) and blocks.
constexpr std::int64_t kPassSamples = std::int64_t{8} << 20;
constexpr std::int64_t kPassBlocks = std::int64_t{1} << 18;

// One block: rows FirstRow .. FirstRow + Rows - 1 of a data column.
struct TAtfBlockPlace {
    int Channel = 0;
    int Column = 0;
    std::int64_t FirstRow = 0;
    std::int64_t Rows = 0;
    std::int64_t Number = 0; // 0-based sweep or segment of its channel
};

class TAtfRecording {
public:
    TAtfRecording(const std::filesystem::path& fileName, const TReadOptions& options,
                  std::shared_ptr<const TAtfOpenedFile> opened, TReadOnlyFile& file)
        : m_Name(fileName), m_File(file), m_Opened(std::move(opened)), m_Table(m_Opened->Table) {
        // A gap-free recording exported one column per signal is cut into segments.
        m_Segmented = m_Table.Mode == "gap-free" && m_Table.Sweeps() == 1;
        std::int64_t blocks = 0;
        for (std::size_t c = 0; c < m_Table.Channels.size(); ++c) {
            const TAtfChannel& channel = m_Table.Channels[c];
            auto info = std::make_shared<TChannelInfo>();
            info->Index = static_cast<int>(c);
            info->Name = channel.Name;
            info->Unit = channel.Unit;
            info->RateHz = m_Table.IntervalMs > 0 ? 1000.0 / m_Table.IntervalMs : 0.0;
            m_Infos.push_back(std::move(info));
            m_Steps.push_back(FloatStep(channel.MaxAbs));
            std::int64_t each = 0, count = static_cast<std::int64_t>(channel.Columns.size());
            if (m_Segmented) {
                const std::int64_t rows = RowsOf(channel.Columns[0]);
                each = SegmentFrames(rows, m_Table.IntervalMs, options.SegmentMs);
                count = SegmentCount(rows, each);
            }
            m_Each.push_back(each);
            m_FirstBlock.push_back(blocks);
            blocks += count;
        }
        m_FirstBlock.push_back(blocks);
    }

    const TAtfTable& Table() const { return m_Table; }
    std::int64_t Blocks() const { return m_FirstBlock.back(); }
    double Step(int channel) const { return m_Steps[static_cast<std::size_t>(channel)]; }
    std::int64_t Samples() const {
        std::int64_t samples = 0;
        for (const std::int64_t rows : m_Table.Rows) samples += rows;
        return samples;
    }

    // Where block i lies.
    TAtfBlockPlace PlaceOf(std::int64_t i) const {
        const auto c =
            static_cast<std::size_t>(std::upper_bound(m_FirstBlock.begin(), m_FirstBlock.end(), i) -
                                     m_FirstBlock.begin() - 1);
        const std::int64_t n = i - m_FirstBlock[c];
        const TAtfChannel& channel = m_Table.Channels[c];
        if (!m_Segmented) {
            const int column = channel.Columns[static_cast<std::size_t>(n)];
            return {static_cast<int>(c), column, 0, RowsOf(column), n};
        }
        const int column = channel.Columns[0];
        const TSegment segment = SegmentOf(RowsOf(column), m_Each[c], n);
        return {static_cast<int>(c), column, segment.First, segment.Frames, n};
    }

    // Everything of a block but its samples.
    void Describe(TBlock& block, const TAtfBlockPlace& place) const {
        double startMs = 0;
        if (m_Segmented)
            startMs = SpanMs(place.FirstRow, m_Table.IntervalMs);
        else if (!m_Table.SweepStartsMs.empty())
            startMs = m_Table.SweepStartsMs[static_cast<std::size_t>(place.Number)];
        else
            startMs = SpanMs(place.Number * RowsOf(place.Column), m_Table.IntervalMs);
        block.Time = m_Table.Start + startMs / kMsPerDay;
        block.StartMs = startMs;
        block.Duration = SpanMs(place.Rows - 1, m_Table.IntervalMs);
        block.Scale = m_Steps[static_cast<std::size_t>(place.Channel)] * 4096.0;
        block.Offset = 0.0;
        block.DisplayCounts = kFullRangeCounts; // the values are scaled to 16 bits
        block.Channel = m_Infos[static_cast<std::size_t>(place.Channel)];
        block.Comment = (m_Segmented ? "segment " : "sweep ") + std::to_string(place.Number + 1);
        block.Selected = false;
    }

    // Calls take(i, place, samples) for the blocks first .. last - 1 in order, the samples as
    // counts of their signal's step, valid until take returns.
    template <typename Take> void Read(std::int64_t first, std::int64_t last, Take&& take) {
        // Per data column, the entry of the pass's wanted rows, or -1.
        std::vector<std::int32_t> slot(static_cast<std::size_t>(m_Table.DataColumns()), -1);
        struct TWanted {
            std::int64_t RowFrom, RowTo, Offset;
            int Channel;
        };
        std::vector<TWanted> wanted;
        std::vector<std::int16_t> samples;
        for (std::int64_t from = first; from < last;) {
            // The blocks of this pass: consecutive segments of one column share an entry.
            wanted.clear();
            std::int64_t held = 0, to = from;
            while (to < last) {
                const TAtfBlockPlace place = PlaceOf(to);
                if (to > from && (held + place.Rows > kPassSamples || to - from >= kPassBlocks))
                    break;
                std::int32_t& s = slot[static_cast<std::size_t>(place.Column)];
                if (s < 0) {
                    s = static_cast<std::int32_t>(wanted.size());
                    wanted.push_back(
                        {place.FirstRow, place.FirstRow, held - place.FirstRow, place.Channel});
                }
                wanted[static_cast<std::size_t>(s)].RowTo = place.FirstRow + place.Rows;
                held += place.Rows;
                ++to;
            }
            samples.assign(static_cast<std::size_t>(held), 0);
            Pass(slot, wanted, samples);
            for (std::int64_t i = from; i < to; ++i) {
                const TAtfBlockPlace place = PlaceOf(i);
                const TWanted& w = wanted[static_cast<std::size_t>(slot[place.Column])];
                take(i, place,
                     std::span<const std::int16_t>(samples.data() + w.Offset + place.FirstRow,
                                                   static_cast<std::size_t>(place.Rows)));
            }
            for (std::int64_t i = from; i < to; ++i)
                slot[static_cast<std::size_t>(PlaceOf(i).Column)] = -1;
            from = to;
        }
    }

private:
    std::int64_t RowsOf(int column) const { return m_Table.Rows[static_cast<std::size_t>(column)]; }

    // One pass over the numbers: the wanted rows of each column into samples, each at its entry's
    // Offset + row.
    template <typename Wanted>
    void Pass(const std::vector<std::int32_t>& slot, const std::vector<Wanted>& wanted,
              std::vector<std::int16_t>& samples) {
        m_File.Seek(m_Table.DataOffset);
        TLineReader lines(m_File, m_Name, kMostAtfLineBytes, m_Table.DataLine, m_Table.DataOffset);
        std::string_view line;
        std::int64_t row = 0, filled = 0;
        while (lines.Next(line)) {
            if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
            m_Table.ParseLine(line, lines.LineNumber(), m_Name, [&](int column, double v) {
                if (column == 0) return;
                const std::int32_t s = slot[static_cast<std::size_t>(column - 1)];
                if (s < 0) return;
                const Wanted& w = wanted[static_cast<std::size_t>(s)];
                if (row < w.RowFrom || row >= w.RowTo) return;
                if (std::isnan(v))
                    throw EDataFileError(m_Name, "line " + std::to_string(lines.LineNumber()) +
                                                     ": the file changed while it was read");
                samples[static_cast<std::size_t>(w.Offset + row)] =
                    FloatCount(v, m_Steps[static_cast<std::size_t>(w.Channel)]);
                ++filled;
            });
            ++row;
        }
        if (filled != static_cast<std::int64_t>(samples.size()))
            throw EDataFileError(m_Name, "the file changed while it was read");
    }

    const std::filesystem::path& m_Name;
    TReadOnlyFile& m_File;
    std::shared_ptr<const TAtfOpenedFile> m_Opened;
    const TAtfTable& m_Table;
    bool m_Segmented = false;
    std::vector<std::shared_ptr<const TChannelInfo>> m_Infos;
    std::vector<double> m_Steps;
    std::vector<std::int64_t> m_Each;       // by channel: the rows of a segment
    std::vector<std::int64_t> m_FirstBlock; // by channel: its first block; then all blocks
};

// A block's samples as a block holds them: more than a block holds is an error naming the column.
int BlockSamples(const std::filesystem::path& fileName, const TAtfBlockPlace& place) {
    if (place.Rows > std::numeric_limits<int>::max())
        throw EDataFileError(fileName, "column " + std::to_string(place.Column + 2) +
                                           " holds more samples than a block holds");
    return static_cast<int>(place.Rows);
}

} // namespace

std::shared_ptr<const TAtfOpenedFile>
TAtfFileReader::Opened(TReadOnlyFile& file, const std::filesystem::path& fileName) {
    const TReadOnlyFile::TIdentity identity = file.Identity();
    {
        const std::lock_guard lock(m_Mutex);
        if (m_Opened && m_Opened->Identity == identity) return m_Opened;
    }
    auto opened = std::make_shared<TAtfOpenedFile>();
    opened->Identity = identity;
    opened->Table = TAtfTable::Read(file, fileName);
    const std::lock_guard lock(m_Mutex);
    m_Opened = opened;
    return opened;
}

TRecordingSummary TAtfFileReader::Summary(const std::filesystem::path& fileName) {
    TReadOnlyFile file(fileName);
    const TAtfRecording recording(fileName, m_Options, Opened(file, fileName), file);
    const TAtfTable& table = recording.Table();
    TRecordingSummary summary;
    summary.Format = "ATF";
    summary.Version = table.Version;
    summary.Mode = table.Mode;
    summary.Start = table.Start;
    summary.Sweeps = table.Sweeps();
    summary.FloatSamples = true;
    for (std::size_t c = 0; c < table.Channels.size(); ++c)
        summary.Channels.push_back({table.Channels[c].Name, table.Channels[c].Unit,
                                    table.IntervalMs > 0 ? 1000.0 / table.IntervalMs : 0.0,
                                    recording.Step(static_cast<int>(c)), 0.0});
    summary.Comment = table.Comment;
    summary.Description = RecordingDescription(
        "ATF", table.Version, static_cast<std::int64_t>(table.Channels.size()), summary.Sweeps);
    return summary;
}

// A file of this format that is not sound cannot be repaired by reading less of it: every
// operation reports its fault, CountBlocks and Survey included, so that no one asks to repair it.
std::int64_t TAtfFileReader::CountBlocks(const std::filesystem::path& fileName) {
    return Survey(fileName).Blocks;
}

TFileSurvey TAtfFileReader::Survey(const std::filesystem::path& fileName) {
    TReadOnlyFile file(fileName);
    const TAtfRecording recording(fileName, m_Options, Opened(file, fileName), file);
    TFileSurvey survey;
    survey.Blocks = recording.Blocks();
    survey.Samples = recording.Samples();
    survey.Warning = recording.Table().Warning;
    survey.PartsReadAlone = false;
    return survey;
}

void TAtfFileReader::ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) {
    list.clear();
    TReadOnlyFile file(fileName);
    TAtfRecording recording(fileName, m_Options, Opened(file, fileName), file);
    const std::int64_t n = recording.Blocks();
    list.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) list.push_back(std::make_unique<TBlock>());
    TSampleDealer dealer(recording.Samples());
    recording.Read(
        0, n,
        [&](std::int64_t i, const TAtfBlockPlace& place, std::span<const std::int16_t> samples) {
            TBlock& block = *list[static_cast<std::size_t>(i)];
            recording.Describe(block, place);
            std::int16_t* items = dealer.Deal(block, BlockSamples(fileName, place));
            std::memcpy(items, samples.data(), samples.size_bytes());
        });
}

void TAtfFileReader::ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                                  std::int64_t last, const TBlockVisit& visit) {
    TReadOnlyFile file(fileName);
    TAtfRecording recording(fileName, m_Options, Opened(file, fileName), file);
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, recording.Blocks());
    if (first >= last) return;
    TBlock block;
    recording.Read(
        first, last,
        [&](std::int64_t i, const TAtfBlockPlace& place, std::span<const std::int16_t> samples) {
            BlockSamples(fileName, place);
            recording.Describe(block, place);
            block.AssignValues(samples);
            RunForRecord(fileName, i, [&] { visit(i, block); });
        });
}
