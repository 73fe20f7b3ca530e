// TAtfTable: the ATF 1.0 text: "ATF" and the version, the counts of header records and columns,
// the quoted header records, the quoted column titles, then one line of numbers per row, the time
// first, separated by tabs (or commas).
#include "core/datafiles/atf/TAtfTable.h"

#include "core/base/Utils.h"
#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/SampleInterval.h"
#include "core/datafiles/TFileReader.h"
#include "core/datafiles/atf/TLineReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

// Stands for an empty data cell in CellValue and for an unreadable date in DateTimeOf. CellValue
// rejects a written "nan", so in a data column NaN can only mean that the cell was empty.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives a view into the caller's text, not a copy, so the result is good only as long as that text
// is.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsSeparator(char c) {
    return c == '\t' || c == ',';
}

// The text with its control characters written out ("\x1b"), so that a name, a unit or an error
// never hands a terminal or a table a raw escape or NUL.
std::string Escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // The byte is taken as unsigned, so those from 0x80 up pass unchanged and UTF-8 text stays
        // whole. 0x1B gives the digits 1 (27 >> 4) and b (27 & 15).
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Calls field(text) for each field of a header line: split at tabs and commas outside double
// quotes, each without its quotes and the blanks around it, until field returns false. A
// separator at the end of the line opens no field. Returns the fields given.
template <typename Field> std::size_t ForEachQuoted(std::string_view line, Field&& field) {
    std::string text;
    // any records that the current field has begun, even if only by a pair of quotes: a line
    // holding just "" gives one empty field, an empty line gives none.
    bool quoted = false, any = false;
    std::size_t given = 0;
    for (const char c : line) {
        // Quotes only switch the state and are dropped from the text. Inside them a tab or comma
        // is plain text, and a quote left open makes the rest of the line one field.
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && IsSeparator(c)) {
            ++given;
            // Stopping here leaves the rest of the line unscanned, which is how callers bound the
            // work on a very long line.
            if (!field(std::string(Trim(text)))) return given;
            text.clear();
            any = false;
        } else {
            text += c;
            any = true;
        }
    }
    const std::string last(Trim(text));
    // An empty last field counts only when it is the first one too. So a text that starts with a
    // quote yields at least one field, and Read relies on this when it uses fields[0].
    if ((any || given > 0) && !(given > 0 && last.empty())) {
        ++given;
        field(last);
    }
    return given;
}

// The fields of a header line, at most limit of them (the rest are not split).
std::vector<std::string> SplitQuoted(std::string_view line, std::size_t limit) {
    std::vector<std::string> fields;
    ForEachQuoted(line, [&](std::string text) {
        fields.push_back(std::move(text));
        // Tested after the field is stored, so the field that reaches the limit is kept and ends
        // the split.
        return fields.size() < limit;
    });
    return fields;
}

bool ParseNumber(std::string_view text, double& value) {
    // std::from_chars takes no leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "1.5x" fails, and so does a value out of double's range.
    // "inf" and "nan" do parse, so callers have to test for finite values themselves.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A minus sign is accepted, so a caller that needs a count checks the sign afterwards.
bool ParseInt(std::string_view text, std::int64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The text as an error shows it: quoted, cut after 24 characters, its control characters written
// out.
std::string Shown(std::string_view text) {
    std::string shown(1, '"');
    shown.append(Escaped(text.substr(0, 24))).append(text.size() > 24 ? "...\"" : "\"");
    return shown;
}

// "Trace #1 (pA)": the unit in the last parentheses, the name before them.
std::string UnitOf(const std::string& title) {
    const std::size_t open = title.rfind('(');
    if (open == std::string::npos || title.empty() || title.back() != ')') return "";
    // For "Trace #1 (pA)" the parenthesis is at 9 and the size is 13, so 13 - 9 - 2 = 2 characters
    // are taken from position 10: "pA".
    return std::string(Trim(std::string_view(title).substr(open + 1, title.size() - open - 2)));
}
std::string NameOf(const std::string& title) {
    const std::size_t open = title.rfind('(');
    // The same test as in UnitOf, so that a title either gives up its unit to that function or
    // stays whole as the name. "(pA)" leaves an empty name, which Read replaces.
    if (open == std::string::npos || title.empty() || title.back() != ')') return title;
    return std::string(Trim(std::string_view(title).substr(0, open)));
}

std::string ModeOf(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The order matters: "variable" and "fixed" are looked for before the bare "event", which
    // would otherwise claim a text such as "fixed-length event-driven". TAtfRecording compares the
    // result with "gap-free" to decide on cutting segments, so that spelling must stay the same in
    // both places.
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
    // 19 characters are the date and time up to whole seconds. The length is tested first because
    // the positions up to 16 are then read directly.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return kNaN;
    // The seconds run from position 17 to the end of the text, so a fraction is read with them,
    // while a trailing zone letter makes the whole date NaN.
    if (!ParseInt(text.substr(0, 4), y) || !ParseInt(text.substr(5, 2), mo) ||
        !ParseInt(text.substr(8, 2), d) || !ParseInt(text.substr(11, 2), h) ||
        !ParseInt(text.substr(14, 2), mi) || !ParseNumber(text.substr(17), s) || h > 23 ||
        mi > 59 || !(s >= 0 && s < 60))
        return kNaN;
    // The time of day goes in as ms: 09:29:21.735 is (9 x 60 + 29) x 60 + 21.735 = 34161.735 s, so
    // 34161735 ms.
    return RecordingDateTime(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d),
                             ((h * 60 + mi) * 60 + s) * 1000.0);
}

} // namespace

// Signals may have different numbers of columns; the largest counts. The start times in the header
// are checked against this number.
std::int64_t TAtfTable::Sweeps() const {
    std::size_t most = 0;
    for (const auto& c : Channels) most = std::max(most, c.Columns.size());
    return static_cast<std::int64_t>(most);
}

// column is 0 for the time and counts from 1 for the data; errors show it one higher, as a reader
// counts columns. Times come back in ms, so m_TimeToMs must be set before the first line of
// numbers is parsed.
double TAtfTable::CellValue(std::string_view text, int column, std::int64_t lineNumber,
                            const std::filesystem::path& fileName) const {
    const auto at = [&] {
        return "line " + std::to_string(lineNumber) + ", column " + std::to_string(column + 1) +
               ": ";
    };
    const std::string_view cell = Trim(text);
    // A row must have a time, but a data cell may be empty: a sweep shorter than the others leaves
    // its cells blank below its last value.
    if (cell.empty()) {
        if (column == 0) throw EDataFileError(fileName, at() + "no time");
        return kNaN;
    }
    double value = 0;
    if (!ParseNumber(cell, value))
        throw EDataFileError(fileName, at() + Shown(cell) + " is not a number");
    // Besides infinities this keeps out a written "nan", which would be taken for an empty cell.
    if (!std::isfinite(value))
        throw EDataFileError(fileName, at() + Shown(cell) + " is not a finite number");
    if (column != 0) return value;
    // The time, in ms: a time of 1e308 s is no number of ms.
    const double ms = value * m_TimeToMs;
    if (!std::isfinite(ms))
        throw EDataFileError(fileName, at() + Shown(cell) + " is not a finite number of ms");
    return ms;
}

// Throws in either case. With more set, found is not used, and the message says only that there
// are too many values.
void TAtfTable::LineFault(std::int64_t lineNumber, int found, bool more,
                          const std::filesystem::path& fileName) const {
    const std::string columns = std::to_string(DataColumns() + 1);
    if (more)
        throw EDataFileError(fileName, "line " + std::to_string(lineNumber) +
                                           ": more values than the " + columns + " columns");
    throw EDataFileError(fileName, "line " + std::to_string(lineNumber) + ": " +
                                       std::to_string(found) + " values where the header gives " +
                                       columns + " columns");
}

TAtfTable TAtfTable::Read(TReadOnlyFile& file, const std::filesystem::path& fileName) {
    const auto fail = [&](std::int64_t line, const std::string& what) {
        throw EDataFileError(fileName, "line " + std::to_string(line) + ": " + what);
    };
    TAtfTable t;
    file.Seek(0);
    TLineReader lines(file, fileName, kMostAtfLineBytes);
    std::string_view line;
    if (!lines.Next(line) || line.substr(0, 3) != "ATF")
        fail(1, "the file does not start with \"ATF\"");
    // The separator after "ATF" goes with the trimming, so a tab or a blank there leaves "1.0".
    t.Version = std::string(Trim(line.substr(3)));
    if (t.Version != "1.0") fail(1, "unknown ATF version " + Shown(t.Version));

    if (!lines.Next(line)) fail(2, "the file ends before the counts of records and columns");
    std::int64_t records = -1, columns = -1;
    {
        std::vector<std::string_view> words;
        std::string_view rest = Trim(line);
        // A third word is enough to reject the line, so no more are split off.
        while (!rest.empty() && words.size() < 3) {
            std::size_t end = 0;
            while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != ',')
                ++end;
            words.push_back(rest.substr(0, end));
            // The min keeps the start within the text when the word runs to its end; substr would
            // throw past it.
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
    const auto dataColumns = static_cast<std::size_t>(columns - 1);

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
        // The signals' records list one name per data column (and the key before them); the
        // others need their first field alone.
        const std::string_view head = text.substr(0, 20);
        const bool lists = head.find("Signals") != std::string_view::npos;
        // The limit leaves room for the key, one name per data column and one name too many. With
        // 3 data columns, 5 fields are split, so a fourth name is seen and reported as "more"
        // without splitting the rest.
        std::vector<std::string> fields = SplitQuoted(text, lists ? dataColumns + 2 : 1);
        // Without an equals sign the whole field is the key and the value is empty. Only the first
        // one divides, so "Comment=a=b" keeps "a=b".
        const std::size_t eq = fields[0].find('=');
        const std::string key = fields[0].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : fields[0].substr(eq + 1);
        if (key == "AcquisitionMode") {
            t.Mode = ModeOf(value);
        } else if (key == "SweepStartTimesMS") {
            // The commas of the list split the record's text too.
            starts = std::string(Trim(text));
            // The text is kept whole and read after the numbers; the line number is remembered so
            // that a fault found then still points at this record.
            startsLine = lines.LineNumber();
        } else if (key == "DateTime") {
            t.Start = DateTimeOf(value);
        } else if (key == "Comment") {
            t.Comment = Escaped(value);
        } else if (key == "SignalsExported") {
            exported.assign(fields.begin(), fields.end());
            // The first field still holds the key, so it is replaced by what follows the equals
            // sign.
            exported[0] = value;
        } else if (key == "Signals") {
            signalsLine = lines.LineNumber();
            // The first name may stand in the key's own field or in the next one; an empty value
            // is no name and must not shift the names against the columns.
            if (!value.empty()) signals.push_back(value);
            signals.insert(signals.end(), fields.begin() + 1, fields.end());
        }
    }
    // A Signals record without names counts as none, and the titles then name the signals.
    // Otherwise the sizes must match, because the names are looked up by column below.
    if (!signals.empty() && signals.size() != dataColumns)
        fail(signalsLine, "the Signals record names " +
                              (signals.size() > dataColumns ? std::string("more")
                                                            : std::to_string(signals.size())) +
                              " signals for the " + std::to_string(dataColumns) + " data columns");

    // The titles, one at a time, each making its column a sweep of its signal: only up to the
    // count line 2 gives, so that a line of countless separators is never split whole.
    if (!lines.Next(line)) fail(lines.LineNumber() + 1, "the file ends before the column titles");
    const std::int64_t titleLine = lines.LineNumber();
    // From data column to signal, so that the pass over the numbers can find the signal of a cell
    // without a search.
    std::vector<int> channelOf(dataColumns);
    std::unordered_map<std::string, std::size_t> channelIndex;
    std::string firstTitle;
    std::size_t titles = 0;
    ForEachQuoted(line, [&](std::string title) {
        if (titles == 0) {
            firstTitle = std::move(title);
        } else if (titles <= dataColumns) {
            const std::size_t c = titles - 1;
            // Columns that get the same name become sweeps of one signal. The Signals record goes
            // first; "Trace #1", "Trace #2" and so on share one name, since their numbers would
            // make a signal of each; other titles lose their unit.
            std::string name;
            if (!signals.empty())
                name = signals[c];
            else if (title.rfind("Trace #", 0) == 0)
                name = exported.size() == 1 && !exported[0].empty() ? exported[0] : "Trace";
            else
                name = NameOf(title);
            // c counts data columns from 0, while column 1 of the text is the time, hence the 2.
            if (name.empty()) name = "column " + std::to_string(c + 2);
            const auto [found, added] = channelIndex.try_emplace(name, t.Channels.size());
            if (added) {
                if (t.Channels.size() == kMostAtfSignals)
                    fail(titleLine, "more than the " + std::to_string(kMostAtfSignals) +
                                        " signals a recording may hold");
                // The unit comes from the signal's first column; the titles of its later columns
                // add no unit.
                t.Channels.push_back({Escaped(name), Escaped(UnitOf(title)), {}, 0.0});
            }
            // Columns are added in file order, so the position in this list is the sweep number
            // that TAtfRecording uses.
            t.Channels[found->second].Columns.push_back(static_cast<int>(c));
            channelOf[c] = static_cast<int>(found->second);
        }
        // Lets one title too many through, to be counted but not used. With 3 data columns, 4
        // titles are right, and the fifth makes titles 5 and ends the split.
        return ++titles <= dataColumns + 1;
    });
    if (titles != static_cast<std::size_t>(columns))
        fail(titleLine, (titles > dataColumns + 1 ? "more than " + std::to_string(columns)
                                                  : std::to_string(titles)) +
                            " column titles where line 2 gives " + std::to_string(columns) +
                            " columns");
    // TAtfRecording seeks to this offset for each pass over the numbers and counts lines from
    // DataLine, so its errors name the same lines as this pass.
    t.DataOffset = lines.Offset();
    t.DataLine = titleLine + 1;

    // The time column and its unit.
    std::string timeTitle = firstTitle;
    // Only the word "time" is matched without regard to case. The unit is taken from the title as
    // written.
    std::transform(timeTitle.begin(), timeTitle.end(), timeTitle.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (timeTitle.rfind("time", 0) != 0)
        fail(titleLine, "column 1, " + Shown(firstTitle) + ", is not a time column");
    const std::string timeUnit = UnitOf(firstTitle);
    std::string timeUnitText = "s";
    // A time column without a unit is read as seconds.
    if (timeUnit.empty() || timeUnit == "s") {
        t.m_TimeToMs = 1000.0;
    } else if (timeUnit == "ms") {
        t.m_TimeToMs = 1.0;
        timeUnitText = "ms";
    } else if (timeUnit == "us" || timeUnit == "\xC2\xB5s") {
        t.m_TimeToMs = 0.001;
        timeUnitText = "us";
    } else {
        fail(titleLine, "column 1: unknown time unit " + Shown(timeUnit));
    }

    // One pass over the numbers.
    t.Rows.assign(dataColumns, 0);
    // Set at a column's first empty cell; a value after that is an error. So the values of column
    // c fill rows 0 to Rows[c] - 1 without a gap, which the reader needs to cut blocks by row.
    std::vector<char> ended(dataColumns, 0);
    std::int64_t rows = 0, blankLine = 0;
    double firstTime = 0, lastTime = 0;
    while (lines.Next(line)) {
        if (Trim(line).empty()) {
            // Empty lines at the end of the file are allowed. Only the first is remembered, and it
            // becomes an error when numbers follow it; 0 means none so far.
            if (blankLine == 0) blankLine = lines.LineNumber();
            continue;
        }
        if (blankLine != 0) fail(blankLine, "an empty line among the numbers");
        const std::int64_t number = lines.LineNumber();
        t.ParseLine(line, number, fileName, [&](int column, double v) {
            if (column == 0) {
                if (rows == 0) firstTime = v;
                lastTime = v;
                return;
            }
            const auto c = static_cast<std::size_t>(column - 1);
            if (std::isnan(v)) {
                ended[c] = 1;
                return;
            }
            if (ended[c])
                throw EDataFileError(fileName, "line " + std::to_string(number) + ", column " +
                                                   std::to_string(column + 1) +
                                                   ": a value after the column's empty cells");
            ++t.Rows[c];
            // The largest magnitude is taken over all sweeps of the signal, because the reader
            // derives one step per signal from it.
            TAtfChannel& channel = t.Channels[static_cast<std::size_t>(channelOf[c])];
            channel.MaxAbs = std::max(channel.MaxAbs, std::fabs(v));
        });
        // Counts lines, not values: the times go on to the longest column even where shorter ones
        // have ended.
        ++rows;
    }
    if (rows == 0) fail(t.DataLine, "no line of numbers follows the column titles");
    for (std::size_t c = 0; c < dataColumns; ++c)
        if (t.Rows[c] == 0) fail(t.DataLine, "column " + std::to_string(c + 2) + " holds no value");
    // A single row has no interval to measure, so IntervalMs is left as it was.
    if (rows > 1) {
        // The mean over the gaps, which evens out the rounding of printed times: four rows from 0
        // to 0.3 ms give 0.3 / 3 = 0.1 ms. Times between the first and the last do not enter.
        t.IntervalMs = (lastTime - firstTime) / static_cast<double>(rows - 1);
        if (!(t.IntervalMs > 0)) fail(t.DataLine, "the times of column 1 do not increase");
        // The fault shows the interval in the unit of the time column, so the ms are converted
        // back.
        if (!IsSampleInterval(t.IntervalMs))
            fail(t.DataLine, SampleIntervalFault(t.IntervalMs / t.m_TimeToMs, timeUnitText));
    }

    // Without this record SweepStartsMs stays empty, and the reader works out the starts from the
    // length of the sweeps.
    if (!starts.empty()) {
        std::string_view list = starts;
        // Drops the opening quote together with the key. If there is no equals sign, npos + 1 is 0
        // and the text stays whole, to fail below as not a number.
        list = list.substr(list.find('=') + 1);
        if (!list.empty() && list.back() == '"') list.remove_suffix(1);
        const std::int64_t sweeps = t.Sweeps();
        std::int64_t given = 0;
        while (!list.empty()) {
            // The last item has no comma after it and runs to the end. A comma at the very end
            // opens no further item: "0,250," gives two times.
            const std::size_t comma = std::min(list.find(','), list.size());
            ++given;
            // Past the sweeps the times are only counted.
            if (given <= sweeps) {
                double ms = 0;
                const std::string_view item = Trim(list.substr(0, comma));
                if (!ParseNumber(item, ms) || !std::isfinite(ms))
                    fail(startsLine, "SweepStartTimesMS holds " + Shown(item) + ", not a number");
                t.SweepStartsMs.push_back(ms);
            }
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
        // There must be exactly one time per sweep, since the reader looks them up by sweep
        // number.
        if (given != sweeps)
            fail(startsLine, "SweepStartTimesMS gives " + std::to_string(given) +
                                 " start times for " + std::to_string(sweeps) + " sweeps");
        // Starts of 0, 250 and 100 ms give "sweep 3 starts at 100 ms, before sweep 2 at 250 ms".
        // The first such pair is described and later ones are only counted; the times themselves
        // are kept as given.
        std::int64_t backwards = 0;
        for (std::size_t i = 1; i < t.SweepStartsMs.size(); ++i)
            if (t.SweepStartsMs[i] < t.SweepStartsMs[i - 1] && backwards++ == 0)
                t.Warning = "sweep " + std::to_string(i + 1) + " starts at " +
                            ShortestText(t.SweepStartsMs[i]) + " ms, before sweep " +
                            std::to_string(i) + " at " + ShortestText(t.SweepStartsMs[i - 1]) +
                            " ms";
        // With a single backward start the sentence above already says everything; from two on,
        // the total is added.
        if (backwards > 1)
            t.Warning += " (" + std::to_string(backwards) +
                         " sweeps in all start before the sweep before them)";
    }
    return t;
}
