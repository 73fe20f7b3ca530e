// Clean labels, the natural order of names, ISO dates and the shown units of NWB files.
#include "core/datafiles/nwb/NwbTexts.h"

#include "core/datafiles/RecordingRules.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace {

// Compared by range rather than through the C library, so no locale matters and a char with a
// negative value is simply no digit.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the valid UTF-8 sequence at text[i], 0 when none starts there.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    // char may be signed, which would make 0xC3 negative and defeat the range tests below, so
    // bytes are looked at as unsigned.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t cp = 0;
    // 0xC0 and 0xC1 could start only overlong forms and 0x80 to 0xBF only continue a sequence, so
    // both end in the return of 0 below.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's end are not valid.
    static constexpr std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by the length: E0 80 80 decodes to 0, below the 0x800 a three-byte form
    // must reach, and is refused.
    if (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return length;
}

// Reads exactly digits decimal digits at text[pos], advancing pos; -1 when they are not there.
int Digits(std::string_view text, std::size_t& pos, int digits) {
    if (pos + static_cast<std::size_t>(digits) > text.size()) return -1;
    int value = 0;
    for (int k = 0; k < digits; ++k) {
        const char c = text[pos + static_cast<std::size_t>(k)];
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    // pos moves only once the whole number has been read, so a failed call leaves it where it was.
    pos += static_cast<std::size_t>(digits);
    return value;
}

// pos moves only on a match, so a caller can try one separator after another, or ignore the answer
// where the separator is optional.
bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

} // namespace

std::string CleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F))) {
            out += '?';
            // Only the offending byte is skipped, so a good character right after a broken start
            // survives: C3 41 becomes "?A". Since a byte never grows, the reserved size is enough.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Numbers of any length: without their leading zeros, the longer is the larger,
            // and numbers of one length compare digit by digit.
            std::size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            // The last digit of a run always stays, so "000" is compared as "0" and not as an
            // empty number.
            std::size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            const std::string_view na = a.substr(si, ei - si), nb = b.substr(sj, ej - sj);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            // Equal numbers may differ in length, so each name moves on by its own run: after
            // "a007b" and "a7b" match here, i is 4 and j is 2.
            i = ei;
            j = ej;
        } else {
            // A digit against a non-digit is also settled here, by byte value.
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // At least one name is used up here, and the one with text left comes later: "a" before "a1".
    // With both used up, as for "a01" and "a1", plain byte order decides, so two different names
    // never tie.
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

double NwbDateTime(std::string_view text) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    std::size_t pos = 0;
    const int year = Digits(text, pos, 4);
    if (year < 0 || !Expect(text, pos, '-')) return nan;
    const int month = Digits(text, pos, 2);
    if (month < 0 || !Expect(text, pos, '-')) return nan;
    const int day = Digits(text, pos, 2);
    if (day < 0) return nan;
    double ms = 0;
    // A date alone keeps ms at 0, the midnight that begins the day.
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != ' ') return nan;
        ++pos;
        const int hour = Digits(text, pos, 2);
        if (hour < 0 || hour > 23 || !Expect(text, pos, ':')) return nan;
        const int minute = Digits(text, pos, 2);
        if (minute < 0 || minute > 59) return nan;
        int second = 0;
        double fraction = 0;
        // Seconds are optional, so "2020-01-02 03:04" is read as 03:04:00.
        if (Expect(text, pos, ':')) {
            second = Digits(text, pos, 2);
            if (second < 0 || second > 59) return nan;
            if (Expect(text, pos, '.') || Expect(text, pos, ',')) {
                // Each digit weighs a tenth of the one before: ".125" adds 0.1, 0.02 and 0.005. A
                // separator with no digit after it is refused.
                double scale = 0.1;
                const std::size_t start = pos;
                for (; pos < text.size() && IsDigit(text[pos]); ++pos, scale /= 10)
                    fraction += (text[pos] - '0') * scale;
                if (pos == start) return nan;
            }
        }
        // The offset from UTC, if any, must be well formed; the clock time stands as written.
        if (pos < text.size()) {
            if (text[pos] == 'Z') {
                ++pos;
            } else if (text[pos] == '+' || text[pos] == '-') {
                ++pos;
                const int offsetHours = Digits(text, pos, 2);
                if (offsetHours < 0 || offsetHours > 23) return nan;
                // The colon may be left out, and so may the minutes: "+02:00", "+0200" and "+02"
                // all pass.
                Expect(text, pos, ':');
                if (pos < text.size() && Digits(text, pos, 2) < 0) return nan;
            } else {
                return nan;
            }
        }
        if (pos != text.size()) return nan;
        // 14:43:54.123 gives 883 minutes, then 53034.123 seconds, then 53034123 ms.
        ms = ((hour * 60.0 + minute) * 60.0 + second + fraction) * 1000.0;
        // A long run of nines in the fraction can round up to a full 86400000 ms; the cap keeps
        // the time a microsecond short of midnight, on the day written.
        ms = std::min(ms, 86399999.999);
    }
    return RecordingDateTime(year, month, day, ms);
}

TShownUnit ShownUnit(std::string_view storedUnit) {
    std::string lower(storedUnit);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The words match in any case, but the symbol only as a capital "V", tested on the text as
    // stored. A stored -0.07 is then shown as -70 mV.
    if (lower == "volts" || lower == "volt" || storedUnit == "V") return {"mV", 1e3};
    if (lower == "amperes" || lower == "ampere" || lower == "amps" || lower == "amp" ||
        storedUnit == "A")
        return {"pA", 1e12};
    // The unit keeps its stored spelling; the lower-case copy serves only the comparisons.
    return {std::string(storedUnit), 1.0};
}
