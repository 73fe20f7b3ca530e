// The pieces of the frames table in CSV form: quoted fields, Latin-1 comments as UTF-8, numbers in
// full precision.
#pragma once

#include <string>
#include <string_view>

// Appends text as one field: quoted, with its quotes doubled, when it holds a comma, a quote, a
// CR or an LF; as it stands otherwise.
void AppendCsvField(std::string& line, std::string_view text);

// The bytes of a recording's comment (Latin-1) as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// Appends the shortest text that reads back as the same double, "." as decimal separator
// whatever the locale.
void AppendCsvNumber(std::string& line, double value);

// The line end of every row.
inline constexpr std::string_view kCsvLineEnd = "\r\n";
