// THdf5File: an HDF5 file open for reading, closed on every path, and its root group.
#pragma once

#include "core/datafiles/nwb/THdf5Object.h"

#include <filesystem>

class THdf5File {
public:
    // Opens path read-only. Throws EHdf5Error when the library cannot open it.
    explicit THdf5File(const std::filesystem::path& path);
    THdf5File(const THdf5File&) = delete;
    THdf5File& operator=(const THdf5File&) = delete;

    const THdf5Object& Root() const { return m_Root; }

private:
    // The root group keeps the file open; the file's own identifier is let go of last.
    THdf5Id m_File;
    THdf5Object m_Root;
};
