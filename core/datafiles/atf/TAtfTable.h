// TAtfTable: the header of an ATF text file and what one pass over its numbers finds: channels,
// sweeps (columns), their lengths and largest magnitudes, the sample interval.
#pragma once

#include "core/datafiles/TReadOnlyFile.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

struct TAtfChannel {
    std::string Name;         // "IN 0", control characters shown as \x1b
    std::string Unit;         // "pA"
    std::vector<int> Columns; // its data columns (0 = the first after the time), one per sweep
    double MaxAbs = 0;        // the largest magnitude of its values
};

// No line of a real ATF file comes near this; a longer one is refused before it is held.
inline constexpr std::size_t kMostAtfLineBytes = std::size_t{16} << 20;
// Nor does a real recording have more signals (a signal is a channel of the program).
inline constexpr std::size_t kMostAtfSignals = 1024;

class TAtfTable {
public:
    // Reads the header and every line of numbers of file. Throws EDataFileError naming the file
    // and the line (and the column where it applies) for a header that contradicts itself, a line
    // with more or fewer values than the columns, a cell that is not a number, a time that is no
    // finite number of ms, a sample interval outside 1 ns to 1 h, a line longer than
    // kMostAtfLineBytes, more signals than kMostAtfSignals.
    static TAtfTable Read(TReadOnlyFile& file, const std::filesystem::path& fileName);

    std::string Version; // "1.0"
    std::string Mode;    // "episodic", "gap-free", ...; "" when the file does not say
    std::string Comment; // the Comment record, "" without one
    // Local date and time of the start, days since 30 December 1899; NaN when not given.
    double Start = std::numeric_limits<double>::quiet_NaN();
    double IntervalMs = 0;             // between two rows; 0 for a single row
    std::vector<TAtfChannel> Channels; // in the order of their first column
    std::vector<std::int64_t> Rows;    // values of each data column (a shorter column ends
                                       // with empty cells)
    std::vector<double> SweepStartsMs; // one per sweep, or none
    std::string Warning;               // "" or sweep starts that go backwards
    std::int64_t DataOffset = 0;       // byte offset of the first line of numbers
    std::int64_t DataLine = 0;         // its 1-based line number

    int DataColumns() const { return static_cast<int>(Rows.size()); }
    // The number of sweeps: the most columns of any channel.
    std::int64_t Sweeps() const;
    // Calls cell(column, value) for every cell of a line of numbers, columns 0 (the time, in ms)
    // .. DataColumns() in order, value NaN for an empty cell. Throws EDataFileError naming the
    // line and the column.
    template <typename Cell>
    void ParseLine(std::string_view line, std::int64_t lineNumber,
                   const std::filesystem::path& fileName, Cell&& cell) const;

private:
    // The value of one cell of column (0: the time), NaN for an empty one; throws for a cell that
    // is not a finite number.
    double CellValue(std::string_view cell, int column, std::int64_t lineNumber,
                     const std::filesystem::path& fileName) const;
    [[noreturn]] void LineFault(std::int64_t lineNumber, int columns, bool more,
                                const std::filesystem::path& fileName) const;

    double m_TimeToMs = 1000.0;
};

template <typename Cell>
void TAtfTable::ParseLine(std::string_view line, std::int64_t lineNumber,
                          const std::filesystem::path& fileName, Cell&& cell) const {
    const int columns = DataColumns() + 1;
    int column = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < line.size() && line[end] != '\t' && line[end] != ',') ++end;
        if (column >= columns) {
            // Separators and blanks after the last column are only the end of the line.
            if (line.substr(start).find_first_not_of(" \t,\r") != std::string_view::npos)
                LineFault(lineNumber, columns, true, fileName);
            break;
        }
        cell(column, CellValue(line.substr(start, end - start), column, lineNumber, fileName));
        ++column;
        if (end >= line.size()) break;
        start = end + 1;
    }
    if (column < columns) LineFault(lineNumber, column, false, fileName);
}
