// ReaderFor: the reader that reads a given data file.
#include "core/datafiles/ReaderFor.h"

#include "core/datafiles/TOskanFileReader.h"

std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path&, char timeSeparator) {
    return std::make_unique<TOskanFileReader>(timeSeparator);
}
