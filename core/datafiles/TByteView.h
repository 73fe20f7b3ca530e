// TByteView: little-endian numbers and fixed-width texts at byte offsets of a header read into
// memory, every read checked against the bytes held.
#pragma once

#include "core/datafiles/TFileReader.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TByteView {
public:
    // what: the part of the file the bytes are ("the header"), for the error of a read past them.
    TByteView(const std::filesystem::path& fileName, std::string what,
              const std::vector<std::uint8_t>& bytes)
        : m_FileName(fileName), m_What(std::move(what)), m_Bytes(bytes) {}

    std::size_t Size() const { return m_Bytes.size(); }
    bool Holds(std::size_t offset, std::size_t size) const {
        return offset <= m_Bytes.size() && size <= m_Bytes.size() - offset;
    }

    std::uint16_t U16(std::size_t offset) const {
        const std::uint8_t* b = At(offset, 2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
    std::uint32_t U32(std::size_t offset) const {
        const std::uint8_t* b = At(offset, 4);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    std::uint64_t U64(std::size_t offset) const {
        return U32(offset) | (static_cast<std::uint64_t>(U32(offset + 4)) << 32);
    }
    std::int64_t I64(std::size_t offset) const { return static_cast<std::int64_t>(U64(offset)); }
    // An IEEE single, widened exactly.
    double F32(std::size_t offset) const { return std::bit_cast<float>(U32(offset)); }
    std::uint8_t Byte(std::size_t offset) const { return *At(offset, 1); }
    // size bytes as they stand.
    std::string Raw(std::size_t offset, std::size_t size) const {
        const std::uint8_t* b = At(offset, size);
        return std::string(reinterpret_cast<const char*>(b), size);
    }

private:
    const std::uint8_t* At(std::size_t offset, std::size_t size) const {
        if (!Holds(offset, size))
            throw EDataFileError(m_FileName, m_What + " (" + std::to_string(m_Bytes.size()) +
                                                 " bytes) ends before the field at byte " +
                                                 std::to_string(offset));
        return m_Bytes.data() + offset;
    }

    const std::filesystem::path& m_FileName;
    std::string m_What;
    const std::vector<std::uint8_t>& m_Bytes;
};
