// Fuzz target of list files: any bytes read as a list file of the multi-file open dialog, in
// memory and from a file; the entries written read back as the same entries.
#include "FuzzSupport.h"

#include "core/controls/TListFile.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TMemoryFile file;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> entries = TListFile::Parse(bytes);
    bool writable = true;
    for (const std::string& entry : entries) {
        FUZZ_CHECK(entry.find('\n') == std::string::npos);
        FUZZ_CHECK(entry.find('\x1a') == std::string::npos);
        writable = writable && entry.find('\r') == std::string::npos;
    }
    // The program refuses to write an entry that holds a CR.
    if (writable) FUZZ_CHECK(TListFile::Parse(TListFile::Format(entries)) == entries);
    file.Set(data, size);
    FUZZ_CHECK(TListFile::Read(file.Path()) == entries);
    return 0;
}
