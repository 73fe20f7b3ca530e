// TAtfTable: the ATF 1.0 text: "ATF" and the version, the counts of header records and columns,
// the quoted header records, the quoted column titles, then one line of numbers per row, the time
// first, separated by tabs (or commas).
#include "core/datafiles/atf/TAtfTable.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/TFileReader.h"
#include "core/datafiles/atf/TLineReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsSeparator(char c) {
    return c == '\t' || c == ',';
}

// The fields of a header line: split at tabs and commas outside double quotes, each without its
// quotes and the blanks around it.
std::vector<std::string> SplitQuoted(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false, any = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && IsSeparator(c)) {
            fields.push_back(std::string(Trim(field)));
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !fields.empty()) fields.push_back(std::string(Trim(field)));
    // A separator at the end of the line opens no field.
    if (fields.size() > 1 && fields.back().empty()) fields.pop_back();
    return fields;
}

bool ParseNumber(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseInt(std::string_view text, std::int64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The text as an error shows it: quoted, cut after 24 characters.
std::string Shown(std::string_view text) {
    std::string shown(1, '"');
    shown.append(text.substr(0, 24)).append(text.size() > 24 ? "...\"" : "\"");
    return shown;
}

// "Trace #1 (pA)": the unit in the last parentheses, the name before them.
std::string UnitOf(const std::string& title) {
    const std::size_t open = title.rfind('(');
    if (open == std::string::npos || title.back() != ')') return "";
    return std::string(Trim(std::string_view(title).substr(open + 1, title.size() - open - 2)));
}
std::string NameOf(const std::string& title) {
    const std::size_t open = title.rfind('(');
    if (open == std::string::npos || title.back() != ')') return title;
    return std::string(Trim(std::string_view(title).substr(0, open)));
}

std::string ModeOf(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text.find("gap") != std::string::npos) return "gap-free";
    if (text.find("episodic") != std::string::npos) return "episodic";
    if (text.find("variable") != std::string::npos) return "variable-length event-driven";
    if (text.find("fixed") != std::string::npos) return "fixed-length event-driven";
    if (text.find("oscilloscope") != std::string::npos) return "high-speed oscilloscope";
    if (text.find("event") != std::string::npos) return "event-driven";
    return "";
}

// "2018-07-02T09:29:21.735" (or a blank for the T); NaN for anything else.
double DateTimeOf(std::string_view text) {
    std::int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return kNaN;
    if (!ParseInt(text.substr(0, 4), y) || !ParseInt(text.substr(5, 2), mo) ||
        !ParseInt(text.substr(8, 2), d) || !ParseInt(text.substr(11, 2), h) ||
        !ParseInt(text.substr(14, 2), mi) || !ParseNumber(text.substr(17), s) || h > 23 ||
        mi > 59 || !(s >= 0 && s < 60))
        return kNaN;
    return RecordingDateTime(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d),
                             ((h * 60 + mi) * 60 + s) * 1000.0);
}

} // namespace

std::int64_t TAtfTable::Sweeps() const {
    std::size_t most = 0;
    for (const auto& c : Channels) most = std::max(most, c.Columns.size());
    return static_cast<std::int64_t>(most);
}

void TAtfTable::ParseLine(std::string_view line, std::int64_t lineNumber,
                          const std::filesystem::path& fileName,
                          std::vector<double>& values) const {
    const auto at = [&](int column) {
        return "line " + std::to_string(lineNumber) + ", column " + std::to_string(column + 1) +
               ": ";
    };
    const int columns = DataColumns() + 1;
    values.assign(static_cast<std::size_t>(columns), kNaN);
    int column = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < line.size() && !IsSeparator(line[end])) ++end;
        const std::string_view cell = Trim(line.substr(start, end - start));
        if (column >= columns) {
            // Separators and blanks after the last column are only the end of the line.
            if (line.substr(start).find_first_not_of(" \t,\r") != std::string_view::npos)
                throw EDataFileError(fileName, "line " + std::to_string(lineNumber) +
                                                   ": more values than the " +
                                                   std::to_string(columns) + " columns");
            break;
        }
        if (cell.empty()) {
            if (column == 0) throw EDataFileError(fileName, at(0) + "no time");
        } else {
            double value = 0;
            if (!ParseNumber(cell, value))
                throw EDataFileError(fileName, at(column) + Shown(cell) + " is not a number");
            if (!std::isfinite(value))
                throw EDataFileError(fileName,
                                     at(column) + Shown(cell) + " is not a finite number");
            values[static_cast<std::size_t>(column)] = column == 0 ? value * m_TimeToMs : value;
        }
        ++column;
        if (end >= line.size()) break;
        start = end + 1;
    }
    if (column < columns)
        throw EDataFileError(fileName, "line " + std::to_string(lineNumber) + ": " +
                                           std::to_string(column) +
                                           " values where the header "
                                           "gives " +
                                           std::to_string(columns) + " columns");
}

TAtfTable TAtfTable::Read(TReadOnlyFile& file, const std::filesystem::path& fileName) {
    const auto fail = [&](std::int64_t line, const std::string& what) {
        throw EDataFileError(fileName, "line " + std::to_string(line) + ": " + what);
    };
    TAtfTable t;
    file.Seek(0);
    TLineReader lines(file);
    std::string_view line;
    if (!lines.Next(line) || line.substr(0, 3) != "ATF")
        fail(1, "the file does not start with \"ATF\"");
    t.Version = std::string(Trim(line.substr(3)));
    if (t.Version != "1.0") fail(1, "unknown ATF version " + Shown(t.Version));

    if (!lines.Next(line)) fail(2, "the file ends before the counts of records and columns");
    std::int64_t records = -1, columns = -1;
    {
        std::vector<std::string_view> words;
        std::string_view rest = Trim(line);
        while (!rest.empty()) {
            std::size_t end = 0;
            while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != ',')
                ++end;
            words.push_back(rest.substr(0, end));
            rest = Trim(rest.substr(std::min(end + 1, rest.size())));
        }
        if (words.size() != 2 || !ParseInt(words[0], records) || !ParseInt(words[1], columns))
            fail(2, "not the counts of header records and columns: " + Shown(line));
    }
    if (records < 0) fail(2, "a negative count of header records");
    if (columns < 2)
        fail(2, "no data column beside the time (" + std::to_string(columns) + " columns)");
    // Every column takes at least a quoted title and a separator.
    if (columns > file.Size() / 3)
        fail(2, std::to_string(columns) + " columns cannot stand in a file of " +
                    std::to_string(file.Size()) + " bytes");

    std::vector<std::string> signals, exported;
    std::int64_t signalsLine = 0, startsLine = 0;
    std::string starts;
    for (std::int64_t r = 0; r < records; ++r) {
        if (!lines.Next(line))
            fail(lines.LineNumber() + 1,
                 "the file ends inside the " + std::to_string(records) + " header records");
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() != '"')
            fail(lines.LineNumber(), "a header record should be a quoted text, not " + Shown(text));
        std::vector<std::string> fields = SplitQuoted(text);
        const std::size_t eq = fields[0].find('=');
        const std::string key = fields[0].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : fields[0].substr(eq + 1);
        if (key == "AcquisitionMode") {
            t.Mode = ModeOf(value);
        } else if (key == "SweepStartTimesMS") {
            // The commas of the list split the record's text too.
            starts = std::string(Trim(text));
            startsLine = lines.LineNumber();
        } else if (key == "DateTime") {
            t.Start = DateTimeOf(value);
        } else if (key == "SignalsExported") {
            exported.assign(fields.begin(), fields.end());
            exported[0] = value;
        } else if (key == "Signals") {
            signalsLine = lines.LineNumber();
            if (!value.empty()) signals.push_back(value);
            signals.insert(signals.end(), fields.begin() + 1, fields.end());
        }
    }

    if (!lines.Next(line)) fail(lines.LineNumber() + 1, "the file ends before the column titles");
    const std::int64_t titleLine = lines.LineNumber();
    const std::vector<std::string> titles = SplitQuoted(line);
    if (static_cast<std::int64_t>(titles.size()) != columns)
        fail(titleLine, std::to_string(titles.size()) + " column titles where line 2 gives " +
                            std::to_string(columns) + " columns");
    t.DataOffset = lines.Offset();
    t.DataLine = titleLine + 1;

    // The time column and its unit.
    std::string timeTitle = titles[0];
    std::transform(timeTitle.begin(), timeTitle.end(), timeTitle.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (timeTitle.rfind("time", 0) != 0)
        fail(titleLine, "column 1, " + Shown(titles[0]) + ", is not a time column");
    const std::string timeUnit = UnitOf(titles[0]);
    if (timeUnit.empty() || timeUnit == "s")
        t.m_TimeToMs = 1000.0;
    else if (timeUnit == "ms")
        t.m_TimeToMs = 1.0;
    else if (timeUnit == "us" || timeUnit == "\xC2\xB5s")
        t.m_TimeToMs = 0.001;
    else
        fail(titleLine, "column 1: unknown time unit " + Shown(timeUnit));

    // The channels: columns of one signal are its sweeps.
    if (!signals.empty() && static_cast<std::int64_t>(signals.size()) != columns - 1)
        fail(signalsLine, "the Signals record names " + std::to_string(signals.size()) +
                              " signals for the " + std::to_string(columns - 1) + " data columns");
    std::vector<int> channelOf(static_cast<std::size_t>(columns - 1));
    std::unordered_map<std::string, std::size_t> channelIndex;
    for (int c = 0; c + 1 < columns; ++c) {
        const std::string& title = titles[static_cast<std::size_t>(c) + 1];
        std::string name;
        if (!signals.empty())
            name = signals[static_cast<std::size_t>(c)];
        else if (title.rfind("Trace #", 0) == 0)
            name = exported.size() == 1 && !exported[0].empty() ? exported[0] : "Trace";
        else
            name = NameOf(title);
        if (name.empty()) name = "column " + std::to_string(c + 2);
        const auto [found, added] = channelIndex.try_emplace(name, t.Channels.size());
        if (added) t.Channels.push_back({name, UnitOf(title), {}, 0.0});
        t.Channels[found->second].Columns.push_back(c);
        channelOf[static_cast<std::size_t>(c)] = static_cast<int>(found->second);
    }

    // One pass over the numbers.
    t.Rows.assign(static_cast<std::size_t>(columns - 1), 0);
    std::vector<char> ended(static_cast<std::size_t>(columns - 1), 0);
    std::vector<double> values;
    std::int64_t rows = 0, blankLine = 0;
    double firstTime = 0, lastTime = 0;
    while (lines.Next(line)) {
        if (Trim(line).empty()) {
            if (blankLine == 0) blankLine = lines.LineNumber();
            continue;
        }
        if (blankLine != 0) fail(blankLine, "an empty line among the numbers");
        t.ParseLine(line, lines.LineNumber(), fileName, values);
        for (int c = 0; c + 1 < columns; ++c) {
            const double v = values[static_cast<std::size_t>(c) + 1];
            if (std::isnan(v)) {
                ended[static_cast<std::size_t>(c)] = 1;
                continue;
            }
            if (ended[static_cast<std::size_t>(c)])
                throw EDataFileError(fileName, "line " + std::to_string(lines.LineNumber()) +
                                                   ", column " + std::to_string(c + 2) +
                                                   ": a value after the column's empty cells");
            ++t.Rows[static_cast<std::size_t>(c)];
            TAtfChannel& channel = t.Channels[static_cast<std::size_t>(channelOf[c])];
            channel.MaxAbs = std::max(channel.MaxAbs, std::fabs(v));
        }
        if (rows == 0) firstTime = values[0];
        lastTime = values[0];
        ++rows;
    }
    if (rows == 0) fail(t.DataLine, "no line of numbers follows the column titles");
    for (int c = 0; c + 1 < columns; ++c)
        if (t.Rows[static_cast<std::size_t>(c)] == 0)
            fail(t.DataLine, "column " + std::to_string(c + 2) + " holds no value");
    if (rows > 1) {
        t.IntervalMs = (lastTime - firstTime) / static_cast<double>(rows - 1);
        if (!(t.IntervalMs > 0) || !std::isfinite(1.0 / t.IntervalMs))
            fail(t.DataLine, "the times of column 1 do not increase");
    }

    if (!starts.empty()) {
        std::string_view list = starts;
        list = list.substr(list.find('=') + 1);
        if (!list.empty() && list.back() == '"') list.remove_suffix(1);
        while (!list.empty()) {
            const std::size_t comma = std::min(list.find(','), list.size());
            double ms = 0;
            const std::string_view item = Trim(list.substr(0, comma));
            if (!ParseNumber(item, ms) || !std::isfinite(ms))
                fail(startsLine, "SweepStartTimesMS holds " + Shown(item) + ", not a number");
            t.SweepStartsMs.push_back(ms);
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
        if (static_cast<std::int64_t>(t.SweepStartsMs.size()) != t.Sweeps())
            fail(startsLine, "SweepStartTimesMS gives " + std::to_string(t.SweepStartsMs.size()) +
                                 " start times for " + std::to_string(t.Sweeps()) + " sweeps");
    }
    return t;
}
