// Small shared routines: the smallest and largest of a few integers, blanks trimmed off a text,
// the size of a file, opening and reading a regular file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

// The smallest of the values; of equal values the earlier is kept. At least one value.
int MinOf(std::initializer_list<int> values);
// The largest of the values. At least one value.
int MaxOf(std::initializer_list<int> values);

// The text without the spaces and tabs at its ends.
std::string_view TrimBlanks(std::string_view text);

// The shortest text that reads back as the same double, "." as decimal separator whatever the
// locale: 500.0 is "500", 0.1 is "0.1".
std::string ShortestText(double value);

// The size of a file in bytes, wide enough for files of 2 GiB and more. Throws EInOutError with
// the path and the system's reason when the file cannot be opened, or is no regular file (as
// OpenRegularFile).
std::int64_t FileSizeOf(const std::filesystem::path& fileName);

// Opens a file for reading and returns its descriptor (close-on-exec), with its size in bytes. Only
// a regular file is opened: a folder ("Is a directory"), a FIFO, a device or a socket is refused
// at once, before anything could wait for a writer or wake a device, with EInOutError
// "<path>: not a regular file (a FIFO)". Other failures throw EInOutError "<path>: reason".
int OpenRegularFile(const std::filesystem::path& fileName, std::int64_t& size);

// All bytes of a regular file (opened as OpenRegularFile does), read to its end. A file of more
// than maxBytes throws EInOutError "<path>: larger than <maxBytes> bytes" before it is read
// whole. Read errors throw EInOutError "<path>: reason".
std::string ReadRegularFile(const std::filesystem::path& fileName,
                            std::int64_t maxBytes = INT64_MAX);

// "path: reason" for the current errno.
std::string SystemErrorText(const std::filesystem::path& fileName, int error);
