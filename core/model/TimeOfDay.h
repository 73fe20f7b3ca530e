// Times of day: parsing the recorder's "12:34:56" text and formatting the fraction of a date-time;
// dates of recordings as date-times and ISO texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The fraction of a day that the text names: hours, minutes and optional seconds separated by
// separator, blanks around it ignored; no value when the text is not a valid time of day.
std::optional<double> ParseTimeOfDay(std::string_view text, char separator = ':');

// The time of day of a date-time (days since 30 December 1899) in a strftime pattern; the C
// locale's long time format is "%H:%M:%S". Only the time of day is shown: 1.0 shows as 00:00:00.
// NaN (a block without a time) gives "".
std::string FormatTimeOfDay(double dateTime, const char* pattern = "%H:%M:%S");

// The date and time of a date-time (days since 30 December 1899, local time) as ISO 8601 with
// milliseconds, "2018-07-02T09:29:21.735"; "" for NaN or a date-time outside the years 1 .. 9999.
std::string IsoDateTime(double dateTime);

// The date-time of a civil date and a time of day in ms (days since 30 December 1899); NaN for
// a date that does not exist (month 13, 30 February) or a time outside 0 .. 86399999 ms.
double DateTimeOf(int year, int month, int day, double msOfDay);
