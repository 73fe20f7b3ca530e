// Letting go of HDF5 identifiers under the library's lock.
#include "core/datafiles/nwb/THdf5Id.h"

#include "core/datafiles/nwb/THdf5Lock.h"

void THdf5Id::Reset() noexcept {
    if (m_Id < 0) return;
    THdf5Lock lock;
    H5Idec_ref(m_Id);
    H5Eclear2(H5E_DEFAULT);
    m_Id = H5I_INVALID_HID;
}
