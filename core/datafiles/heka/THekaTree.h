// THekaTree: a tree of records as a bundle stores it (its magic, the record size of each level,
// then the records top down, each followed by its number of children), in either byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One record of the tree: its level (0 for the root) and where its contents lie in the tree's
// bytes.
struct THekaNode {
    int Level = 0;
    std::size_t Offset = 0;
    std::size_t Size = 0;
};

class THekaTree {
public:
    // The most levels a tree may claim; the trees of a bundle have five or six.
    static constexpr int kMaxLevels = 16;

    // Walks the whole tree in bytes. what names the tree in errors ("the pulse tree"). Throws
    // EDataFileError naming the file when the tree does not start with its magic, claims levels,
    // record sizes or children that its bytes cannot hold, or ends inside a record.
    THekaTree(const std::filesystem::path& fileName, std::string what,
              std::vector<std::uint8_t> bytes);

    int Levels() const { return static_cast<int>(m_Sizes.size()); }
    bool LittleEndian() const { return m_Little; }
    // Every record, in the order of the file: a record, then its children and theirs.
    const std::vector<THekaNode>& Nodes() const { return m_Nodes; }

    // The fields of a record at a byte offset inside it. A record shorter than the field (one
    // written by an older program) reads as zeros where it ends, as the format prescribes.
    std::uint8_t Byte(const THekaNode& node, std::size_t field) const;
    std::uint16_t U16(const THekaNode& node, std::size_t field) const;
    std::int32_t I32(const THekaNode& node, std::size_t field) const;
    std::uint32_t U32(const THekaNode& node, std::size_t field) const;
    double F64(const THekaNode& node, std::size_t field) const;
    // A text field of size bytes, as TextFromFile reads it.
    std::string Text(const THekaNode& node, std::size_t field, std::size_t size) const;

private:
    void Walk(int level, std::size_t& position);
    // The field's bytes (at most 8), zeros past the record's end.
    void Field(const THekaNode& node, std::size_t field, std::size_t size, std::uint8_t* out) const;
    [[noreturn]] void Fail(const std::string& reason) const;

    std::filesystem::path m_FileName;
    std::string m_What;
    std::vector<std::uint8_t> m_Bytes;
    bool m_Little = true;
    std::vector<std::size_t> m_Sizes; // bytes of a record of each level
    std::vector<THekaNode> m_Nodes;
};
