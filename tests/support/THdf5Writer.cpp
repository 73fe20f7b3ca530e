// The tests' HDF5 files, written through the library's C interface under the process's lock of
// the library.
#include "support/THdf5Writer.h"

#include "core/datafiles/nwb/THdf5Lock.h"

#include <stdexcept>

namespace {

// Builds an HDF5 file piece by piece on one shared handle, m_File, opened by the constructor and
// invalid after Close. Methods that call the library take its lock, hold their identifiers in TId
// so that a throw still closes them, and have Check throw with the library's own error text. Text
// and reference methods only prepare the bytes and leave the writing to RawAttribute or
// RawDataset, which lock again, so the lock must nest. Objects have to exist before attributes,
// hard links or references are made to them.
void Check(bool ok, const std::string& what) {
    if (!ok)
        throw std::runtime_error("HDF5 fixture: " + what + ": " + THdf5Lock::TakeLibraryError());
}

// An identifier closed at the end of the scope.
struct TId {
    hid_t Id;
    ~TId() {
        // H5Idec_ref releases an identifier of whatever kind, so one holder serves groups, types,
        // spaces and lists. A negative value is a failed call with nothing to close.
        if (Id >= 0) H5Idec_ref(Id);
    }
};

// No dims give a scalar of one element, while {0} gives an array of none. The caller closes the
// identifier.
hid_t Space(const std::vector<hsize_t>& dims) {
    return dims.empty() ? H5Screate(H5S_SCALAR)
                        : H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
}

hid_t TextType(std::size_t size, bool fixedLength) {
    const hid_t type = H5Tcopy(H5T_C_S1);
    // HDF5 has no string type of size 0, so an empty fixed-length text takes one byte; "core"
    // takes 4. With variable length an element is a char pointer instead of the bytes.
    H5Tset_size(type, fixedLength ? std::max<std::size_t>(size, 1) : H5T_VARIABLE);
    H5Tset_cset(type, H5T_CSET_UTF8);
    return type;
}

// The creation list that makes the groups above a new link.
hid_t Intermediate() {
    const hid_t list = H5Pcreate(H5P_LINK_CREATE);
    H5Pset_create_intermediate_group(list, 1);
    return list;
}

} // namespace

THdf5Writer::THdf5Writer(const std::filesystem::path& path) {
    THdf5Lock lock;
    TId access{H5Pcreate(H5P_FILE_ACCESS)};
    if (path.empty()) {
        // The file grows in memory by 65536 bytes at a time; the last argument, 0, keeps it from
        // being written to disk at closing, so the name below is only a label.
        H5Pset_fapl_core(access.Id, 1 << 16, 0);
        m_File = H5Fcreate("tervako-fixture-in-memory", H5F_ACC_TRUNC, H5P_DEFAULT, access.Id);
    } else {
        m_File = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.Id);
    }
    Check(m_File >= 0, "creating " + path.string());
}

THdf5Writer::~THdf5Writer() {
    // An exception leaving a destructor would end the program, so a failure to close is dropped
    // here; call Close to learn of it.
    try {
        Close();
    } catch (...) {
    }
}

void THdf5Writer::Close() {
    THdf5Lock lock;
    if (m_File < 0) return;
    const herr_t status = H5Fclose(m_File);
    // Cleared before the check, so that after a failed close the destructor does not close the
    // same handle again.
    m_File = H5I_INVALID_HID;
    Check(status >= 0, "closing");
}

void THdf5Writer::Group(const std::string& path) {
    THdf5Lock lock;
    TId links{Intermediate()};
    TId group{H5Gcreate2(m_File, path.c_str(), links.Id, H5P_DEFAULT, H5P_DEFAULT)};
    Check(group.Id >= 0, "group " + path);
}

void THdf5Writer::RawAttribute(const std::string& path, const std::string& name, hid_t type,
                               const std::vector<hsize_t>& dims, const void* values) {
    THdf5Lock lock;
    TId object{H5Oopen(m_File, path.c_str(), H5P_DEFAULT)};
    Check(object.Id >= 0, "opening " + path);
    // An attribute already there is replaced, not rewritten, so the new one may have another type
    // or shape.
    if (H5Aexists(object.Id, name.c_str()) > 0) H5Adelete(object.Id, name.c_str());
    TId space{Space(dims)};
    TId attribute{H5Acreate2(object.Id, name.c_str(), type, space.Id, H5P_DEFAULT, H5P_DEFAULT)};
    Check(attribute.Id >= 0, "attribute " + name + " of " + path);
    Check(H5Awrite(attribute.Id, type, values) >= 0, "writing attribute " + name + " of " + path);
}

void THdf5Writer::TextAttribute(const std::string& path, const std::string& name,
                                const std::string& value, bool fixedLength) {
    THdf5Lock lock;
    TId type{TextType(value.size(), fixedLength)};
    const char* text = value.c_str();
    std::string padded = value;
    if (fixedLength) padded.resize(std::max<std::size_t>(value.size(), 1), '\0');
    RawAttribute(path, name, type.Id, {},
                 fixedLength ? static_cast<const void*>(padded.data())
                             : static_cast<const void*>(&text));
}

void THdf5Writer::NumberAttribute(const std::string& path, const std::string& name, double value,
                                  hid_t type) {
    THdf5Lock lock;
    TId space{H5Screate(H5S_SCALAR)};
    TId object{H5Oopen(m_File, path.c_str(), H5P_DEFAULT)};
    Check(object.Id >= 0, "opening " + path);
    if (H5Aexists(object.Id, name.c_str()) > 0) H5Adelete(object.Id, name.c_str());
    TId attribute{H5Acreate2(object.Id, name.c_str(), type, space.Id, H5P_DEFAULT, H5P_DEFAULT)};
    Check(attribute.Id >= 0, "attribute " + name + " of " + path);
    Check(H5Awrite(attribute.Id, H5T_NATIVE_DOUBLE, &value) >= 0, "writing attribute " + name);
}

void THdf5Writer::Values(const std::string& path, hid_t type, const std::vector<hsize_t>& dims,
                         const std::vector<double>& values, hsize_t chunkRows, bool deflate) {
    THdf5Lock lock;
    TId space{Space(dims)};
    TId links{Intermediate()};
    TId create{H5Pcreate(H5P_DATASET_CREATE)};
    if (chunkRows > 0 && !dims.empty()) {
        // Only the first dimension is cut: dims {1000, 2} with chunkRows 100 make ten chunks of
        // 100 x 2. Deflate works on chunks, so without chunkRows it is ignored.
        std::vector<hsize_t> chunk = dims;
        chunk[0] = chunkRows;
        H5Pset_chunk(create.Id, static_cast<int>(chunk.size()), chunk.data());
        if (deflate) H5Pset_deflate(create.Id, 4);
    }
    TId dataset{H5Dcreate2(m_File, path.c_str(), type, space.Id, links.Id, create.Id, H5P_DEFAULT)};
    Check(dataset.Id >= 0, "dataset " + path);
    // values must hold as many numbers as dims make, one for a scalar. With none, the dataset is
    // created and left unwritten.
    if (!values.empty())
        Check(H5Dwrite(dataset.Id, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                       values.data()) >= 0,
              "writing " + path);
}

void THdf5Writer::RawDataset(const std::string& path, hid_t type, const std::vector<hsize_t>& dims,
                             const void* values) {
    THdf5Lock lock;
    TId space{Space(dims)};
    TId links{Intermediate()};
    TId dataset{
        H5Dcreate2(m_File, path.c_str(), type, space.Id, links.Id, H5P_DEFAULT, H5P_DEFAULT)};
    Check(dataset.Id >= 0, "dataset " + path);
    // No conversion takes place: values must be laid out in memory as type says.
    Check(H5Dwrite(dataset.Id, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) >= 0,
          "writing " + path);
}

void THdf5Writer::TextDataset(const std::string& path, const std::string& value, bool fixedLength) {
    THdf5Lock lock;
    TId type{TextType(value.size(), fixedLength)};
    const char* text = value.c_str();
    std::string padded = value;
    if (fixedLength) padded.resize(std::max<std::size_t>(value.size(), 1), '\0');
    RawDataset(path, type.Id, {},
               fixedLength ? static_cast<const void*>(padded.data())
                           : static_cast<const void*>(&text));
}

void THdf5Writer::References(const std::string& path, const std::vector<std::string>& targets) {
    THdf5Lock lock;
    std::vector<hobj_ref_t> refs(targets.size());
    // A reference holds the target's place in this file, so the target must exist already and the
    // reference means nothing in another file.
    for (std::size_t i = 0; i < targets.size(); ++i)
        Check(H5Rcreate(&refs[i], m_File, targets[i].c_str(), H5R_OBJECT, -1) >= 0,
              "reference to " + targets[i]);
    RawDataset(path, H5T_STD_REF_OBJ, {targets.size()}, refs.data());
}

void THdf5Writer::SoftLink(const std::string& path, const std::string& target) {
    THdf5Lock lock;
    TId links{Intermediate()};
    // Only the path is stored, so the target may be missing or come later.
    Check(H5Lcreate_soft(target.c_str(), m_File, path.c_str(), links.Id, H5P_DEFAULT) >= 0,
          "soft link " + path);
}

void THdf5Writer::HardLink(const std::string& path, const std::string& target) {
    THdf5Lock lock;
    TId links{Intermediate()};
    Check(H5Lcreate_hard(m_File, target.c_str(), m_File, path.c_str(), links.Id, H5P_DEFAULT) >= 0,
          "hard link " + path);
}

void THdf5Writer::ExternalLink(const std::string& path, const std::string& file,
                               const std::string& object) {
    THdf5Lock lock;
    TId links{Intermediate()};
    Check(H5Lcreate_external(file.c_str(), object.c_str(), m_File, path.c_str(), links.Id,
                             H5P_DEFAULT) >= 0,
          "external link " + path);
}

void THdf5Writer::Remove(const std::string& path) {
    THdf5Lock lock;
    // Only the link goes: an object with another hard link stays, and soft links to the removed
    // path are left dangling.
    Check(H5Ldelete(m_File, path.c_str(), H5P_DEFAULT) >= 0, "removing " + path);
}

std::vector<unsigned char> THdf5Writer::Image() {
    THdf5Lock lock;
    // Pending data is flushed first so that the image is complete. The first call below, with no
    // buffer, only gives the size.
    Check(H5Fflush(m_File, H5F_SCOPE_GLOBAL) >= 0, "flushing");
    const ssize_t size = H5Fget_file_image(m_File, nullptr, 0);
    Check(size >= 0, "the file's image");
    std::vector<unsigned char> image(static_cast<std::size_t>(size));
    Check(H5Fget_file_image(m_File, image.data(), image.size()) >= 0, "the file's image");
    return image;
}
