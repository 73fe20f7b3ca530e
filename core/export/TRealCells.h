// TRealCells: the real cells of the text exports (two decimals, right-aligned in 10 characters),
// formatted from the value in hundredths wherever that integer is exact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A cell holds the exact value of the double rounded to two decimals, a value exactly halfway
// between two hundredths going away from zero (0.125 is 0.13, as a two-decimal number is written
// by hand), with the format's decimal separator, never "-0.00". Writing the rounded hundredths as
// an integer with the separator put in gives the same text as the library's fixed-point
// formatting of the value, at a fraction of its cost; values of kMaxExact or more, infinities and
// NaN are formatted by the library.
class TRealCells {
public:
    static constexpr int kCellWidth = 10;
    // Hundredths of values below this stay far inside the integers a double holds exactly.
    static constexpr double kMaxExact = 1e11;

    explicit TRealCells(std::string_view separator = ".");

    // The value in hundredths, rounded as a cell rounds it; false for |value| >= kMaxExact, an
    // infinity or NaN. A value that rounds to zero gives 0 whatever its sign.
    static bool Hundredths(double value, std::int64_t& hundredths);

    // Appends the cell of value.
    void Append(std::string& out, double value) const;
    // The most bytes PutHundredths writes for hundredths of at most kMaxExact * 100.
    std::size_t MaxHundredthsBytes() const { return 16 + m_Separator.size(); }
    // Writes the cell of a value whose Hundredths are hundredths at out (room for
    // MaxHundredthsBytes) and returns the end.
    char* PutHundredths(char* out, std::int64_t hundredths) const;

private:
    void AppendByLibrary(std::string& out, double value) const;

    std::string m_Separator;
    std::size_t m_SeparatorWidth = 1; // in characters: a separator of several UTF-8 bytes
};
