// ReaderFor: the reader that reads a given data file.
#pragma once

#include "core/datafiles/TFileReader.h"

#include <filesystem>
#include <memory>

// The reader for fileName, chosen by what the file holds. Oskan files carry no signature: they
// are read by the Oskan reader, which also tells a file of no known format (CountBlocks -1).
// timeSeparator: the separator of the locale's time format, for readers that parse time texts.
std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path& fileName,
                                       char timeSeparator = ':');
