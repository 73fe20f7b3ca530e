// TRealCells: the real cells of the text exports (two decimals, right-aligned in 10 characters),
// formatted from the value in hundredths wherever that integer is exact.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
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
    static bool Hundredths(double value, std::int64_t& hundredths) {
        const double a = std::fabs(value);
        if (!(a < kMaxExact)) return false;
        // p is a x 100 rounded; below 2^52 its distance to its whole part is exact, and every
        // double there is a multiple of ulp(p), so the exact product's side of the half is that
        // of p unless p lies exactly on the half; then the rounding error of the product
        // decides, and an exact half goes up (away from zero, a being the magnitude). The whole
        // part of a non-negative p is its truncation.
        const double p = a * 100.0;
        const auto whole = static_cast<std::int64_t>(p);
        const double fraction = p - static_cast<double>(whole);
        const bool up = fraction > 0.5 || (fraction == 0.5 && ProductError(a, p) >= 0.0);
        const std::int64_t magnitude = whole + (up ? 1 : 0);
        hundredths = value < 0 ? -magnitude : magnitude;
        return true;
    }

    // Appends the cell of value.
    void Append(std::string& out, double value) const;
    // The most bytes PutHundredths writes for hundredths of at most kMaxExact * 100.
    std::size_t MaxHundredthsBytes() const { return 16 + m_Separator.size(); }
    // Writes the cell of a value whose Hundredths are hundredths at out (room for
    // MaxHundredthsBytes) and returns the end.
    char* PutHundredths(char* out, std::int64_t hundredths) const {
        // Most cells fill their 10 characters exactly: blanks, then the digits from the end. With
        // a separator of one byte, hundredths in this range need at most 10 characters.
        if (m_Separator.size() != 1 || hundredths <= -10000000 || hundredths >= 100000000)
            return PutWideHundredths(out, hundredths);
        std::memcpy(out, "          ", kCellWidth);
        const bool negative = hundredths < 0;
        PutBackward(out + kCellWidth,
                    static_cast<std::uint32_t>(negative ? -hundredths : hundredths), negative,
                    m_Separator);
        return out + kCellWidth;
    }

    // Writes the magnitude in hundredths ending at end, from its last digit back: the two
    // decimals, the separator, the whole part two digits at a time, the sign. Returns the start.
    template <typename Unsigned>
    static char* PutBackward(char* end, Unsigned magnitude, bool negative,
                             std::string_view separator) {
        char* p = end - 2;
        std::memcpy(p, kDigitPairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
        p -= separator.size();
        std::memcpy(p, separator.data(), separator.size());
        while (magnitude >= 100) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (magnitude % 100), 2);
            magnitude /= 100;
        }
        if (magnitude >= 10) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * magnitude, 2);
        } else {
            *--p = static_cast<char>('0' + magnitude);
        }
        if (negative) *--p = '-';
        return p;
    }

    // "00" to "99": two digits at a time.
    static constexpr char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";

private:
    // a x 100 - p exactly, p being a x 100 rounded to a double; a is below kMaxExact.
    static double ProductError(double a, double p);
    // PutHundredths for cells wider than 10 characters or separators of several bytes.
    char* PutWideHundredths(char* out, std::int64_t hundredths) const;
    void AppendByLibrary(std::string& out, double value) const;

    std::string m_Separator;
    std::size_t m_SeparatorWidth = 1; // in characters: a separator of several UTF-8 bytes
};
