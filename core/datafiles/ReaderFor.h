// ReaderFor: the reader that reads a given data file.
#pragma once

#include "core/datafiles/TFileReader.h"

#include <filesystem>
#include <memory>

// The reader for fileName, chosen by what the file holds (its signature), never by its name.
// Oskan files carry no signature: a file that no other reader claims, or that cannot be opened,
// goes to the Oskan reader, which also tells a file of no known format (CountBlocks -1) and
// reports a file that cannot be opened when it is used.
std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path& fileName,
                                       const TReadOptions& options = {});
