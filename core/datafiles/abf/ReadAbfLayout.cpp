// ReadAbfLayout: the header of an ABF file read by the reader of its version.
#include "core/datafiles/abf/TAbfLayout.h"

#include "core/datafiles/TFileReader.h"

#include <string>

TAbfLayout ReadAbfLayout(TReadOnlyFile& file, const std::filesystem::path& fileName) {
    char signature[4] = {};
    file.Seek(0);
    if (file.ReadFully(signature, sizeof signature) < sizeof signature)
        throw EDataFileError(fileName, "the file is too short for an ABF header");
    if (std::string(signature, 4) == "ABF2") return ReadAbf2Layout(file, fileName);
    return ReadAbf1Layout(file, fileName);
}
