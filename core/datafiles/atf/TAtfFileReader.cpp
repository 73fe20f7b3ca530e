// TAtfFileReader: a first pass finds the columns and each signal's largest magnitude, a second
// turns the numbers of the wanted blocks into counts of that signal's step.
#include "core/datafiles/atf/TAtfFileReader.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/atf/TAtfTable.h"
#include "core/datafiles/atf/TLineReader.h"
#include "core/datafiles/TReadOnlyFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kMsPerDay = 86400000.0;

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
    TAtfRecording(const std::filesystem::path& fileName, const TReadOptions& options)
        : m_Name(fileName), m_File(fileName), m_Table(TAtfTable::Read(m_File, fileName)) {
        // A gap-free recording exported one column per signal is cut into segments.
        m_Segmented = m_Table.Mode == "gap-free" && m_Table.Sweeps() == 1;
        for (std::size_t c = 0; c < m_Table.Channels.size(); ++c) {
            const TAtfChannel& channel = m_Table.Channels[c];
            auto info = std::make_shared<TChannelInfo>();
            info->Index = static_cast<int>(c);
            info->Name = channel.Name;
            info->Unit = channel.Unit;
            info->RateHz = m_Table.IntervalMs > 0 ? 1000.0 / m_Table.IntervalMs : 0.0;
            m_Infos.push_back(std::move(info));
            m_Steps.push_back(FloatStep(channel.MaxAbs));
            for (std::size_t s = 0; s < channel.Columns.size(); ++s) {
                const int column = channel.Columns[s];
                const std::int64_t rows = m_Table.Rows[static_cast<std::size_t>(column)];
                const std::int64_t each =
                    m_Segmented ? SegmentFrames(rows, m_Table.IntervalMs, options.SegmentMs) : rows;
                const std::int64_t pieces = SegmentCount(rows, each);
                for (std::int64_t n = 0; n < pieces; ++n) {
                    const TSegment piece = SegmentOf(rows, each, n);
                    m_Places.push_back({static_cast<int>(c), column, piece.First, piece.Frames,
                                        m_Segmented ? n : static_cast<std::int64_t>(s)});
                }
            }
        }
    }

    const TAtfTable& Table() const { return m_Table; }
    std::int64_t Blocks() const { return static_cast<std::int64_t>(m_Places.size()); }
    double Step(int channel) const { return m_Steps[static_cast<std::size_t>(channel)]; }

    // Fills blocks first .. last - 1 in one pass over the numbers; blocks[i - first] receives
    // block i.
    void Read(std::int64_t first, std::int64_t last, const std::vector<TBlock*>& blocks) {
        // For each column, its blocks of the range in row order.
        std::vector<std::vector<std::pair<TBlock*, const TAtfBlockPlace*>>> byColumn(
            static_cast<std::size_t>(m_Table.DataColumns()));
        for (std::int64_t i = first; i < last; ++i) {
            const TAtfBlockPlace& place = m_Places[static_cast<std::size_t>(i)];
            TBlock& block = *blocks[static_cast<std::size_t>(i - first)];
            Describe(block, place);
            if (place.Rows > std::numeric_limits<int>::max())
                throw EDataFileError(m_Name, "column " + std::to_string(place.Column + 2) +
                                                 " holds more samples than a block holds");
            block.SetCapacity(static_cast<int>(place.Rows));
            byColumn[static_cast<std::size_t>(place.Column)].emplace_back(&block, &place);
        }
        std::vector<std::size_t> next(byColumn.size(), 0);
        m_File.Seek(m_Table.DataOffset);
        TLineReader lines(m_File, m_Table.DataLine, m_Table.DataOffset);
        std::string_view line;
        std::vector<double> values;
        std::int64_t row = 0;
        while (lines.Next(line)) {
            if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
            m_Table.ParseLine(line, lines.LineNumber(), m_Name, values);
            for (std::size_t c = 0; c < byColumn.size(); ++c) {
                auto& wanted = byColumn[c];
                std::size_t& k = next[c];
                while (k < wanted.size() &&
                       row >= wanted[k].second->FirstRow + wanted[k].second->Rows)
                    ++k;
                if (k == wanted.size() || row < wanted[k].second->FirstRow) continue;
                const double v = values[c + 1];
                TBlock& block = *wanted[k].first;
                if (std::isnan(v) || block.Count() == block.Capacity())
                    throw EDataFileError(m_Name, "line " + std::to_string(lines.LineNumber()) +
                                                     ": the file changed while it was read");
                block.Add(
                    FloatCount(v, m_Steps[static_cast<std::size_t>(wanted[k].second->Channel)]));
            }
            ++row;
        }
        for (std::int64_t i = first; i < last; ++i)
            if (blocks[static_cast<std::size_t>(i - first)]->Count() !=
                m_Places[static_cast<std::size_t>(i)].Rows)
                throw EDataFileError(m_Name, "the file changed while it was read");
    }

private:
    void Describe(TBlock& block, const TAtfBlockPlace& place) const {
        double startMs = 0;
        if (m_Segmented)
            startMs = SpanMs(place.FirstRow, m_Table.IntervalMs);
        else if (!m_Table.SweepStartsMs.empty())
            startMs = m_Table.SweepStartsMs[static_cast<std::size_t>(place.Number)];
        else
            startMs = SpanMs(place.Number * m_Table.Rows[static_cast<std::size_t>(place.Column)],
                             m_Table.IntervalMs);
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

    const std::filesystem::path& m_Name;
    TReadOnlyFile m_File;
    TAtfTable m_Table;
    bool m_Segmented = false;
    std::vector<std::shared_ptr<const TChannelInfo>> m_Infos;
    std::vector<double> m_Steps;
    std::vector<TAtfBlockPlace> m_Places;
};

} // namespace

TRecordingSummary TAtfFileReader::Summary(const std::filesystem::path& fileName) {
    TAtfRecording recording(fileName, m_Options);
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
    summary.Description = RecordingDescription(
        "ATF", table.Version, static_cast<std::int64_t>(table.Channels.size()), summary.Sweeps);
    return summary;
}

// A file of this format that is not sound cannot be repaired by reading less of it: every
// operation reports its fault, CountBlocks and Survey included, so that no one asks to repair it.
std::int64_t TAtfFileReader::CountBlocks(const std::filesystem::path& fileName) {
    return TAtfRecording(fileName, m_Options).Blocks();
}

TFileSurvey TAtfFileReader::Survey(const std::filesystem::path& fileName) {
    TFileSurvey survey;
    survey.Blocks = TAtfRecording(fileName, m_Options).Blocks();
    return survey;
}

void TAtfFileReader::ReadBlocks(const std::filesystem::path& fileName, TBlockList& list) {
    list.clear();
    TAtfRecording recording(fileName, m_Options);
    const std::int64_t n = recording.Blocks();
    list.reserve(static_cast<std::size_t>(n));
    std::vector<TBlock*> blocks;
    blocks.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        list.push_back(std::make_unique<TBlock>());
        blocks.push_back(list.back().get());
    }
    recording.Read(0, n, blocks);
}

void TAtfFileReader::ForEachBlock(const std::filesystem::path& fileName, std::int64_t first,
                                  std::int64_t last, const TBlockVisit& visit) {
    TAtfRecording recording(fileName, m_Options);
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, recording.Blocks());
    if (first >= last) return;
    std::vector<std::unique_ptr<TBlock>> owned;
    std::vector<TBlock*> blocks;
    for (std::int64_t i = first; i < last; ++i) {
        owned.push_back(std::make_unique<TBlock>());
        blocks.push_back(owned.back().get());
    }
    recording.Read(first, last, blocks);
    for (std::int64_t i = first; i < last; ++i) {
        try {
            visit(i, *blocks[static_cast<std::size_t>(i - first)]);
        } catch (const EDataFileError&) {
            throw;
        } catch (const std::exception& e) {
            throw EDataFileError(fileName, i + 1, e.what());
        }
        owned[static_cast<std::size_t>(i - first)].reset();
    }
}
