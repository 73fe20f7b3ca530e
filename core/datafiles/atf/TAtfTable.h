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
    std::string Name;         // "IN 0"
    std::string Unit;         // "pA"
    std::vector<int> Columns; // its data columns (0 = the first after the time), one per sweep
    double MaxAbs = 0;        // the largest magnitude of its values
};

class TAtfTable {
public:
    // Reads the header and every line of numbers of file. Throws EDataFileError naming the file
    // and the line (and the column where it applies) for a header that contradicts itself, a line
    // with more or fewer values than the columns, a cell that is not a number.
    static TAtfTable Read(TReadOnlyFile& file, const std::filesystem::path& fileName);

    std::string Version; // "1.0"
    std::string Mode;    // "episodic", "gap-free", ...; "" when the file does not say
    // Local date and time of the start, days since 30 December 1899; NaN when not given.
    double Start = std::numeric_limits<double>::quiet_NaN();
    double IntervalMs = 0;             // between two rows; 0 for a single row
    std::vector<TAtfChannel> Channels; // in the order of their first column
    std::vector<std::int64_t> Rows;    // values of each data column (a shorter column ends
                                       // with empty cells)
    std::vector<double> SweepStartsMs; // one per sweep, or none
    std::int64_t DataOffset = 0;       // byte offset of the first line of numbers
    std::int64_t DataLine = 0;         // its 1-based line number

    int DataColumns() const { return static_cast<int>(Rows.size()); }
    // The number of sweeps: the most columns of any channel.
    std::int64_t Sweeps() const;
    // Splits a line of numbers into values[0 .. DataColumns()] (the time first), NaN for an
    // empty cell. Throws EDataFileError naming the line and the column.
    void ParseLine(std::string_view line, std::int64_t lineNumber,
                   const std::filesystem::path& fileName, std::vector<double>& values) const;

private:
    double m_TimeToMs = 1000.0;
};
