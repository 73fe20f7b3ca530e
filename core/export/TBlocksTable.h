// TBlocksTable: the blocks export written as it is formatted, in bands of rows, so that a box of
// any size needs a few tens of MB and its parts are formatted on several threads.
#pragma once

#include "core/export/TExpoBlock.h"
#include "core/export/TExportOptions.h"
#include "core/export/TTextFormat.h"
#include "core/export/TViewSettings.h"
#include "core/model/TBlock.h"

#include <cstdint>
#include <functional>
#include <ostream>

// Receives the blocks of a range of columns: the 0-based column, the block's 1-based position in
// its box, and the block, which the caller may reuse once visit returns.
using TColumnVisit =
    std::function<void(std::int64_t column, std::int64_t numberInBox, const TBlock& block)>;

// The exported blocks of one box in box order, as the table reads them: a column each. The table
// reads every column once for its title line and once for each band of rows.
class TBlocksTableSource {
public:
    virtual ~TBlocksTableSource() = default;
    virtual std::int64_t Columns() const = 0;
    // Calls visit for the columns first .. last - 1 in order. Runs on several threads at once,
    // each for its own range. A failure to read passes on as it is.
    virtual void Read(std::int64_t first, std::int64_t last, const TColumnVisit& visit) const = 0;
};

// An export list in memory as a table source.
class TExpoListSource : public TBlocksTableSource {
public:
    explicit TExpoListSource(const TExpoList& list) : m_List(list) {}
    std::int64_t Columns() const override { return static_cast<std::int64_t>(m_List.size()); }
    void Read(std::int64_t first, std::int64_t last, const TColumnVisit& visit) const override;

private:
    const TExpoList& m_List;
};

// The sample count and Duration that every exported block has (those of the first one), and how
// the rows are timed.
struct TBlocksTableShape {
    int Count = 0;
    double Duration = 0;
    // The row time (Row Title "Time") of sample j: its own time, j / (Count - 1) x Duration, the
    // time the CSV table and the measurements give it (recordings with a sample interval: every
    // format but Oskan); otherwise (j + 1) / Count x Duration, as Oskan exports have always had it.
    bool SampleTimes = false;
};
// The shape of the table whose first exported block is block: its blocks are timed by their
// samples when it comes from a recording with a sample interval (it has a channel).
TBlocksTableShape BlocksTableShapeOf(const TBlock& block);

// How the table is worked out.
struct TBlocksTableRun {
    // Threads that read and format besides the one that writes; 0 or 1: all on the calling thread.
    unsigned Threads = 1;
    // The cells of one band of rows in memory, in bytes (with several threads two bands are held:
    // one being written, the next being read). Rows of very wide tables may need more.
    std::size_t BandBytes = 12u << 20;
    // Called on the calling thread after each line has gone to out; may throw to stop.
    std::function<void()> LineDone;
};

// Writes the whole table of Blocks -> File to out: the title line, then one line per sample index
// (see ExportBlocks). The caller has checked that every block has shape and can be measured in
// the view; a block that differs when it is read again (its file changed) ends the export with
// EExportError "the file changed while it was read". Throws EInOutError when out fails. After an
// error, what was written to out is incomplete.
void WriteBlocksTable(std::ostream& out, const TBlocksTableSource& source,
                      const TBlocksTableShape& shape, const TViewSettings& settings,
                      const TExportOptions& options, const TTextFormat& format,
                      const TBlocksTableRun& run);
