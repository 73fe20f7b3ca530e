// THdf5Writer: HDF5 files built by the tests through the library's C interface: groups,
// attributes and datasets of any type and shape, soft, hard and external links, object
// references; on disk or in memory.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class THdf5Writer {
public:
    // A new file at path (replacing one there); with an empty path, a file in memory whose bytes
    // Image() gives. Every failure throws std::runtime_error.
    explicit THdf5Writer(const std::filesystem::path& path = {});
    ~THdf5Writer();
    THdf5Writer(const THdf5Writer&) = delete;
    THdf5Writer& operator=(const THdf5Writer&) = delete;

    hid_t File() const { return m_File; }
    // A group at path, with the groups above it.
    void Group(const std::string& path);
    // Attributes of the object at path: a text (variable or fixed length), a number stored as
    // type, or any values of type in a space of dims (none: a scalar).
    void TextAttribute(const std::string& path, const std::string& name, const std::string& value,
                       bool fixedLength = false);
    void NumberAttribute(const std::string& path, const std::string& name, double value,
                         hid_t type = H5T_IEEE_F64LE);
    void RawAttribute(const std::string& path, const std::string& name, hid_t type,
                      const std::vector<hsize_t>& dims, const void* values);
    // A dataset of values (given as doubles, stored as type) of shape dims (none: a scalar), in
    // chunks of chunkRows rows (0: contiguous), deflated when asked.
    void Values(const std::string& path, hid_t type, const std::vector<hsize_t>& dims,
                const std::vector<double>& values, hsize_t chunkRows = 0, bool deflate = false);
    void TextDataset(const std::string& path, const std::string& value, bool fixedLength = false);
    // A dataset of any values of type (memory layout as type).
    void RawDataset(const std::string& path, hid_t type, const std::vector<hsize_t>& dims,
                    const void* values);
    // A dataset of object references to the objects at targets.
    void References(const std::string& path, const std::vector<std::string>& targets);
    void SoftLink(const std::string& path, const std::string& target);
    void HardLink(const std::string& path, const std::string& target);
    void ExternalLink(const std::string& path, const std::string& file, const std::string& object);
    // Removes the link at path.
    void Remove(const std::string& path);
    // The bytes of the file as it stands (a file in memory).
    std::vector<unsigned char> Image();
    // Writes and closes the file.
    void Close();

private:
    hid_t m_File = H5I_INVALID_HID;
};
