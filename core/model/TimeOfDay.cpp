// Times of day: parsing and formatting.
#include "core/model/TimeOfDay.h"

#include <cmath>
#include <ctime>

namespace {

// Reads one field of 1 or 2 digits.
bool ReadField(std::string_view& text, int& value) {
    int digits = 0;
    value = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9' && digits < 2) {
        value = value * 10 + (text.front() - '0');
        text.remove_prefix(1);
        ++digits;
    }
    return digits > 0;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<double> ParseTimeOfDay(std::string_view text, char separator) {
    text = Trim(text);
    int hours = 0, minutes = 0, seconds = 0;
    if (!ReadField(text, hours)) return std::nullopt;
    if (text.empty() || text.front() != separator) return std::nullopt;
    text.remove_prefix(1);
    if (!ReadField(text, minutes)) return std::nullopt;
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
    long long ms = std::llround(fraction * 86400000.0);
    if (ms >= 86400000LL) ms = 0;
    std::tm parts{};
    parts.tm_hour = static_cast<int>(ms / 3600000);
    parts.tm_min = static_cast<int>(ms / 60000 % 60);
    parts.tm_sec = static_cast<int>(ms / 1000 % 60);
    parts.tm_mday = 30;
    parts.tm_mon = 11;
    parts.tm_year = -1;
    char buffer[128];
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &parts);
    return std::string(buffer, n);
}
