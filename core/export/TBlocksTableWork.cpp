// TBlocksTableWork: bands, tiles and texts of a blocks table.
#include "core/export/TBlocksTableWork.h"

#include "core/base/Errors.h"
#include "core/export/TViewValues.h"
#include "core/export/ExportPreparation.h"
#include "core/export/TCellWriter.h"
#include "core/model/TimeOfDay.h"

#include <algorithm>
#include <limits>

namespace {

// A tile of this many bytes stays in the processor's cache while its columns fill it.
constexpr std::int64_t kTileBytes = 512 << 10;
// Cells in one text: large enough that writing a text (some 330 KB) costs little more per byte
// than the file system's own copying, small enough that the texts waiting to be written take a
// few MB.
constexpr std::int64_t kTextCells = 32768;

// Rounds up for a of 0 or more and b above 0: 10 and 4 give 3, and 0 gives 0.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

[[noreturn]] void FileChanged() {
    throw EExportError("the file changed while it was read");
}

} // namespace

// Fixes the whole layout in advance, each size resting on the one before: rows per band, then tile
// width, then the rows and tiles of a text. The index arithmetic of the other methods relies on
// these sizes staying as they are.
TBlocksTableWork::TBlocksTableWork(const TBlocksTableSource& source, const TBlocksTableShape& shape,
                                   const TViewSettings& settings, const TExportOptions& options,
                                   const TTextFormat& format, const TBlocksTableRun& run)
    : m_Source(source), m_Shape(shape), m_Settings(settings), m_Options(options), m_Format(format),
      m_Reals(format.DecimalSeparator), m_RowNumbers(options.ExportRowTitle == 0),
      m_Columns(source.Columns()) {
    const std::int64_t rows = std::max(shape.Count, 0);
    // At least 1, because it is a divisor below; m_Columns itself stays 0 for an empty source,
    // which then has no tiles.
    const std::int64_t columns = std::max<std::int64_t>(m_Columns, 1);
    // A band holds as many rows as its budget allows at 4 bytes a cell.
    const auto budget = static_cast<std::int64_t>(run.BandBytes);
    // With a budget of 12 MB and 1000 columns this is 12582912 / 4000 = 3145 rows. The lower bound
    // of 1 holds even for a table without rows, so m_BandRows can be divided by.
    m_BandRows =
        std::clamp<std::int64_t>(budget / (4 * columns), 1, std::max<std::int64_t>(rows, 1));
    m_Bands = CeilDiv(rows, m_BandRows);
    // Tiles small enough for the cache, and enough of them for every thread.
    const std::int64_t threads = std::max(1u, run.Threads);
    const std::int64_t widest = std::min(columns, kTextCells);
    // For 3145 rows the cache size gives 524288 / 12580 = 41 columns, raised to 64. The lower
    // bound is itself cut to widest, since clamp needs its bounds in order.
    m_TileWidth = std::clamp<std::int64_t>(kTileBytes / (4 * m_BandRows),
                                           std::min<std::int64_t>(64, widest), widest);
    // Short bands would otherwise make few, very wide tiles: 100000 columns of 10 rows give 13107
    // columns a tile, but with 8 threads at most 6250, so 16 tiles to share.
    if (threads > 1)
        m_TileWidth =
            std::min(m_TileWidth, std::max<std::int64_t>(64, CeilDiv(columns, 2 * threads)));
    m_Tiles = CeilDiv(m_Columns, m_TileWidth);
    m_TitleColumns = kTextCells;
    // One title text exists even without columns, so the title line is still written.
    m_TitleTexts = std::max<std::int64_t>(1, CeilDiv(m_Columns, m_TitleColumns));
    // A text holds one row of several tiles, or several whole rows of a narrow table.
    if (columns >= kTextCells) {
        m_TextRows = 1;
        m_TextTiles = std::max<std::int64_t>(1, kTextCells / m_TileWidth);
    } else {
        // 1000 columns give 32 rows a text. The limit of m_BandRows keeps a text within one band.
        m_TextRows = std::clamp<std::int64_t>(kTextCells / columns, 1, m_BandRows);
        m_TextTiles = std::max<std::int64_t>(m_Tiles, 1);
    }
    // The number of texts that together make up one group of m_TextRows rows: 1 for a narrow
    // table, more when a single row is spread over several texts. It is 1 without tiles too, so
    // that rows still get their titles and line ends.
    m_TextsPerRows = std::max<std::int64_t>(1, CeilDiv(m_Tiles, m_TextTiles));
    // Sized here once, so threads gathering different tiles of a band work on separate elements
    // and the vector does not move under them.
    for (auto& slot : m_Slots) slot.resize(static_cast<std::size_t>(m_Tiles));
}

// Also serves as the end of the band before. For 7000 rows of 1000 columns, in bands of 3145 rows
// and texts of 32, a full band has 99 texts: band 1 starts at text 100, band 2 at 199, and 222 is
// the end of the table.
std::int64_t TBlocksTableWork::TextsBefore(std::int64_t band) const {
    // Every band but perhaps the last has m_BandRows rows.
    const std::int64_t rows = std::max(m_Shape.Count, 0);
    const std::int64_t full = std::min(band, rows / m_BandRows);
    std::int64_t texts = m_TitleTexts + full * CeilDiv(m_BandRows, m_TextRows) * m_TextsPerRows;
    if (band > full) texts += CeilDiv(rows - full * m_BandRows, m_TextRows) * m_TextsPerRows;
    return texts;
}

// Gives -1 for title texts, which need no gathered band. Dividing by the texts of a full band is
// enough, as only the last band can be shorter.
std::int64_t TBlocksTableWork::BandOfText(std::int64_t text) const {
    if (text < m_TitleTexts) return -1;
    const std::int64_t perBand = CeilDiv(m_BandRows, m_TextRows) * m_TextsPerRows;
    return std::min((text - m_TitleTexts) / perBand, m_Bands - 1);
}

int TBlocksTableWork::LinesEndedBy(std::int64_t text) const {
    if (text < m_TitleTexts) return text == m_TitleTexts - 1 ? 1 : 0;
    const std::int64_t band = BandOfText(text);
    const std::int64_t inBand = text - TextsBefore(band);
    // Where a row is spread over several texts, only the last of them ends the line.
    if (inBand % m_TextsPerRows != m_TextsPerRows - 1) return 0;
    const std::int64_t bandRows = std::min<std::int64_t>(m_BandRows, m_Shape.Count - RowOf(band));
    const std::int64_t first = inBand / m_TextsPerRows * m_TextRows;
    // The last text of a band may hold fewer rows: with 710 rows in the band and 32 a text, text
    // 22 starts at row 704 and ends 6 lines.
    return static_cast<int>(std::min(m_TextRows, bandRows - first));
}

// Fills one tile row by row, cell (r, x) at r * Width + x, although the source delivers columns.
// It overwrites what an earlier band left in the slot, so the texts of that band must be made by
// then.
void TBlocksTableWork::Gather(std::int64_t band, std::int64_t tileIndex) {
    TTile& tile = m_Slots[SlotOf(band)][static_cast<std::size_t>(tileIndex)];
    const std::int64_t firstRow = RowOf(band);
    const std::int64_t firstColumn = tileIndex * m_TileWidth;
    const std::int64_t lastColumn = std::min(m_Columns, firstColumn + m_TileWidth);
    tile.Rows = static_cast<int>(std::min(m_BandRows, m_Shape.Count - firstRow));
    tile.Width = static_cast<int>(lastColumn - firstColumn);
    const std::size_t cells = static_cast<std::size_t>(tile.Rows) * tile.Width;
    tile.Hundredths.resize(cells);
    // Empty Values mark a tile held as 32-bit hundredths, the compact form that each tile starts
    // in.
    tile.Values = {};

    std::vector<double> values(static_cast<std::size_t>(tile.Rows));
    std::int64_t next = firstColumn;
    m_Source.Read(firstColumn, lastColumn,
                  [&](std::int64_t column, std::int64_t numberInBox, const TBlock& block) {
                      // The count must match before the block is used, because Transform reads
                      // tile.Rows items from firstRow on and would run past the end of a shorter
                      // block.
                      if (column != next || block.Count() != m_Shape.Count ||
                          block.Duration != m_Shape.Duration)
                          FileChanged();
                      TViewValues(block, numberInBox, m_Settings)
                          .Transform(block.Items() + firstRow, tile.Rows, values.data());
                      const std::size_t x = static_cast<std::size_t>(column - firstColumn);
                      // Shared by both loops below: the rows before r are already stored as
                      // hundredths, and the second loop goes on from the row that did not fit.
                      int r = 0;
                      if (tile.Values.empty()) {
                          std::int32_t* cell = tile.Hundredths.data() + x;
                          for (; r < tile.Rows; ++r, cell += tile.Width) {
                              std::int64_t hundredths = 0;
                              // One such value turns the whole tile to doubles. 30000000.00, for
                              // example, is 3000000000 hundredths, beyond 32 bits.
                              if (!TRealCells::Hundredths(values[r], hundredths) ||
                                  hundredths < std::numeric_limits<std::int32_t>::min() ||
                                  hundredths > std::numeric_limits<std::int32_t>::max())
                                  break;
                              *cell = static_cast<std::int32_t>(hundredths);
                          }
                          if (r < tile.Rows) {
                              // From here on the tile keeps values. k / 100 rounds back to k, so
                              // the cells already gathered keep their text.
                              tile.Values.resize(cells);
                              // This also converts cells not gathered yet, whose contents mean
                              // nothing; the rest of this column and the columns after it
                              // overwrite them.
                              for (std::size_t i = 0; i < cells; ++i)
                                  tile.Values[i] = tile.Hundredths[i] / 100.0;
                              tile.Hundredths = {};
                          }
                      }
                      for (; r < tile.Rows; ++r)
                          tile.Values[static_cast<std::size_t>(r) * tile.Width + x] = values[r];
                      ++next;
                  });
    // The visit checks the order of the columns, this check that none is lacking at the end.
    if (next != lastColumn) FileChanged();
}

// Turns the index into a group of rows and a range of tiles. With 4 texts to a row and 7 tiles to
// a text, text 6 of a band is row 1, tiles 14 to 20. Only reads the band, so several threads can
// format it at once, but all its tiles must be gathered first.
void TBlocksTableWork::MakeText(std::int64_t index, TTableText& text) const {
    text.Length = 0;
    if (index < m_TitleTexts) {
        MakeTitleText(index, text);
        return;
    }
    const std::int64_t band = BandOfText(index);
    const std::int64_t inBand = index - TextsBefore(band);
    const std::int64_t bandRows = std::min<std::int64_t>(m_BandRows, m_Shape.Count - RowOf(band));
    const std::int64_t firstRow = inBand / m_TextsPerRows * m_TextRows;
    const std::int64_t lastRow = std::min(bandRows, firstRow + m_TextRows);
    const std::int64_t firstTile = inBand % m_TextsPerRows * m_TextTiles;
    const std::int64_t lastTile = std::min(m_Tiles, firstTile + m_TextTiles);
    const auto& slot = m_Slots[SlotOf(band)];
    // Room for the whole text at once, unless a cell is wider than the integer cells.
    const std::int64_t columns =
        std::min(m_Columns, lastTile * m_TileWidth) - firstTile * m_TileWidth;
    text.Room(static_cast<std::size_t>((lastRow - firstRow) *
                                       (32 + columns * m_Reals.MaxHundredthsBytes())));
    for (std::int64_t row = firstRow; row < lastRow; ++row) {
        // The row title comes from the first text of a row and the line end from the last, so the
        // texts form whole lines only when joined in index order.
        if (firstTile == 0) AppendRowTitle(text, RowOf(band) + row);
        for (std::int64_t t = firstTile; t < lastTile; ++t)
            AppendTileRow(text, slot[static_cast<std::size_t>(t)], static_cast<int>(row));
        if (lastTile == m_Tiles) text.Append("\r\n");
    }
}

// Row counts from 0 over the whole table, not the band. With 5 samples and a Duration of 1000, row
// 1 is 250 by sample times and 400 otherwise; a single sample has time 0, which avoids dividing by
// Count - 1.
void TBlocksTableWork::AppendRowTitle(TTableText& text, std::int64_t row) const {
    std::string cell;
    if (m_RowNumbers)
        AppendIntegerCell(cell, row);
    else if (m_Shape.SampleTimes)
        // Divided first, as the CSV table does, so that both give each sample the same time.
        m_Reals.Append(cell, m_Shape.Count > 1
                                 ? static_cast<double>(row) / (m_Shape.Count - 1) * m_Shape.Duration
                                 : 0.0);
    else
        m_Reals.Append(cell,
                       Divide(static_cast<double>(row + 1), m_Shape.Count) * m_Shape.Duration);
    text.Append(cell);
}

// Row counts within the band here. A tile of doubles goes cell by cell through a string;
// hundredths are put straight into the buffer.
void TBlocksTableWork::AppendTileRow(TTableText& text, const TTile& tile, int row) const {
    const std::size_t first = static_cast<std::size_t>(row) * tile.Width;
    if (!tile.Values.empty()) {
        std::string cell;
        for (int x = 0; x < tile.Width; ++x) {
            cell.clear();
            m_Reals.Append(cell, tile.Values[first + x]);
            text.Append(cell);
        }
        return;
    }
    // Room is taken for the widest possible cells, and Length then grows only by the bytes really
    // put there.
    char* const start = text.Room(tile.Width * m_Reals.MaxHundredthsBytes());
    char* out = start;
    const std::int32_t* cells = tile.Hundredths.data() + first;
    for (int x = 0; x < tile.Width; ++x) out = m_Reals.PutHundredths(out, cells[x]);
    text.Length += static_cast<std::size_t>(out - start);
}

// Reads its columns from the source again instead of using tiles, so it can run before any band is
// gathered.
void TBlocksTableWork::MakeTitleText(std::int64_t index, TTableText& table) const {
    // A few texts in all: made with the cells' own appending.
    std::string& text = table.Bytes;
    text.clear();
    const std::int64_t first = index * m_TitleColumns;
    const std::int64_t last = std::min(m_Columns, first + m_TitleColumns);
    if (index == 0) AppendTextCell(text, m_RowNumbers ? "NN" : "ms");
    std::int64_t next = first;
    if (first < last)
        m_Source.Read(
            first, last, [&](std::int64_t column, std::int64_t numberInBox, const TBlock& block) {
                if (column != next) FileChanged();
                switch (m_Options.ExportBlockTitle) {
                case 1:
                    AppendIntegerCell(text, numberInBox);
                    break;
                case 2:
                    // At most the first 9 bytes; a shorter comment is not padded.
                    text.append(std::string_view(block.Comment).substr(0, 9));
                    break;
                default:
                    AppendTextCell(text, FormatTimeOfDay(block.Time, m_Format.TimePattern.c_str()));
                    break;
                }
                ++next;
            });
    if (next != last) FileChanged();
    if (index == m_TitleTexts - 1) text.append("\r\n", 2);
    // Appending changed only Bytes, so Length has to be set to match before the text is written.
    table.Length = text.size();
}
