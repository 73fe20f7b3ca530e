// The real cells from integer hundredths against the exact decimal value of each double, rounded
// by hand: a table of the values where rounding goes wrong most easily, and many drawn at random.
#include "core/export/TRealCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The cell as a person writes it from the double's exact decimal expansion (which has at most
// 1074 decimals): two decimals, 5 and above in the third going away from zero, no "-0.00".
std::string ExactCell(double value, const std::string& separator) {
    // 40 decimals decide unless the printed ones after the second are a 4 and nines or a 5 and
    // zeros, which the rounding of the 40th may have made of the other; then all of them.
    std::vector<char> text(2000);
    std::snprintf(text.data(), text.size(), "%.40f", value);
    const std::string_view third =
        std::string_view(text.data()).substr(std::string_view(text.data()).find('.') + 3, 37);
    if (third.find_first_not_of('9', 1) == std::string_view::npos ||
        third.find_first_not_of('0', 1) == std::string_view::npos)
        std::snprintf(text.data(), text.size(), "%.1100f", value);
    std::string digits = text.data();
    const bool negative = digits[0] == '-';
    if (negative) digits.erase(0, 1);
    const std::size_t point = digits.find('.');
    std::string kept = digits.substr(0, point) + digits.substr(point + 1, 2);
    if (digits[point + 3] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    std::string cell = (negative && !zero ? "-" : "") + kept.substr(0, kept.size() - 2) +
                       separator + kept.substr(kept.size() - 2);
    std::size_t width = 0;
    for (const char c : cell)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    if (width < 10) cell.insert(0, 10 - width, ' ');
    return cell;
}

std::string Cell(double value, const std::string& separator = ".") {
    std::string out;
    TRealCells(separator).Append(out, value);
    return out;
}

} // namespace

TEST(TRealCells, ValuesWhereRoundingGoesWrongMostEasily) {
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0.0, "      0.00"},
        {-0.0, "      0.00"},
        {0.125, "      0.13"}, // exactly halfway: away from zero
        {-0.125, "     -0.13"},
        {0.375, "      0.38"},
        {2.5 / 100, "      0.03"}, // 0.025 is a little above its decimal
        {2.675, "      2.67"},     // 2.67499999...
        {1.005, "      1.00"},     // 1.00499999...
        {0.285, "      0.28"},
        {-0.004, "      0.00"},
        {-0.005, "     -0.01"}, // the double a little beyond -0.005
        {-1e-300, "      0.00"},
        {std::numeric_limits<double>::denorm_min(), "      0.00"},
        {0.995, "      0.99"}, // 0.99499999...
        {9.995, "      9.99"},
        {99999.995, "  99999.99"},
        {4503599627370495.5, "4503599627370495.50"}, // beyond the integer path: the library
        {99999999999.995, "99999999999.99"},
        {1234567.0, "1234567.00"},
        {999999.99, " 999999.99"}, // the largest and smallest cells of exactly 10 characters
        {1000000.0, "1000000.00"},
        {-99999.99, " -99999.99"},
        {-100000.0, "-100000.00"},
        {-1234567.0, "-1234567.00"},
        {21474836.475, "21474836.48"}, // 21474836.475000001...
        {std::nextafter(0.005, 1.0), "      0.01"},
        {std::nextafter(0.125, 0.0), "      0.12"},
        {std::nextafter(0.125, 1.0), "      0.13"},
        {std::numeric_limits<double>::infinity(), "       inf"},
        {-std::numeric_limits<double>::infinity(), "      -inf"},
        {std::numeric_limits<double>::quiet_NaN(), "       nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cell(c.Value), c.Text) << c.Value;
        if (std::isfinite(c.Value)) {
            EXPECT_EQ(Cell(c.Value), ExactCell(c.Value, ".")) << c.Value;
        }
    }
    // The separator takes the point's place; one of two bytes counts as one character.
    EXPECT_EQ(Cell(-3.14159, ","), "     -3,14");
    EXPECT_EQ(Cell(-3.14159, "\xd9\xab"), "     -3\xd9\xab"
                                          "14");
    EXPECT_EQ(Cell(1e300, ",").substr(0, 3), "100");
    EXPECT_EQ(Cell(1e300, ",").substr(301), ",00");
}

TEST(TRealCells, EqualTheExactRoundingOfManyValues) {
    std::mt19937_64 random(20240611);
    std::vector<double> values;
    // Samples in the four views: raw / 4096 x Scale + Offset for scales and offsets of several
    // kinds, and differences from a mean.
    const double scales[] = {10, 512, 4096, 0.30517578125, 200.0 * 3 / 7, 6553400, -512, 1e-3};
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        const double scale = i % 9 == 8 ? unit(random) * 1000 : scales[i % 8];
        const double offset = i % 3 == 0 ? unit(random) * 100 : 0.0;
        const int s = sample(random);
        values.push_back(s / 4096.0 * scale + offset);
        values.push_back((s - (sample(random) % 100) / 7.0) / 4096.0 * scale);
    }
    // Hundredths and halves of hundredths and their neighbours, over the whole integer path.
    std::uniform_int_distribution<std::int64_t> hundredths(-9999999999999, 9999999999999);
    for (int i = 0; i < 100000; ++i) {
        const std::int64_t k = i % 2 == 0 ? hundredths(random) : hundredths(random) % 100000;
        for (const double v : {k / 100.0, (k + 0.5) / 100.0, (2 * k + 1) / 8.0}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, 1e300));
            values.push_back(std::nextafter(v, -1e300));
        }
    }
    // Any bits of any size around the limit of the integer path.
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::ldexp(unit(random), exponent(random)));
        values.push_back(TRealCells::kMaxExact * (1 + unit(random) * 1e-12));
    }
    std::size_t faults = 0;
    for (const double v : values) {
        const std::string exact = ExactCell(v, ".");
        std::string comma = exact;
        comma[comma.find('.')] = ',';
        for (const auto& [separator, want] : {std::pair{".", exact}, std::pair{",", comma}})
            if (Cell(v, separator) != want && ++faults < 10)
                ADD_FAILURE() << std::hexfloat << v << ": " << Cell(v, separator) << " instead of "
                              << want;
    }
    EXPECT_EQ(faults, 0u) << "of " << values.size() << " values";
}
