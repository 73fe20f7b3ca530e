// Dates, texts, float steps, segments and descriptions of recordings.
#include "core/datafiles/RecordingRules.h"

#include "core/model/Nearest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so a leap day falls at the very end
    // of the counted year and shifts no other month.
    y -= m <= 2;
    // Integer division truncates toward zero; taking 399 off a negative year first makes it round
    // down, so year -1 lands in era -1 and yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Months are numbered from March = 0, and (153 * n + 2) / 5 gives the days before month n: 31
    // for April (n = 1), 61 for May (n = 2).
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days; 719468 days lie between 1 March of year 0 and 1
    // January 1970.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The Unicode code point of a Windows-1252 byte.
unsigned CodePointOf1252(unsigned char c) {
    static constexpr unsigned kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Latin-1, where the byte is its own code point. Entries without
    // a character hold the replacement character 0xFFFD.
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

// Three bytes are enough because CodePointOf1252 yields nothing above 0xFFFF. 0xB5 becomes C2 B5.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

double RecordingDateTime(int year, int month, int day, double msOfDay) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The month has to be checked before it indexes kDays.
    if (year < 1900 || year > 2200 || month < 1 || month > 12 || day < 1) return nan;
    const int monthDays = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    // The negated range test also turns away a NaN msOfDay, which fails both comparisons.
    if (day > monthDays || !(msOfDay >= 0 && msOfDay < kMsPerDay)) return nan;
    // 30 December 1899 is day -25569 from 1970.
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + 25569;
    // Whole days plus the fraction of the day: noon on 1 January 1900 is 2.5.
    return static_cast<double>(days) + msOfDay / kMsPerDay;
}

std::string TextFromFile(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    // Cut before trimming, so that blanks standing just before the NUL are trimmed too.
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && blank(bytes.back())) bytes.remove_suffix(1);
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, 0xB5 would be negative and widen to a huge code point.
        const auto u = static_cast<unsigned char>(c);
        // Control characters would only garble a label.
        AppendUtf8(out, u < 0x20 || u == 0x7F ? static_cast<unsigned>('?') : CodePointOf1252(u));
    }
    return out;
}

double FloatStep(double maxAbs) {
    // Written as a negation so that NaN gets step 1 as well; a step of 0 would make FloatCount
    // divide by zero.
    if (!(maxAbs > 0)) return 1.0;
    return maxAbs / 32767.0;
}

std::int16_t FloatCount(double value, double step) {
    const std::int64_t count = Nearest(value / step);
    // Clamped while still 64 bits wide, since narrowing first could wrap. With maxAbs 65534 the
    // step is 2, and -65534 becomes -32767; -32768 is not used.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(count, -32767, 32767));
}

std::int64_t SegmentFrames(std::int64_t frames, double intervalMs, double segmentMs) {
    // Returning early for two frames or fewer also keeps the clamp below valid, whose upper bound
    // must not be under 2. 1000 ms at 0.1 ms gives 10000 frames.
    if (!(segmentMs > 0) || frames <= 2) return frames;
    return std::clamp<std::int64_t>(Nearest(segmentMs / intervalMs), 2, frames);
}

double SpanMs(std::int64_t steps, double intervalMs) {
    const double ms = static_cast<double>(steps) * intervalMs;
    // One ms is 1e6 ns, so 9999 x 0.1 rounds to 999900000 ns and divides back to 999.9.
    const double ns = std::round(ms * 1e6);
    // Past 2^53 ns (104 days) the rounding would lose more than it mends.
    return std::fabs(ns) < 9.0e15 ? ns / 1e6 : ms;
}

std::int64_t SegmentCount(std::int64_t frames, std::int64_t each) {
    if (each <= 0 || frames <= 0) return 0;
    const std::int64_t whole = frames / each;
    const std::int64_t rest = frames % each;
    // With each = 4, 10 frames make 3 blocks (4, 4, 2) but 9 make 2 (4, 5). The whole == 0 case
    // keeps a recording of a single frame as one block.
    return whole + (rest >= 2 || whole == 0 ? 1 : 0);
}

// index must lie in 0 .. SegmentCount - 1, which is not checked here. For 9 frames in blocks of 4,
// index 1 gives First 4 and Frames 5.
TSegment SegmentOf(std::int64_t frames, std::int64_t each, std::int64_t index) {
    const std::int64_t count = SegmentCount(frames, each);
    const std::int64_t first = index * each;
    // The last block takes whatever is left, a single trailing sample included.
    return {first, index + 1 == count ? frames - first : std::min(each, frames - first)};
}

std::string RecordingDescription(const std::string& format, const std::string& version,
                                 std::int64_t channels, std::int64_t sweeps) {
    const auto counted = [](std::int64_t n, const char* one) {
        return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
    };
    // An empty version takes its leading space with it: "Oskan, 1 channel, 0 sweeps".
    return format + (version.empty() ? "" : " " + version) + ", " + counted(channels, "channel") +
           ", " + counted(sweeps, "sweep");
}
