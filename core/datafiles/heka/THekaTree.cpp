// THekaTree: the walk over a tree's records, every size and count checked against its bytes.
#include "core/datafiles/heka/THekaTree.h"

#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/TFileReader.h"
#include "core/datafiles/heka/HekaNumbers.h"

#include <algorithm>
#include <cstring>

THekaTree::THekaTree(const std::filesystem::path& fileName, std::string what,
                     std::vector<std::uint8_t> bytes)
    : m_FileName(fileName), m_What(std::move(what)), m_Bytes(std::move(bytes)) {
    const std::size_t size = m_Bytes.size();
    if (size < 8)
        Fail("ends before its number of levels (the tree holds " + std::to_string(size) +
             " bytes)");
    // The magic is the text "Tree" as a 32-bit number: its bytes read "eerT" where the writer
    // was little-endian.
    if (std::memcmp(m_Bytes.data(), "eerT", 4) == 0)
        m_Little = true;
    else if (std::memcmp(m_Bytes.data(), "Tree", 4) == 0)
        m_Little = false;
    else
        Fail("does not begin with \"Tree\"");
    const std::int32_t levels = HekaI32(m_Bytes.data() + 4, m_Little);
    if (levels < 1 || levels > kMaxLevels)
        Fail("claims " + std::to_string(levels) + " levels (1 to " + std::to_string(kMaxLevels) +
             " are possible)");
    std::size_t position = 8 + 4 * static_cast<std::size_t>(levels);
    if (position > size)
        Fail("ends inside its level sizes (the tree holds " + std::to_string(size) + " bytes)");
    for (int i = 0; i < levels; ++i) {
        // A size larger than the tree is refused where a record of it would be walked.
        const std::int32_t s = HekaI32(m_Bytes.data() + 8 + 4 * i, m_Little);
        if (s < 0)
            Fail("claims records of " + std::to_string(s) + " bytes at level " + std::to_string(i));
        m_Sizes.push_back(static_cast<std::size_t>(s));
    }
    Walk(0, position);
}

void THekaTree::Walk(int level, std::size_t& position) {
    const std::size_t size = m_Bytes.size();
    const std::size_t record = m_Sizes[static_cast<std::size_t>(level)];
    const std::size_t start = position;
    const auto which = [&] {
        return "the record of level " + std::to_string(level) + " at byte " + std::to_string(start);
    };
    if (record > size - position || size - position - record < 4)
        Fail("ends inside " + which() + " (the tree holds " + std::to_string(size) + " bytes)");
    m_Nodes.push_back({level, position, record});
    position += record;
    const std::int32_t children = HekaI32(m_Bytes.data() + position, m_Little);
    position += 4;
    if (children < 0)
        Fail("gives " + which() + " a negative number of children (" + std::to_string(children) +
             ")");
    // The records of the last level have no children in the file, whatever they count.
    if (level + 1 >= Levels()) return;
    // Each child takes its record and its own count: more children than the bytes left can hold
    // are refused before any of them is walked.
    const auto each = static_cast<std::int64_t>(m_Sizes[static_cast<std::size_t>(level) + 1]) + 4;
    if (children * each > static_cast<std::int64_t>(size - position))
        Fail("gives " + which() + " more children (" + std::to_string(children) + " of " +
             std::to_string(each - 4) + " bytes) than its remaining " +
             std::to_string(size - position) + " bytes hold");
    for (std::int32_t i = 0; i < children; ++i) Walk(level + 1, position);
}

void THekaTree::Field(const THekaNode& node, std::size_t field, std::size_t size,
                      std::uint8_t* out) const {
    std::memset(out, 0, size);
    if (field >= node.Size) return;
    std::memcpy(out, m_Bytes.data() + node.Offset + field, std::min(size, node.Size - field));
}

std::uint8_t THekaTree::Byte(const THekaNode& node, std::size_t field) const {
    std::uint8_t b[1];
    Field(node, field, 1, b);
    return b[0];
}

std::uint16_t THekaTree::U16(const THekaNode& node, std::size_t field) const {
    std::uint8_t b[2];
    Field(node, field, 2, b);
    return HekaU16(b, m_Little);
}

std::int32_t THekaTree::I32(const THekaNode& node, std::size_t field) const {
    std::uint8_t b[4];
    Field(node, field, 4, b);
    return HekaI32(b, m_Little);
}

std::uint32_t THekaTree::U32(const THekaNode& node, std::size_t field) const {
    std::uint8_t b[4];
    Field(node, field, 4, b);
    return HekaU32(b, m_Little);
}

double THekaTree::F64(const THekaNode& node, std::size_t field) const {
    std::uint8_t b[8];
    Field(node, field, 8, b);
    return HekaF64(b, m_Little);
}

std::string THekaTree::Text(const THekaNode& node, std::size_t field, std::size_t size) const {
    if (field >= node.Size) return "";
    const std::size_t held = std::min(size, node.Size - field);
    return TextFromFile(std::string_view(
        reinterpret_cast<const char*>(m_Bytes.data() + node.Offset + field), held));
}

void THekaTree::Fail(const std::string& reason) const {
    throw EDataFileError(m_FileName, m_What + " " + reason);
}
