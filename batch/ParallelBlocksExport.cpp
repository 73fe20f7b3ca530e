// The blocks export of one box of a file: the check in parts, and the exported blocks as the
// table's source.
#include "batch/ParallelBlocksExport.h"

#include "batch/TJobRunner.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"

#include <algorithm>
#include <optional>

namespace {

// Records per part of the check: large enough that a part costs far more than handing it over.
constexpr std::int64_t kPartRecords = 1024;
// Selected positions at most this far apart are read in one pass, the blocks between skipped:
// cheaper than starting another read.
constexpr std::int64_t kReadThrough = 64;

[[noreturn]] void FileChanged() {
    throw EExportError("the file changed while it was read");
}

// The first faults of one part of the box; a read fault ends the part.
struct TCheckPart {
    std::exception_ptr ReadError;
    std::exception_ptr SizeError;
    std::exception_ptr MeasureError;
};

} // namespace

std::vector<std::int64_t> BoxOrder(std::vector<std::int64_t> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

TFileBlocksSource::TFileBlocksSource(TFileReader& reader, std::filesystem::path file,
                                     std::int64_t first, std::int64_t count,
                                     std::vector<std::int64_t> positions)
    : m_Reader(reader), m_File(std::move(file)), m_First(first), m_Count(count),
      m_Positions(std::move(positions)) {}

std::int64_t TFileBlocksSource::Columns() const {
    return m_Positions.empty() ? m_Count : static_cast<std::int64_t>(m_Positions.size());
}

void TFileBlocksSource::Read(std::int64_t first, std::int64_t last,
                             const TColumnVisit& visit) const {
    if (m_Positions.empty()) {
        m_Reader.ForEachBlock(m_File, m_First + first, m_First + last,
                              [&](std::int64_t index, TBlock& block) {
                                  const std::int64_t column = index - m_First;
                                  visit(column, column + 1, block);
                              });
        return;
    }
    std::int64_t column = first;
    while (column < last) {
        std::int64_t end = column + 1;
        while (end < last && m_Positions[static_cast<std::size_t>(end)] -
                                     m_Positions[static_cast<std::size_t>(end - 1)] <=
                                 kReadThrough)
            ++end;
        std::int64_t next = column;
        m_Reader.ForEachBlock(m_File, m_First + m_Positions[static_cast<std::size_t>(column)] - 1,
                              m_First + m_Positions[static_cast<std::size_t>(end - 1)],
                              [&](std::int64_t index, TBlock& block) {
                                  const std::int64_t position = index - m_First + 1;
                                  if (next < end &&
                                      position == m_Positions[static_cast<std::size_t>(next)])
                                      visit(next++, position, block);
                              });
        // A file that shrank ends the pass early; the table notices the missing columns.
        if (next != end) return;
        column = end;
    }
}

TBlocksTableShape CheckBlocksBox(TFileReader& reader, const std::filesystem::path& file,
                                 std::int64_t first, std::int64_t count,
                                 const std::vector<std::int64_t>& positions,
                                 const std::exception_ptr& selectionError,
                                 const TViewSettings& settings, bool measure, unsigned threads) {
    // Which positions are exported; none after a selection error.
    std::vector<bool> exported;
    if (!positions.empty() || selectionError) {
        exported.assign(static_cast<std::size_t>(count) + 1, false);
        if (!selectionError)
            for (const std::int64_t k : positions) exported[static_cast<std::size_t>(k)] = true;
    }
    const auto isExported = [&](std::int64_t position) {
        return exported.empty() || exported[static_cast<std::size_t>(position)];
    };

    // The first exported block sets the size of all; when it cannot be read, the reading of the
    // parts reports it (or a fault before it).
    std::optional<TBlocksTableShape> reference;
    const std::int64_t firstPosition = positions.empty() ? 1 : positions.front();
    if (!selectionError && firstPosition <= count) {
        try {
            reader.ForEachBlock(
                file, first + firstPosition - 1, first + firstPosition,
                [&](std::int64_t, TBlock& block) { reference = BlocksTableShapeOf(block); });
        } catch (const std::exception&) {
        }
    }

    const std::int64_t parts = (count + kPartRecords - 1) / kPartRecords;
    std::vector<TCheckPart> states(static_cast<std::size_t>(parts));
    TJobRunner(threads).Run(
        static_cast<std::size_t>(parts),
        [&](std::size_t i) {
            TCheckPart& state = states[i];
            const std::int64_t begin = static_cast<std::int64_t>(i) * kPartRecords;
            const std::int64_t end = std::min(count, begin + kPartRecords);
            std::int64_t next = begin;
            try {
                reader.ForEachBlock(
                    file, first + begin, first + end, [&](std::int64_t index, TBlock& block) {
                        const std::int64_t position = index - first + 1;
                        next = index - first + 1;
                        if (!isExported(position) || !reference || state.SizeError) return;
                        if (block.Count() != reference->Count ||
                            block.Duration != reference->Duration) {
                            state.SizeError = std::make_exception_ptr(
                                EExportError(OrdinalText(position) +
                                             " block have a different Size from others"));
                            return;
                        }
                        if (!measure || state.MeasureError) return;
                        try {
                            TViewValues(block, position, settings);
                        } catch (...) {
                            state.MeasureError = std::current_exception();
                        }
                    });
                if (next != end) FileChanged();
            } catch (...) {
                state.ReadError = std::current_exception();
            }
            return TJobOutcome{};
        },
        [](std::size_t, TJobOutcome&) {});

    // The faults in the order the program meets them: loading the whole box, marking the
    // selection, then preparing the export (an empty box, the sizes), then measuring.
    for (const TCheckPart& state : states)
        if (state.ReadError) std::rethrow_exception(state.ReadError);
    if (selectionError) std::rethrow_exception(selectionError);
    if (count == 0) {
        TExpoList unused;
        PrepareExport(TBlockList{}, unused);
    }
    for (const TCheckPart& state : states)
        if (state.SizeError) std::rethrow_exception(state.SizeError);
    for (const TCheckPart& state : states)
        if (state.MeasureError) std::rethrow_exception(state.MeasureError);
    if (!reference) FileChanged();
    return *reference;
}
