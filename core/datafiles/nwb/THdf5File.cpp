// Opening an HDF5 file read-only, without the library's file locks.
#include "core/datafiles/nwb/THdf5File.h"

#include "core/datafiles/nwb/THdf5Lock.h"

namespace {

THdf5Id OpenFile(const std::filesystem::path& path) {
    THdf5Lock lock;
    THdf5Id access(H5Pcreate(H5P_FILE_ACCESS));
    if (!access.Valid()) ThrowHdf5Error(path.string() + ": no file access to open it with");
#if H5_VERSION_GE(1, 10, 7)
    // A reader takes no lock on the file: a read-only folder or a file system without locks
    // opens as any other, and a recorder that writes the file is not held up.
    H5Pset_file_locking(access.Get(), false, true);
#endif
    THdf5Id file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.Get()));
    if (!file.Valid()) ThrowHdf5Error("the HDF5 library cannot open it");
    return file;
}

THdf5Id OpenRoot(const THdf5Id& file) {
    THdf5Lock lock;
    THdf5Id root(H5Gopen2(file.Get(), "/", H5P_DEFAULT));
    if (!root.Valid()) ThrowHdf5Error("its root group cannot be opened");
    return root;
}

} // namespace

THdf5File::THdf5File(const std::filesystem::path& path)
    : m_File(OpenFile(path)), m_Root(OpenRoot(m_File), "/") {}
