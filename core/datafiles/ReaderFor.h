// ReaderFor: the reader that reads a given data file.
#pragma once

#include "core/datafiles/TFileReader.h"

#include <filesystem>
#include <memory>
#include <string>

// A file that could not be read for want of memory: "<file>: not enough memory to read it
// (5200000 blocks, 5200000 samples)".
class ENotEnoughMemory : public EDataFileError {
public:
    using EDataFileError::EDataFileError;
};

// The reader for fileName, chosen by what the file holds (its signature, or for Oskan files, which
// carry none, a first record that reads as one), never by its name. A file of no known format (an
// empty file, a text, any file no reader recognises) gets a reader whose every operation throws
// EDataFileError with NotARecordingText; a file that cannot be opened, one whose operations throw
// EInOutError with the system's reason. A failure to get memory in any operation (a visit of
// ForEachBlock included) throws ENotEnoughMemory naming the file and what it holds; ReadBlocks
// throws it before reading when the blocks and samples of the file could not all be held.
std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path& fileName,
                                       const TReadOptions& options = {});

// "not a recording of a known format (Oskan, ABF, ATF)": the formats from the table of formats.
std::string NotARecordingText();

// "not enough memory to read it (3 blocks, 60000 samples)"; the samples only where the survey
// tells them, the parentheses only where it tells the blocks (Blocks >= 0).
std::string NotEnoughMemoryText(const TFileSurvey& survey);
