// The reads of an HDF5 group or dataset: links, one-value attributes, shapes and rows of values,
// each under the library's lock, each failure an EHdf5Error that names the object.
#include "core/datafiles/nwb/THdf5Object.h"

#include "core/datafiles/nwb/NwbTexts.h"
#include "core/datafiles/nwb/THdf5Lock.h"

#include <cstring>
#include <limits>

namespace {

// Texts longer than this are no names, units or dates: a damaged or hostile file.
constexpr std::size_t kLongestText = 1 << 20;

// The phrases carry their article because they are set into messages after "it is", as in "is not
// a number (it is a text)".
std::string ClassText(H5T_class_t typeClass) {
    switch (typeClass) {
    case H5T_INTEGER:
        return "an integer";
    case H5T_FLOAT:
        return "a real";
    case H5T_STRING:
        return "a text";
    case H5T_BITFIELD:
        return "a bit field";
    case H5T_OPAQUE:
        return "opaque bytes";
    case H5T_COMPOUND:
        return "a compound";
    case H5T_REFERENCE:
        return "a reference";
    case H5T_ENUM:
        return "an enumeration";
    case H5T_VLEN:
        return "a variable-length sequence";
    case H5T_ARRAY:
        return "an array";
    default:
        return "of an unknown type";
    }
}

// One attribute or one dataset read as one value.
struct TValueSource {
    // Borrowed, not owned: whoever builds the TValueSource keeps the identifier open while it is
    // used. The methods here take no lock themselves and count on the caller's THdf5Lock.
    hid_t Id;
    // Chooses between the library's attribute calls (H5A) and dataset calls (H5D), which are
    // otherwise used alike.
    bool Attribute;
    std::string What; // "/acquisition/x/data: the attribute conversion"

    // The library hands out a new identifier for the type, which the returned THdf5Id owns and
    // lets go of; Space does the same for the shape.
    THdf5Id Type() const {
        THdf5Id type(Attribute ? H5Aget_type(Id) : H5Dget_type(Id));
        if (!type.Valid()) ThrowHdf5Error(What + ": its type cannot be read");
        return type;
    }
    THdf5Id Space() const {
        THdf5Id space(Attribute ? H5Aget_space(Id) : H5Dget_space(Id));
        if (!space.Valid()) ThrowHdf5Error(What + ": its shape cannot be read");
        return space;
    }
    // Reads the whole value with no limit on its size, so out must have room for every element.
    // ReadText and ReadNumber therefore call RequireOneValue first.
    void Read(hid_t memoryType, void* out) const {
        const herr_t status = Attribute
                                  ? H5Aread(Id, memoryType, out)
                                  : H5Dread(Id, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, out);
        if (status < 0) ThrowHdf5Error(What + ": its value cannot be read");
    }

    // Throws unless the value is one value: a scalar, or an array of one element.
    void RequireOneValue() const {
        // Shapes {1} and {1, 1} pass like a scalar, {0} and a null dataspace hold no value, and
        // {3} is refused with its count.
        const THdf5Id space = Space();
        const H5S_class_t kind = H5Sget_simple_extent_type(space.Get());
        if (kind == H5S_SCALAR) return;
        const hssize_t points = H5Sget_simple_extent_npoints(space.Get());
        if (kind == H5S_NULL || points == 0) throw EHdf5Error(What + " holds no value");
        if (kind != H5S_SIMPLE || points != 1)
            throw EHdf5Error(What + " holds " + std::to_string(points) + " values, not one");
    }

    std::string ReadText() const {
        const THdf5Id type = Type();
        const H5T_class_t typeClass = H5Tget_class(type.Get());
        if (typeClass != H5T_STRING)
            throw EHdf5Error(What + " is not a text (it is " + ClassText(typeClass) + ")");
        // This must come before any read: the buffers below have room for a single text, and an
        // array of texts would run past them.
        RequireOneValue();
        const htri_t variable = H5Tis_variable_str(type.Get());
        if (variable < 0) ThrowHdf5Error(What + ": its type cannot be read");
        // A variable-length text is read as a pointer to memory the library allocates, a
        // fixed-length one as bytes into our own buffer, so the two need different memory types.
        if (variable) {
            THdf5Id memory(H5Tcopy(H5T_C_S1));
            // H5T_C_S1 is a constant of the library, so a copy is changed. It takes over the
            // stored character set, so that the read asks for no conversion between ASCII and
            // UTF-8.
            if (!memory.Valid() || H5Tset_size(memory.Get(), H5T_VARIABLE) < 0 ||
                H5Tset_cset(memory.Get(), H5Tget_cset(type.Get())) < 0)
                ThrowHdf5Error(What + ": no type to read it into");
            char* text = nullptr;
            Read(memory.Get(), &text);
            std::string value;
            // A variable-length text that was never written can come back as a null pointer; it
            // reads as an empty text.
            if (text != nullptr) {
                value.assign(text, ::strnlen(text, kLongestText));
                // The text was allocated by the library, so it goes back through the library's own
                // call: its allocator need not be the one of this program.
                H5free_memory(text);
            }
            return CleanText(value);
        }
        // For a fixed-length type this is the size of the field, padding included, and it is
        // checked before a buffer of that size is made.
        const std::size_t size = H5Tget_size(type.Get());
        if (size == 0 || size > kLongestText)
            throw EHdf5Error(What + " is a text of " + std::to_string(size) + " bytes");
        // Reading with the stored type itself brings the bytes over unconverted, padding and all;
        // the padding is taken off below.
        THdf5Id memory(H5Tcopy(type.Get()));
        if (!memory.Valid()) ThrowHdf5Error(What + ": no type to read it into");
        std::string bytes(size, '\0');
        Read(memory.Get(), bytes.data());
        // Null-terminated, null-padded or space-padded: the text ends at its first NUL, and
        // trailing blanks are padding.
        bytes.resize(::strnlen(bytes.data(), size));
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        return CleanText(bytes);
    }

    double ReadNumber() const {
        const THdf5Id type = Type();
        const H5T_class_t typeClass = H5Tget_class(type.Get());
        if (typeClass != H5T_INTEGER && typeClass != H5T_FLOAT)
            throw EHdf5Error(What + " is not a number (it is " + ClassText(typeClass) + ")");
        RequireOneValue();
        double value = 0;
        // The library converts from the stored size and byte order, so a 32-bit integer 1000
        // arrives as 1000.0. Integers beyond 2^53 may be rounded.
        Read(H5T_NATIVE_DOUBLE, &value);
        return value;
    }
};

// An attribute of an object, open.
THdf5Id OpenAttribute(hid_t object, const std::string& name, const std::string& what) {
    // Takes no lock of its own; TextAttribute and NumberAttribute call it with theirs held.
    THdf5Id attribute(H5Aopen(object, name.c_str(), H5P_DEFAULT));
    if (!attribute.Valid()) ThrowHdf5Error(what + " cannot be opened");
    return attribute;
}

} // namespace

bool THdf5Object::IsGroup() const {
    THdf5Lock lock;
    // An identifier that is not valid has another type in the library's answer, so it gives false
    // here and in IsDataset rather than an error.
    return H5Iget_type(m_Id.Get()) == H5I_GROUP;
}

bool THdf5Object::IsDataset() const {
    THdf5Lock lock;
    return H5Iget_type(m_Id.Get()) == H5I_DATASET;
}

// The root's path already ends in its slash: "/" and "acquisition" give "/acquisition", while
// "/acquisition" and "x" give "/acquisition/x".
std::string THdf5Object::ChildPath(const std::string& name) const {
    return m_Path == "/" ? "/" + name : m_Path + "/" + name;
}

// Names come in the library's increasing name order, in which "sweep_10" precedes "sweep_9";
// NaturalLess is not applied here. They are returned as stored, not cleaned, so that they still
// match the file when passed back to Open.
std::vector<std::string> THdf5Object::LinkNames() const {
    THdf5Lock lock;
    H5G_info_t info;
    if (H5Gget_info(m_Id.Get(), &info) < 0) ThrowHdf5Error(m_Path + ": its links cannot be listed");
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(info.nlinks));
    for (hsize_t i = 0; i < info.nlinks; ++i) {
        // With no buffer the call only answers the length, without the terminating NUL. For "data"
        // that is 4: the buffer gets 5 bytes for the second call and is then cut back to 4.
        const ssize_t length = H5Lget_name_by_idx(m_Id.Get(), ".", H5_INDEX_NAME, H5_ITER_INC, i,
                                                  nullptr, 0, H5P_DEFAULT);
        if (length < 0) ThrowHdf5Error(m_Path + ": the name of a link cannot be read");
        std::string name(static_cast<std::size_t>(length) + 1, '\0');
        if (H5Lget_name_by_idx(m_Id.Get(), ".", H5_INDEX_NAME, H5_ITER_INC, i, name.data(),
                               name.size(), H5P_DEFAULT) < 0)
            ThrowHdf5Error(m_Path + ": the name of a link cannot be read");
        name.resize(static_cast<std::size_t>(length));
        names.push_back(std::move(name));
    }
    return names;
}

EHdf5Link THdf5Object::LinkKind(const std::string& name) const {
    THdf5Lock lock;
    // Asked first so that a missing link is the answer None and not a failure. Only the link
    // itself is looked at: a soft link whose target is gone still counts as existing.
    const htri_t exists = H5Lexists(m_Id.Get(), name.c_str(), H5P_DEFAULT);
    if (exists < 0) ThrowHdf5Error(ChildPath(name) + ": the link cannot be read");
    if (!exists) return EHdf5Link::None;
    H5L_info_t info;
    if (H5Lget_info(m_Id.Get(), name.c_str(), &info, H5P_DEFAULT) < 0)
        ThrowHdf5Error(ChildPath(name) + ": the link cannot be read");
    switch (info.type) {
    case H5L_TYPE_HARD:
        return EHdf5Link::Hard;
    case H5L_TYPE_SOFT:
        return EHdf5Link::Soft;
    case H5L_TYPE_EXTERNAL:
        return EHdf5Link::External;
    default:
        return EHdf5Link::Other;
    }
}

std::string THdf5Object::SoftLinkTarget(const std::string& name) const {
    THdf5Lock lock;
    H5L_info_t info;
    // The order matters: info is filled only when the call succeeds, and val_size has a meaning
    // only once the link is known not to be a hard one.
    if (H5Lget_info(m_Id.Get(), name.c_str(), &info, H5P_DEFAULT) < 0 ||
        info.type != H5L_TYPE_SOFT || info.u.val_size == 0 || info.u.val_size > kLongestText)
        ThrowHdf5Error(ChildPath(name) + ": the link's target cannot be read");
    std::string target(info.u.val_size, '\0');
    if (H5Lget_val(m_Id.Get(), name.c_str(), target.data(), target.size(), H5P_DEFAULT) < 0)
        ThrowHdf5Error(ChildPath(name) + ": the link's target cannot be read");
    // The stored size counts the terminating NUL, which is cut off here.
    target.resize(::strnlen(target.data(), target.size()));
    return CleanText(target);
}

bool THdf5Object::LinkResolves(const std::string& name) const {
    THdf5Lock lock;
    const htri_t exists = H5Oexists_by_name(m_Id.Get(), name.c_str(), H5P_DEFAULT);
    // A failed query counts as a link that does not resolve. Its error is dropped, or the next
    // ThrowHdf5Error on this thread could report it as the cause of something else.
    H5Eclear2(H5E_DEFAULT);
    return exists > 0;
}

THdf5Object THdf5Object::Open(const std::string& name) const {
    // Held over all the steps, so no other thread's library call comes between the look at the
    // link and the opening. The methods called below lock again, which the recursive mutex allows.
    THdf5Lock lock;
    const std::string path = ChildPath(name);
    // The link is judged before it is opened, so a missing object, a link into another file and a
    // dangling soft link each get a message of their own instead of the library's general one.
    switch (LinkKind(name)) {
    case EHdf5Link::None:
        throw EHdf5Error(path + " is missing");
    case EHdf5Link::External:
        throw EHdf5Error(path + " is a link into another file, which is not followed");
    case EHdf5Link::Other:
        throw EHdf5Error(path + " is a link of a kind that is not followed");
    case EHdf5Link::Soft:
        if (!LinkResolves(name))
            throw EHdf5Error(path + " is a link to " + SoftLinkTarget(name) +
                             ", which does not exist");
        break;
    case EHdf5Link::Hard:
        break;
    }
    // Opens a group or a dataset alike; the caller tells them apart with IsGroup and IsDataset.
    // The new object carries the path it was reached by, not the target of a soft link.
    THdf5Id id(H5Oopen(m_Id.Get(), name.c_str(), H5P_DEFAULT));
    if (!id.Valid()) ThrowHdf5Error(path + " cannot be opened");
    return THdf5Object(std::move(id), path);
}

// Two paths can lead to one object through hard or soft links, so the objects are compared by
// where they lie, not by m_Path. The file number is needed as well, because a place is unique only
// within its file.
bool THdf5Object::SameObject(const THdf5Object& other) const {
    THdf5Lock lock;
    H5O_info_t a, b;
#if H5_VERSION_GE(1, 12, 0)
    // From 1.12 on the library describes an object's place by an opaque token, which has to be
    // compared through H5Otoken_cmp; before that it was a plain address.
    if (H5Oget_info(m_Id.Get(), &a, H5O_INFO_BASIC) < 0 ||
        H5Oget_info(other.m_Id.Get(), &b, H5O_INFO_BASIC) < 0)
        ThrowHdf5Error(m_Path + ": the object cannot be told from others");
    int order = 0;
    // The comparison can itself fail, with a negative answer; the objects then count as different.
    return a.fileno == b.fileno && H5Otoken_cmp(m_Id.Get(), &a.token, &b.token, &order) >= 0 &&
           order == 0;
#else
    if (H5Oget_info2(m_Id.Get(), &a, H5O_INFO_BASIC) < 0 ||
        H5Oget_info2(other.m_Id.Get(), &b, H5O_INFO_BASIC) < 0)
        ThrowHdf5Error(m_Path + ": the object cannot be told from others");
    return a.fileno == b.fileno && a.addr == b.addr;
#endif
}

bool THdf5Object::HasAttribute(const std::string& name) const {
    THdf5Lock lock;
    const htri_t exists = H5Aexists(m_Id.Get(), name.c_str());
    if (exists < 0) ThrowHdf5Error(m_Path + ": its attributes cannot be read");
    return exists > 0;
}

std::optional<std::string> THdf5Object::TextAttribute(const std::string& name) const {
    THdf5Lock lock;
    // Only an absent attribute gives nullopt. One that is there but is no text, or holds several
    // values, throws from ReadText.
    if (!HasAttribute(name)) return std::nullopt;
    const std::string what = m_Path + ": the attribute " + name;
    // Must outlive the TValueSource below, which only borrows its identifier.
    const THdf5Id attribute = OpenAttribute(m_Id.Get(), name, what);
    return TValueSource{attribute.Get(), true, what}.ReadText();
}

std::optional<double> THdf5Object::NumberAttribute(const std::string& name) const {
    THdf5Lock lock;
    // As in TextAttribute, absence is an answer, while an attribute of the wrong kind is an error.
    if (!HasAttribute(name)) return std::nullopt;
    const std::string what = m_Path + ": the attribute " + name;
    const THdf5Id attribute = OpenAttribute(m_Id.Get(), name, what);
    return TValueSource{attribute.Get(), true, what}.ReadNumber();
}

std::vector<std::uint64_t> THdf5Object::Shape() const {
    THdf5Lock lock;
    const TValueSource source{m_Id.Get(), false, m_Path};
    const THdf5Id space = source.Space();
    const H5S_class_t kind = H5Sget_simple_extent_type(space.Get());
    // A scalar gives an empty list, which differs from an array without rows: that one gives a
    // dimension of 0.
    if (kind == H5S_SCALAR) return {};
    // What is left besides an array is a null dataspace or a failed query, neither of which has
    // dimensions.
    if (kind != H5S_SIMPLE) throw EHdf5Error(m_Path + " holds no values");
    const int rank = H5Sget_simple_extent_ndims(space.Get());
    if (rank < 0) ThrowHdf5Error(m_Path + ": its shape cannot be read");
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
    if (rank > 0 && H5Sget_simple_extent_dims(space.Get(), dims.data(), nullptr) < 0)
        ThrowHdf5Error(m_Path + ": its shape cannot be read");
    // Slowest-varying dimension first, as the library lists them: 1000 rows of 4 columns give
    // {1000, 4}.
    return {dims.begin(), dims.end()};
}

EHdf5Numbers THdf5Object::Numbers() const {
    THdf5Lock lock;
    const THdf5Id type = TValueSource{m_Id.Get(), false, m_Path}.Type();
    switch (H5Tget_class(type.Get())) {
    case H5T_INTEGER:
        // Only signed two-byte integers count as Int16: an unsigned 40000 would not fit a
        // std::int16_t. Byte order is not asked about, since ReadCounts has the library convert to
        // the native one.
        return H5Tget_size(type.Get()) == 2 && H5Tget_sign(type.Get()) == H5T_SGN_2
                   ? EHdf5Numbers::Int16
                   : EHdf5Numbers::Integer;
    case H5T_FLOAT:
        return EHdf5Numbers::Real;
    default:
        return EHdf5Numbers::Other;
    }
}

std::string THdf5Object::TypeText() const {
    THdf5Lock lock;
    const THdf5Id type = TValueSource{m_Id.Get(), false, m_Path}.Type();
    return ClassText(H5Tget_class(type.Get()));
}

std::string THdf5Object::ReadText() const {
    THdf5Lock lock;
    // The false marks the identifier as a dataset's, so the value is read with H5Dread; on a group
    // the first query, for its type, fails and throws.
    return TValueSource{m_Id.Get(), false, m_Path}.ReadText();
}

double THdf5Object::ReadNumber() const {
    THdf5Lock lock;
    return TValueSource{m_Id.Get(), false, m_Path}.ReadNumber();
}

// out must have room for count values of memoryType. The type is not checked against out here, so
// ReadReals and ReadCounts pair the two.
void THdf5Object::ReadRows(hid_t memoryType, std::uint64_t first, std::uint64_t count,
                           void* out) const {
    THdf5Lock lock;
    THdf5Id fileSpace(H5Dget_space(m_Id.Get()));
    if (!fileSpace.Valid()) ThrowHdf5Error(m_Path + ": its shape cannot be read");
    const int rank = H5Sget_simple_extent_ndims(fileSpace.Get());
    if (rank != 1 && rank != 2) throw EHdf5Error(m_Path + " is not one column of values");
    // first counts from 0. A dataset of one dimension uses only the first entry of start and rows;
    // in one of two dimensions the selection is column 0 alone.
    const hsize_t start[2] = {first, 0};
    const hsize_t rows[2] = {count, 1};
    // With first 100 and count 50 this chooses rows 100 to 149, which the messages, counting from
    // 1, call 101 to 150.
    if (H5Sselect_hyperslab(fileSpace.Get(), H5S_SELECT_SET, start, nullptr, rows, nullptr) < 0)
        ThrowHdf5Error(m_Path + ": rows " + std::to_string(first + 1) + " to " +
                       std::to_string(first + count) + " cannot be chosen");
    // In memory the values form one dimension, so they lie in out one after another even where the
    // file holds them in a table.
    const hsize_t memoryRows[1] = {count};
    THdf5Id memorySpace(H5Screate_simple(1, memoryRows, nullptr));
    if (!memorySpace.Valid()) ThrowHdf5Error(m_Path + ": no room to read it into");
    if (H5Dread(m_Id.Get(), memoryType, memorySpace.Get(), fileSpace.Get(), H5P_DEFAULT, out) < 0)
        ThrowHdf5Error(m_Path + ": rows " + std::to_string(first + 1) + " to " +
                       std::to_string(first + count) + " cannot be read");
}

void THdf5Object::ReadReals(std::uint64_t first, std::uint64_t count, double* out) const {
    // The library converts while reading, so stored integers arrive as doubles too; no scaling is
    // applied.
    ReadRows(H5T_NATIVE_DOUBLE, first, count, out);
}

void THdf5Object::ReadCounts(std::uint64_t first, std::uint64_t count, std::int16_t* out) const {
    // Values of a dataset that Numbers calls Int16 arrive unchanged; other number types are
    // converted, and a fraction or a value outside -32768 to 32767 does not survive that.
    ReadRows(H5T_NATIVE_INT16, first, count, out);
}

std::uint64_t THdf5Object::ChunkRows() const {
    THdf5Lock lock;
    THdf5Id plist(H5Dget_create_plist(m_Id.Get()));
    // A dataset stored in one piece has no chunks and gives 0, and so does an object whose
    // creation properties cannot be had. The error the latter leaves is cleared, as it is not
    // reported.
    if (!plist.Valid() || H5Pget_layout(plist.Get()) != H5D_CHUNKED) {
        H5Eclear2(H5E_DEFAULT);
        return 0;
    }
    hsize_t dims[H5S_MAX_RANK] = {};
    const int rank = H5Pget_chunk(plist.Get(), H5S_MAX_RANK, dims);
    // The first dimension counts the rows: chunks of 4096 by 2 give 4096. A failed query has a
    // negative rank and gives 0 as well.
    return rank >= 1 ? dims[0] : 0;
}
