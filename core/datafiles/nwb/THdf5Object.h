// THdf5Object: an open group or dataset of an HDF5 file, with the few reads the NWB reader makes
// of it: its links, its attributes as one text or one number, its shape and its values.
#pragma once

#include "core/datafiles/nwb/THdf5Id.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a link of a group is.
enum class EHdf5Link { None, Hard, Soft, External, Other };

// What the values of a dataset are, as far as reading them as samples goes.
enum class EHdf5Numbers {
    Int16,   // signed 16-bit integers, read as they are
    Integer, // other integers
    Real,    // floating point
    Other,   // texts, compounds, references, ...: not numbers
};

// Every operation takes the library's lock; every failure throws EHdf5Error naming Path().
class THdf5Object {
public:
    THdf5Object(THdf5Id id, std::string path) : m_Id(std::move(id)), m_Path(std::move(path)) {}

    const std::string& Path() const { return m_Path; }
    hid_t Id() const { return m_Id.Get(); }
    bool IsGroup() const;
    bool IsDataset() const;
    // The path of a child: Path() + "/" + name.
    std::string ChildPath(const std::string& name) const;

    // --- a group's links
    // The names of the links, in the order of their names' bytes.
    std::vector<std::string> LinkNames() const;
    EHdf5Link LinkKind(const std::string& name) const;
    // The path a soft link names ("/general/intracellular_ephys/Electrode 1").
    std::string SoftLinkTarget(const std::string& name) const;
    // Whether the link leads to an object (a soft link may name none).
    bool LinkResolves(const std::string& name) const;
    // The object a hard or soft link leads to. A link into another file is not followed: that,
    // a soft link to nothing and a missing link throw.
    THdf5Object Open(const std::string& name) const;
    // Whether this object and other are one object of the file (reached by two paths).
    bool SameObject(const THdf5Object& other) const;

    // --- attributes of a group or dataset
    bool HasAttribute(const std::string& name) const;
    // The attribute as one text (fixed or variable length, ASCII or UTF-8), nullopt when there
    // is no such attribute. Throws for an attribute of another type or of several values.
    std::optional<std::string> TextAttribute(const std::string& name) const;
    // The same for one number (an integer or a real of any size).
    std::optional<double> NumberAttribute(const std::string& name) const;

    // --- datasets
    // The dimensions; none for a scalar. Throws for a dataset without values (a null space).
    std::vector<std::uint64_t> Shape() const;
    EHdf5Numbers Numbers() const;
    // "a text", "an integer", ...: the type of the values, for messages.
    std::string TypeText() const;
    // The value of a dataset of one text or one number.
    std::string ReadText() const;
    double ReadNumber() const;
    // Rows first .. first + count - 1 of a 1-D dataset or of one of one column, as doubles (the
    // library converts) or as the stored 16-bit counts (Numbers() Int16 only).
    void ReadReals(std::uint64_t first, std::uint64_t count, double* out) const;
    void ReadCounts(std::uint64_t first, std::uint64_t count, std::int16_t* out) const;
    // The rows of one chunk of a chunked dataset; 0 for one stored whole.
    std::uint64_t ChunkRows() const;

private:
    void ReadRows(hid_t memoryType, std::uint64_t first, std::uint64_t count, void* out) const;

    THdf5Id m_Id;
    std::string m_Path;
};
