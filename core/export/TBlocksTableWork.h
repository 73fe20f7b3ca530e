// TBlocksTableWork: the pieces of one blocks table that can be worked on apart: the tiles of each
// band of rows (the cells of a range of columns, from one read of those columns) and the texts of
// the table, in the order they are written.
#pragma once

#include "core/export/TBlocksTable.h"
#include "core/export/TRealCells.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// A text of the table: its first Length bytes. The size of Bytes only grows, so that a text made
// again in the same memory is not cleared first.
struct TTableText {
    std::string Bytes;
    std::size_t Length = 0;

    // Room for bytes more after Length; a text that outgrows its room doubles it.
    char* Room(std::size_t bytes) {
        if (Bytes.size() < Length + bytes)
            Bytes.resize(Length == 0 ? bytes : std::max(Length + bytes, 2 * Bytes.size()));
        return Bytes.data() + Length;
    }
    void Append(std::string_view piece) {
        std::memcpy(Room(piece.size()), piece.data(), piece.size());
        Length += piece.size();
    }
};

class TBlocksTableWork {
public:
    TBlocksTableWork(const TBlocksTableSource& source, const TBlocksTableShape& shape,
                     const TViewSettings& settings, const TExportOptions& options,
                     const TTextFormat& format, const TBlocksTableRun& run);

    // Bands of rows, and tiles (ranges of columns) in each band.
    std::int64_t Bands() const { return m_Bands; }
    std::int64_t Tiles() const { return m_Tiles; }

    // The texts in output order: those of the title line first, then those of each band.
    std::int64_t Texts() const { return TextsBefore(m_Bands); }
    // The index of the first text of band (Bands() gives Texts()).
    std::int64_t TextsBefore(std::int64_t band) const;
    // The band whose tiles a text is made of; -1 for the texts of the title line, which read the
    // source themselves.
    std::int64_t BandOfText(std::int64_t text) const;
    // The number of lines that end with a text.
    int LinesEndedBy(std::int64_t text) const;

    // Reads the cells of one tile of band into the memory of that band, which it shares with
    // band - 2 (with every band after OneBandAtATime): every text of band - 2 must have been made
    // before. Tiles of one band may be gathered at the same time.
    void Gather(std::int64_t band, std::int64_t tile);
    // Replaces text by the text at index; for a text of a band, every tile of the band must have
    // been gathered. Texts may be made at the same time.
    void MakeText(std::int64_t index, TTableText& text) const;
    // For a table written band after band on one thread: the bands share one memory.
    void OneBandAtATime() { m_OneSlot = true; }

private:
    // The cells of the rows of a band in a range of columns, row after row: hundredths (as the
    // cells round them) while they fit 32 bits, else the values themselves.
    struct TTile {
        std::vector<std::int32_t> Hundredths;
        std::vector<double> Values; // in use when not empty
        int Rows = 0;
        int Width = 0;
    };

    std::int64_t RowOf(std::int64_t band) const { return band * m_BandRows; }
    std::size_t SlotOf(std::int64_t band) const {
        return m_OneSlot ? 0 : static_cast<std::size_t>(band % 2);
    }
    void MakeTitleText(std::int64_t index, TTableText& text) const;
    void AppendRowTitle(TTableText& text, std::int64_t row) const;
    void AppendTileRow(TTableText& text, const TTile& tile, int row) const;

    const TBlocksTableSource& m_Source;
    TBlocksTableShape m_Shape;
    TViewSettings m_Settings;
    TExportOptions m_Options;
    TTextFormat m_Format;
    TRealCells m_Reals;
    bool m_RowNumbers;

    std::int64_t m_Columns = 0;
    std::int64_t m_BandRows = 1; // rows in each band but perhaps the last
    std::int64_t m_Bands = 0;
    std::int64_t m_TileWidth = 1; // columns in each tile but perhaps the last
    std::int64_t m_Tiles = 0;
    std::int64_t m_TitleColumns = 1; // columns in each text of the title line
    std::int64_t m_TitleTexts = 1;
    std::int64_t m_TextRows = 1;  // rows in each text of a band
    std::int64_t m_TextTiles = 1; // tiles in each text of a band
    std::int64_t m_TextsPerRows = 1;
    std::array<std::vector<TTile>, 2> m_Slots; // the tiles of even and odd bands
    bool m_OneSlot = false;
};
