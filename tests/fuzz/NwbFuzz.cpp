// Fuzz target of the NWB reader's own parsing: the input's bytes choose a small NWB-like HDF5
// file, written through the library in memory: its root's attributes, electrodes and series
// with arbitrary kinds, storage types, shapes, attribute types, texts (valid or not as UTF-8),
// links (soft, hard, dangling, external) and timing. The file is then read through the reader
// as the program reads it: every answer must be the blocks or an EDataFileError, the count,
// the survey, the blocks read and the blocks walked must agree, and nothing may crash. (What
// the library makes of a damaged file's bytes is its own affair and is not fuzzed here.)
#include "FuzzSupport.h"

#include "core/base/Errors.h"
#include "core/datafiles/FileFormats.h"
#include "core/datafiles/nwb/THdf5Lock.h"
#include "core/datafiles/nwb/TNwbFileReader.h"
#include "support/THdf5Writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The input as a stream of choices; past its end every choice is 0, the plain one: an input of
// zeros is a sound file of one series.
class TChoices {
public:
    TChoices(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
    std::uint8_t Byte() { return m_Pos < m_Size ? m_Data[m_Pos++] : 0; }
    // 0 .. n - 1.
    unsigned Pick(unsigned n) { return Byte() % n; }
    // Raw bytes: a text that may be no valid UTF-8, hold NULs or control characters.
    std::string Bytes(unsigned most) {
        const unsigned n = Pick(most + 1);
        std::string text;
        for (unsigned i = 0; i < n; ++i) text += static_cast<char>(Byte());
        return text;
    }
    // A number: mostly small, sometimes an extreme or not a number.
    double Number() {
        switch (Pick(8)) {
        case 1:
            return std::numeric_limits<double>::quiet_NaN();
        case 2:
            return std::numeric_limits<double>::infinity();
        case 3:
            return -1e300;
        case 4:
            return 1e-300;
        case 5: {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits = (bits << 8) | Byte();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        default:
            return static_cast<double>(static_cast<std::int8_t>(Byte())) / 4.0;
        }
    }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_Pos = 0;
};

// A link name: no '/', not empty, not ".".
std::string LinkName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    if (name.empty() || name == "." || name == "..") name = "n";
    return name;
}

const char* const kTypes[] = {"CurrentClampSeries",
                              "VoltageClampSeries",
                              "CurrentClampStimulusSeries",
                              "VoltageClampStimulusSeries",
                              "IZeroClampSeries",
                              "PatchClampSeries",
                              "TimeSeries",
                              "ElectricalSeries"};

// A text attribute in one of the ways files hold them, or something else in its place.
void TextLike(THdf5Writer& w, TChoices& in, const std::string& path, const char* name,
              const std::string& plain) {
    switch (in.Pick(9)) {
    case 0:
    case 1:
        w.TextAttribute(path, name, plain);
        break;
    case 2:
        w.TextAttribute(path, name, plain + std::string(in.Pick(4), ' '), true);
        break;
    case 3:
        w.TextAttribute(path, name, in.Bytes(12), in.Pick(2) == 1);
        break;
    case 4:
        w.NumberAttribute(path, name, in.Number(), in.Pick(2) ? H5T_STD_I32LE : H5T_IEEE_F32BE);
        break;
    case 5: {
        const hid_t type = H5Tcopy(H5T_C_S1);
        H5Tset_size(type, H5T_VARIABLE);
        const char* texts[] = {plain.c_str(), "other"};
        w.RawAttribute(path, name, type, {in.Pick(3)}, texts);
        H5Tclose(type);
        break;
    }
    case 6: {
        // A variable-length text that is a null pointer.
        const hid_t type = H5Tcopy(H5T_C_S1);
        H5Tset_size(type, H5T_VARIABLE);
        const char* none = nullptr;
        w.RawAttribute(path, name, type, {}, &none);
        H5Tclose(type);
        break;
    }
    case 7: {
        const std::int32_t pair[] = {1, 2};
        w.RawAttribute(path, name, H5T_NATIVE_INT32, {2}, pair);
        break;
    }
    default:
        break; // absent
    }
}

// A number attribute as files hold them, or something else in its place.
void NumberLike(THdf5Writer& w, TChoices& in, const std::string& path, const char* name,
                double plain) {
    static const hid_t kNumberTypes[] = {H5T_IEEE_F32LE, H5T_IEEE_F64LE, H5T_IEEE_F64BE,
                                         H5T_STD_I8LE,   H5T_STD_U32LE,  H5T_STD_I64BE};
    switch (in.Pick(8)) {
    case 0:
    case 1:
        w.NumberAttribute(path, name, plain, H5T_IEEE_F64LE);
        break;
    case 2:
        w.NumberAttribute(path, name, in.Number(), kNumberTypes[in.Pick(6)]);
        break;
    case 3:
        w.TextAttribute(path, name, in.Bytes(8));
        break;
    case 4: {
        const double values[] = {plain, plain};
        w.RawAttribute(path, name, H5T_NATIVE_DOUBLE, {in.Pick(3)}, values);
        break;
    }
    case 5: {
        const hid_t type = H5Tenum_create(H5T_NATIVE_INT8);
        const std::int8_t values[] = {0, 1};
        H5Tenum_insert(type, "FALSE", &values[0]);
        H5Tenum_insert(type, "TRUE", &values[1]);
        w.RawAttribute(path, name, type, {}, &values[1]);
        H5Tclose(type);
        break;
    }
    case 6:
        break; // absent
    default:
        w.NumberAttribute(path, name, plain, kNumberTypes[in.Pick(6)]);
        break;
    }
}

// A dataset of numbers (or of something else) of a shape the input chooses.
void DataLike(THdf5Writer& w, TChoices& in, const std::string& path, std::size_t plainPoints,
              bool times) {
    static const hid_t kStored[] = {H5T_IEEE_F32LE, H5T_STD_I16LE, H5T_IEEE_F64BE, H5T_STD_I16BE,
                                    H5T_STD_U16LE,  H5T_STD_I32LE, H5T_STD_I8LE,   H5T_STD_U64LE};
    std::vector<hsize_t> dims{plainPoints};
    switch (in.Pick(6)) {
    case 1:
        dims = {in.Pick(40)};
        break;
    case 2:
        dims = {plainPoints, 1 + in.Pick(2)};
        break;
    case 3:
        dims = {};
        break;
    case 4:
        dims = {in.Pick(5), in.Pick(3), 1 + in.Pick(2)};
        break;
    default:
        break;
    }
    std::size_t count = 1;
    for (const hsize_t d : dims) count *= d;
    const unsigned kind = in.Pick(10);
    if (kind == 8) {
        const hid_t type = H5Tcopy(H5T_C_S1);
        H5Tset_size(type, H5T_VARIABLE);
        std::vector<std::string> texts(count);
        std::vector<const char*> pointers(count);
        for (std::size_t i = 0; i < count; ++i) {
            texts[i] = in.Bytes(4);
            pointers[i] = texts[i].c_str();
        }
        w.RawDataset(path, type, dims, pointers.data());
        H5Tclose(type);
        return;
    }
    if (kind == 9) {
        const hid_t type = H5Tcreate(H5T_COMPOUND, 8);
        H5Tinsert(type, "a", 0, H5T_NATIVE_INT32);
        H5Tinsert(type, "b", 4, H5T_NATIVE_INT32);
        std::vector<std::int32_t> values(2 * std::max<std::size_t>(count, 1), 1);
        w.RawDataset(path, type, dims, values.data());
        H5Tclose(type);
        return;
    }
    std::vector<double> values(count);
    const bool irregular = in.Pick(4) == 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (times)
            values[i] = static_cast<double>(i) * 1e-4 + (irregular ? in.Number() * 1e-6 : 0.0);
        else
            values[i] = in.Pick(16) == 1 ? in.Number() : static_cast<std::int8_t>(in.Byte());
    }
    // Chunks need a shape of at least one dimension with rows.
    const unsigned storage = dims.empty() || dims[0] == 0 ? 0 : in.Pick(3);
    const hsize_t chunk = storage == 0 ? 0 : 1 + in.Pick(static_cast<unsigned>(dims[0]));
    w.Values(path, times ? H5T_IEEE_F64LE : kStored[kind], dims, values, chunk, storage == 2);
}

void WriteSeries(THdf5Writer& w, TChoices& in, int index,
                 const std::vector<std::string>& electrodes) {
    static const char* const kGroups[] = {"/acquisition/", "/stimulus/presentation/",
                                          "/processing/elsewhere/"};
    const unsigned where = in.Pick(3);
    std::string name = "s" + std::to_string(index);
    if (in.Pick(4) == 3) name += LinkName(in.Bytes(6));
    const std::string path = kGroups[where] + name;
    if (in.Pick(16) == 1) {
        // A dataset where a series' group would be.
        w.Values(path, H5T_IEEE_F32LE, {2}, {1, 2});
        w.TextAttribute(path, "neurodata_type", kTypes[in.Pick(8)]);
        return;
    }
    w.Group(path);
    if (where == 2) w.SoftLink("/acquisition/" + name, path); // a series linked into acquisition
    TextLike(w, in, path, "neurodata_type", kTypes[in.Pick(8)]);
    const std::size_t points = 1 + (in.Pick(24) + 8) % 24; // 9 for the plain choice
    const std::string data = path + "/data";
    switch (in.Pick(10)) {
    case 1:
        break; // no data
    case 2:
        w.ExternalLink(data, "other.nwb", "/acquisition/x/data");
        break;
    case 3:
        w.SoftLink(data, "/nowhere/data");
        break;
    default:
        DataLike(w, in, data, points, false);
        NumberLike(w, in, data, "conversion", 1e-3);
        NumberLike(w, in, data, "offset", 0.0);
        TextLike(w, in, data, "unit", in.Pick(2) ? "volts" : "amperes");
        break;
    }
    switch (in.Pick(6)) {
    case 0:
    case 1:
        w.Values(path + "/starting_time", H5T_IEEE_F64LE, {}, {static_cast<double>(in.Pick(8))});
        NumberLike(w, in, path + "/starting_time", "rate", 10000.0);
        break;
    case 2:
        DataLike(w, in, path + "/timestamps", points, true);
        break;
    case 3:
        w.Group(path + "/starting_time");
        break;
    case 4:
        w.Values(path + "/starting_time", H5T_IEEE_F64LE, {in.Pick(3)}, {1, 2, 3});
        NumberLike(w, in, path + "/starting_time", "rate", 1000.0);
        break;
    default:
        break; // no timing
    }
    const std::string electrode =
        electrodes.empty() ? "/general/intracellular_ephys/none"
                           : electrodes[in.Pick(static_cast<unsigned>(electrodes.size()))];
    switch (in.Pick(8)) {
    case 0:
    case 1:
        w.SoftLink(path + "/electrode", electrode);
        break;
    case 2:
        if (!electrodes.empty()) w.HardLink(path + "/electrode", electrode);
        break;
    case 3:
        w.SoftLink(path + "/electrode", "/general/intracellular_ephys/gone");
        break;
    case 4:
        w.SoftLink(path + "/electrode", "/session_start_time");
        break;
    case 5:
        w.ExternalLink(path + "/electrode", "other.nwb", electrode);
        break;
    case 6:
        // A relative soft link.
        w.SoftLink(path + "/electrode", "../../general/intracellular_ephys/" +
                                            (electrodes.empty() ? "x" : electrode.substr(29)));
        break;
    default:
        break; // no electrode
    }
    if (in.Pick(3) == 0) NumberLike(w, in, path, "sweep_number", index);
}

// The file the input chooses, as bytes.
std::vector<unsigned char> MakeFile(TChoices& in) {
    THdf5Writer w;
    TextLike(w, in, "/", "nwb_version", "2.4.0");
    TextLike(w, in, "/", "neurodata_type", "NWBFile");
    switch (in.Pick(5)) {
    case 0:
    case 1:
        w.TextDataset("/session_start_time", "2021-03-04T05:06:07+02:00");
        break;
    case 2:
        w.TextDataset("/session_start_time", in.Bytes(30), in.Pick(2) == 1);
        break;
    case 3:
        w.Values("/session_start_time", H5T_IEEE_F64LE, {}, {in.Number()});
        break;
    default:
        break;
    }
    w.Group("/acquisition");
    w.Group("/stimulus/presentation");
    w.Group("/processing/elsewhere");
    std::vector<std::string> electrodes;
    const unsigned electrodeCount = 1 + in.Pick(3);
    for (unsigned e = 0; e < electrodeCount; ++e) {
        std::string name = "Electrode " + std::to_string(e);
        if (in.Pick(4) == 3) name = LinkName(in.Bytes(8));
        const std::string path = "/general/intracellular_ephys/" + name;
        if (std::find(electrodes.begin(), electrodes.end(), path) != electrodes.end()) continue;
        w.Group(path);
        w.TextAttribute(path, "neurodata_type", "IntracellularElectrode");
        electrodes.push_back(path);
    }
    const unsigned series = 1 + in.Pick(5);
    for (unsigned s = 0; s < series; ++s) WriteSeries(w, in, static_cast<int>(s), electrodes);
    if (in.Pick(4) == 1)
        w.Values("/general/intracellular_ephys/sweep_table/id", H5T_STD_I64LE, {1}, {0});
    return w.Image();
}

bool SameBlock(const TBlock& a, const TBlock& b) {
    if (a.Count() != b.Count() || a.Comment != b.Comment) return false;
    if (std::memcmp(&a.Time, &b.Time, sizeof a.Time) != 0 ||
        std::memcmp(&a.Scale, &b.Scale, sizeof a.Scale) != 0 ||
        std::memcmp(&a.Duration, &b.Duration, sizeof a.Duration) != 0)
        return false;
    return std::equal(a.Items(), a.Items() + a.Count(), b.Items());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TChoices in(data, size);
    std::vector<unsigned char> image;
    try {
        image = MakeFile(in);
    } catch (const std::runtime_error&) {
        return 0; // a file the library would not write: nothing to read
    }
    // A file of its own on disk (the system's temporary folder): the library resolves a file's
    // real path when it opens it, which an in-memory file's /proc/self/fd path has none of.
    static TScratchDir scratch;
    const std::filesystem::path path = scratch / "input.nwb";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        FUZZ_CHECK(out.good());
    }
    FUZZ_CHECK(FormatOfFile(path) != nullptr && FormatOfFile(path)->Name == "NWB");
    TNwbFileReader reader;
    std::int64_t blocks = 0;
    try {
        blocks = reader.Survey(path).Blocks;
    } catch (const EDataFileError& e) {
        // A fault of the file's layout: every operation says so.
        FUZZ_CHECK(e.Record == 0);
        FUZZ_CHECK(e.FileName == path);
        const auto fails = [](const auto& operation) {
            try {
                operation();
            } catch (const EDataFileError& e) {
                return e.Record == 0;
            }
            return false;
        };
        TBlockList none;
        FUZZ_CHECK(fails([&] { reader.CountBlocks(path); }));
        FUZZ_CHECK(fails([&] { reader.Summary(path); }));
        FUZZ_CHECK(fails([&] { reader.ReadBlocks(path, none); }));
        FUZZ_CHECK(fails([&] { reader.ForEachBlock(path, [](std::int64_t, TBlock&) {}); }));
        return 0;
    }
    FUZZ_CHECK(blocks > 0);
    FUZZ_CHECK(reader.CountBlocks(path) == blocks);
    TBlockList list;
    bool whole = true;
    try {
        reader.ReadBlocks(path, list);
    } catch (const EDataFileError& e) {
        // A fault met in the samples of a block (a value that is no number).
        whole = false;
        FUZZ_CHECK(e.Record >= 1 && e.Record <= blocks);
    }
    if (whole) {
        FUZZ_CHECK(static_cast<std::int64_t>(list.size()) == blocks);
        const TRecordingSummary summary = reader.Summary(path);
        std::int64_t counted = 0;
        for (const TChannelSummary& channel : summary.Channels) {
            FUZZ_CHECK(channel.Blocks > 0);
            FUZZ_CHECK(std::isfinite(channel.UnitsPerCount) && channel.UnitsPerCount != 0);
            counted += channel.Blocks;
        }
        FUZZ_CHECK(counted == blocks);
        for (const auto& block : list) {
            FUZZ_CHECK(block->Channel != nullptr && block->Count() > 0);
            FUZZ_CHECK(std::isfinite(block->Duration) && block->Duration >= 0);
            (void)block->PhysicalValue(block->Count() - 1);
        }
    }
    std::int64_t expected = 0;
    try {
        reader.ForEachBlock(path, [&](std::int64_t index, TBlock& block) {
            FUZZ_CHECK(index == expected++);
            if (index < static_cast<std::int64_t>(list.size()))
                FUZZ_CHECK(SameBlock(block, *list[static_cast<std::size_t>(index)]));
        });
        FUZZ_CHECK(whole && expected == blocks);
    } catch (const EDataFileError&) {
        FUZZ_CHECK(!whole);
    }
    return 0;
}
