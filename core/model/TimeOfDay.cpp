// Times of day: parsing and formatting.
#include "core/model/TimeOfDay.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// Reads one field of 1 or 2 digits.
bool ReadField(std::string_view& text, int& value) {
    // Digits are consumed from the front of text, so the caller goes on with what follows them. A
    // third digit stays behind: "123:00" reads 12 and then fails the caller's separator check on
    // the "3".
    int digits = 0;
    value = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9' && digits < 2) {
        value = value * 10 + (text.front() - '0');
        text.remove_prefix(1);
        ++digits;
    }
    // False means that text did not begin with a digit; value is then 0.
    return digits > 0;
}

// Blanks go from both ends, but NULs only from the back, as in a fixed-width field padded with
// them.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<double> ParseTimeOfDay(std::string_view text, char separator) {
    // The recorders' own form, "12:34:56", read at once: it is the time of every record.
    const auto digit = [&text](std::size_t i) {
        // The cast to unsigned turns characters below '0' into large numbers, so one comparison
        // rejects both sides of the digit range.
        return static_cast<unsigned>(text[i] - '0') <= 9 ? text[i] - '0' : -1;
    };
    // The size is tested first, which makes every index used below valid.
    if (text.size() == 8 && text[2] == separator && text[5] == separator) {
        const int d[6] = {digit(0), digit(1), digit(3), digit(4), digit(6), digit(7)};
        // A non-digit is not an error yet: " 9:05:00" also has 8 characters with both separators
        // in place, and the general reading below trims it and accepts it as 9:05.
        if (d[0] >= 0 && d[1] >= 0 && d[2] >= 0 && d[3] >= 0 && d[4] >= 0 && d[5] >= 0) {
            const int hours = d[0] * 10 + d[1], minutes = d[2] * 10 + d[3],
                      seconds = d[4] * 10 + d[5];
            if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
            // For example, "12:34:56" is 45296 seconds, and 45296 / 86400 is about 0.5243 of a
            // day.
            return (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
        }
    }
    text = Trim(text);
    int hours = 0, minutes = 0, seconds = 0;
    if (!ReadField(text, hours)) return std::nullopt;
    if (text.empty() || text.front() != separator) return std::nullopt;
    text.remove_prefix(1);
    if (!ReadField(text, minutes)) return std::nullopt;
    // Seconds may be left out, as in "12:34", but a separator promises them: "12:34:" fails
    // because no digit follows, and so does anything left after the seconds.
    if (!text.empty()) {
        if (text.front() != separator) return std::nullopt;
        text.remove_prefix(1);
        if (!ReadField(text, seconds) || !text.empty()) return std::nullopt;
    }
    if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    return (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
}

std::string FormatTimeOfDay(double dateTime, const char* pattern) {
    // A recording without a valid date and time: a blank time, never a made-up one.
    if (std::isnan(dateTime)) return {};
    double whole;
    double fraction = std::fabs(std::modf(std::isfinite(dateTime) ? dateTime : 0.0, &whole));
    // Rounding to whole milliseconds before splitting keeps a binary fraction just below a full
    // second, such as 12:34:55.9999999, from showing one second too early.
    long long ms = std::llround(fraction * 86400000.0);
    // A fraction within half a millisecond of midnight rounds to a full day, which would show as
    // hour 24; it wraps to 00:00:00.
    if (ms >= 86400000LL) ms = 0;
    std::tm parts{};
    parts.tm_hour = static_cast<int>(ms / 3600000);
    parts.tm_min = static_cast<int>(ms / 60000 % 60);
    parts.tm_sec = static_cast<int>(ms / 1000 % 60);
    if (std::strcmp(pattern, "%H:%M:%S") == 0) {
        // The C locale's form, written at once: the tables write it on every row.
        const char text[8] = {static_cast<char>('0' + parts.tm_hour / 10),
                              static_cast<char>('0' + parts.tm_hour % 10),
                              ':',
                              static_cast<char>('0' + parts.tm_min / 10),
                              static_cast<char>('0' + parts.tm_min % 10),
                              ':',
                              static_cast<char>('0' + parts.tm_sec / 10),
                              static_cast<char>('0' + parts.tm_sec % 10)};
        // The array has no terminating NUL, so its length must be passed.
        return std::string(text, sizeof text);
    }
    // Date specifiers in the pattern get 30 December 1899, day zero of the date-times: tm_mon
    // counts from 0 and tm_year from 1900.
    parts.tm_mday = 30;
    parts.tm_mon = 11;
    parts.tm_year = -1;
    char buffer[128];
    // strftime returns 0 when the result does not fit the buffer, and the text is then empty.
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &parts);
    return std::string(buffer, n);
}

namespace {

// Days since 1 January 1970 of a civil date (proleptic Gregorian), and back.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March here, so that a leap day is the last day of its year and shifts
    // no month after it.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to land in the era
    // below. An era is 400 years, always 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, in the same March-based years. Day 0 becomes 719468, which is era
// 4, year 369 of the era, day 306, and so 1 January 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year, undoing the shift in DaysFromCivil.
    y = yoe + era * 400 + (m <= 2);
}

// 30 December 1899 counted from 1 January 1970.
constexpr std::int64_t kDateTimeEpoch = -25569;

} // namespace

double DateTimeOf(int year, int month, int day, double msOfDay) {
    // The time check is written as a negated range so that a NaN msOfDay fails it too.
    if (month < 1 || month > 12 || day < 1 || !(msOfDay >= 0 && msOfDay < 86400000.0))
        return std::numeric_limits<double>::quiet_NaN();
    const std::int64_t days = DaysFromCivil(year, month, day);
    std::int64_t y = 0;
    int m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    // A day past the end of its month comes back as another date: 30 February 2018 returns as 2
    // March, and the mismatch rejects it.
    if (y != year || m != month || d != day) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(days - kDateTimeEpoch) + msOfDay / 86400000.0;
}

std::string IsoDateTime(double dateTime) {
    if (!std::isfinite(dateTime)) return {};
    // Whole milliseconds from the epoch of the date-times, so that 23:59:59.9996 rounds into the
    // next day rather than to a 24th hour.
    const double msTotal = std::round(dateTime * 86400000.0);
    // Below this bound the cast fits 64 bits and a double still holds whole milliseconds exactly.
    if (std::fabs(msTotal) > 9.0e15) return {};
    const auto ms = static_cast<std::int64_t>(msTotal);
    std::int64_t days = ms / 86400000;
    std::int64_t rest = ms % 86400000;
    // The remainder takes the sign of ms, so times before the epoch borrow a day: -0.25 gives rest
    // -21600000, which becomes 18:00 on 29 December 1899.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    std::int64_t y = 0;
    int m = 0, d = 0;
    CivilFromDays(days + kDateTimeEpoch, y, m, d);
    // Outside these years the text would no longer have a four-digit year.
    if (y < 1 || y > 9999) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", static_cast<int>(y), m,
                  d, static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                  static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
    return text;
}
