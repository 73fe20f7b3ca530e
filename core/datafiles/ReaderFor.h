// ReaderFor: the reader that reads a given data file.
#pragma once

#include "core/datafiles/TFileReader.h"

#include <filesystem>
#include <memory>
#include <string>

// The reader for fileName, chosen by what the file holds (its signature, or for Oskan files, which
// carry none, a first record that reads as one), never by its name. A file of no known format (an
// empty file, a text, any file no reader recognises) gets a reader whose every operation throws
// EDataFileError with NotARecordingText; a file that cannot be opened, one whose operations throw
// EInOutError with the system's reason.
std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path& fileName,
                                       const TReadOptions& options = {});

// "not a recording of a known format (Oskan, ABF, ATF)": the formats from the table of formats.
std::string NotARecordingText();
