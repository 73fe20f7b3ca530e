// ReaderFor: the reader that reads a given data file, chosen by the file's first bytes.
#include "core/datafiles/ReaderFor.h"

#include "core/datafiles/FileFormats.h"

std::unique_ptr<TFileReader> ReaderFor(const std::filesystem::path& fileName,
                                       const TReadOptions& options) {
    return FormatOfFile(fileName).MakeReader(options);
}
