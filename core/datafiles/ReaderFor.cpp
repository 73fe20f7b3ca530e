// ReaderFor: the reader that reads a given data file.
#include "core/datafiles/ReaderFor.h"

#include "core/datafiles/TOskanFileReader.h"

std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path&, const TReadOptions& options) {
    return std::make_unique<TOskanFileReader>(options.TimeSeparator);
}
