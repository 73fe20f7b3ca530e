// THdf5Id: an identifier of the HDF5 library (a file, group, dataset, attribute, dataspace,
// datatype or property list) that is let go of on every path.
#pragma once

#include <hdf5.h>

#include <utility>

class THdf5Id {
public:
    THdf5Id() = default;
    // Takes over id; a negative id (a failed call's answer) holds nothing.
    explicit THdf5Id(hid_t id) : m_Id(id) {}
    ~THdf5Id() { Reset(); }
    THdf5Id(THdf5Id&& other) noexcept : m_Id(std::exchange(other.m_Id, H5I_INVALID_HID)) {}
    THdf5Id& operator=(THdf5Id&& other) noexcept {
        if (this != &other) {
            Reset();
            m_Id = std::exchange(other.m_Id, H5I_INVALID_HID);
        }
        return *this;
    }
    THdf5Id(const THdf5Id&) = delete;
    THdf5Id& operator=(const THdf5Id&) = delete;

    hid_t Get() const { return m_Id; }
    bool Valid() const { return m_Id >= 0; }
    // Lets go of the identifier (under the library's lock).
    void Reset() noexcept;

private:
    hid_t m_Id = H5I_INVALID_HID;
};
