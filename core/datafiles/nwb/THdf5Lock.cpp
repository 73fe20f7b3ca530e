// The process-wide lock of the HDF5 library, its error printing turned off, its errors as text.
#include "core/datafiles/nwb/THdf5Lock.h"

#include <hdf5.h>

#include <vector>

namespace {

std::recursive_mutex& LibraryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

struct TErrorEntry {
    std::string Description;
    std::string Minor;
};

herr_t CollectError(unsigned /*n*/, const H5E_error2_t* error, void* data) {
    auto& entries = *static_cast<std::vector<TErrorEntry>*>(data);
    TErrorEntry entry;
    if (error->desc != nullptr) entry.Description = error->desc;
    char minor[256] = {};
    if (H5Eget_msg(error->min_num, nullptr, minor, sizeof minor) > 0) entry.Minor = minor;
    entries.push_back(std::move(entry));
    return 0;
}

} // namespace

THdf5Lock::THdf5Lock() : m_Lock(LibraryMutex()) {
    // The library keeps this setting per thread when built for threads, for the whole process
    // otherwise: set it once on each thread.
    thread_local bool silenced = false;
    if (!silenced) {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        silenced = true;
    }
}

bool THdf5Lock::LibraryIsThreadSafe() {
    THdf5Lock lock;
    hbool_t safe = 0;
    return H5is_library_threadsafe(&safe) >= 0 && safe;
}

std::string THdf5Lock::TakeLibraryError() {
    std::vector<TErrorEntry> entries;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, CollectError, &entries);
    H5Eclear2(H5E_DEFAULT);
    if (entries.empty()) return "";
    // The outermost entry says what failed, the innermost why.
    std::string text = entries.front().Description;
    const TErrorEntry& cause = entries.back();
    const std::string& why = cause.Minor.empty() ? cause.Description : cause.Minor;
    if (!why.empty() && why != text) text += (text.empty() ? "" : ": ") + why;
    return text;
}

void ThrowHdf5Error(const std::string& what) {
    std::string library;
    {
        THdf5Lock lock;
        library = THdf5Lock::TakeLibraryError();
    }
    throw EHdf5Error(library.empty() ? what : what + " (HDF5: " + library + ")");
}
