// THdf5Lock: the one lock of the process around every call into the HDF5 library, and the
// library's own account of a failure turned into our error.
#pragma once

#include <mutex>
#include <stdexcept>
#include <string>

// A failure of the HDF5 layer: an object that cannot be opened or read, or that is not of the
// kind asked for. The message names the object's path in the file and what is wrong with it.
class EHdf5Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Held while calling into the library. The library is safe on several threads at once only when
// built so (it then serialises every call behind a global lock of its own), so every call goes
// through this one process-wide lock, which the thread that holds it may take again: a series of
// calls (a read and the error it leaves) is then one step for the other threads too. The first
// lock on each thread also stops the library from printing its errors to stderr: they come back
// as EHdf5Error instead.
class THdf5Lock {
public:
    THdf5Lock();
    THdf5Lock(const THdf5Lock&) = delete;
    THdf5Lock& operator=(const THdf5Lock&) = delete;

    // Whether the library was built safe for threads (it then takes a global lock of its own, so
    // ours costs nothing more).
    static bool LibraryIsThreadSafe();
    // What the library says of its last failure on this thread ("can't open file: file signature
    // not found"), which it then forgets; "" when it says nothing. Call with the lock held.
    static std::string TakeLibraryError();

private:
    std::unique_lock<std::recursive_mutex> m_Lock;
};

// Throws EHdf5Error with what and the library's account of the failure.
[[noreturn]] void ThrowHdf5Error(const std::string& what);
