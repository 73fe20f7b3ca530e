// The extension module _tervako: recordings, boxes and blocks over the core's readers, with
// numpy arrays of the samples; the package tervako (Python) builds on it.
#include "PyRecording.h"

#include "batch/BatchCommands.h"

#include "core/base/Errors.h"
#include "core/datafiles/FileFormats.h"
#include "core/datafiles/TFileReader.h"
#include "core/measure/TMeasureKind.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <tuple>

namespace py = pybind11;

namespace {

// One block of a box: it keeps the box's blocks alive.
struct TPyBlock {
    std::shared_ptr<const TBlockList> Blocks;
    std::size_t Index = 0;
    double RecordingStart = 0.0;
    // Index is not checked here. BlocksOf and BlockAt set it within the list, and the list is
    // const, so it stays in range.
    const TBlock& Get() const { return *(*Blocks)[Index]; }
};

// A date-time of days since 30 December 1899 as a naive local datetime, to the microsecond; None
// without a date.
py::object DateTimeOf(double days) {
    // timedelta raises an error for NaN, so a missing date has to leave before the arithmetic.
    if (std::isnan(days)) return py::none();
    const py::module_ datetime = py::module_::import("datetime");
    const py::object epoch = datetime.attr("datetime")(1899, 12, 30);
    // 2.5 days become 216000000000 microseconds, which gives 1 January 1900, 12:00.
    const double micro = std::round(days * 86400.0 * 1e6);
    return epoch + datetime.attr("timedelta")(py::arg("microseconds") = micro);
}

// Each call computes a fresh array, so a caller may change it without touching the block, and
// should keep it rather than ask again in a loop. A count of 2048 with Scale 10 and Offset 1 gives
// 0.5 x 10 + 1 = 6.
py::array_t<double> SamplesOf(const TPyBlock& b) {
    const TBlock& block = b.Get();
    py::array_t<double> samples(block.Count());
    // The array is allocated and its pointer taken while the interpreter lock is held; the loop
    // below runs without the lock and so may touch plain memory only, no Python object.
    double* out = samples.mutable_data();
    const int n = block.Count();
    const std::int16_t* raw = block.Items();
    const double scale = block.Scale, offset = block.Offset;
    {
        py::gil_scoped_release release;
        // The program's own arithmetic, raw / 4096 x Scale + Offset, so that the values equal its
        // exports' to the bit (a division by 4096 is the multiplication by its exact inverse).
        for (int i = 0; i < n; ++i) out[i] = raw[i] * (1.0 / 4096.0) * scale + offset;
    }
    return samples;
}

// The block's own counts, read-only, without a copy: the array keeps the box's blocks alive.
py::array_t<std::int16_t> RawOf(const TPyBlock& b) {
    const TBlock& block = b.Get();
    // The capsule can hold only a plain pointer, so a copy of the shared pointer goes on the heap.
    // The capsule's destructor deletes it when the last array or view based on it is gone, which
    // releases this hold on the blocks.
    auto* keep = new std::shared_ptr<const TBlockList>(b.Blocks);
    py::capsule owner(keep,
                      [](void* p) { delete static_cast<std::shared_ptr<const TBlockList>*>(p); });
    // Passing owner as the base makes pybind11 wrap the block's memory; without a base it would
    // copy the counts.
    py::array_t<std::int16_t> raw({static_cast<py::ssize_t>(block.Count())},
                                  {static_cast<py::ssize_t>(sizeof(std::int16_t))}, block.Items(),
                                  owner);
    // pybind11 marks an array over a capsule as writeable. The counts are shared by every Block of
    // the box, so a write through one array would change them all.
    py::detail::array_proxy(raw.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return raw;
}

// Builds a new list at each access, but its entries share the box's block list, so no samples are
// copied.
std::vector<TPyBlock> BlocksOf(const TPyBox& box) {
    std::vector<TPyBlock> blocks;
    blocks.reserve(box.Blocks->size());
    for (std::size_t i = 0; i < box.Blocks->size(); ++i)
        blocks.push_back({box.Blocks, i, box.RecordingStart});
    return blocks;
}

TPyBlock BlockAt(const TPyBox& box, py::ssize_t index) {
    const auto n = static_cast<py::ssize_t>(box.Blocks->size());
    if (index < 0) index += n;
    // With 5 blocks, -1 becomes 4, while -6 becomes -1 and is refused. The IndexError also ends a
    // Python for loop over a Box, which has no iterator of its own and counts up through
    // __getitem__.
    if (index < 0 || index >= n) throw py::index_error("block index out of range");
    return {box.Blocks, static_cast<std::size_t>(index), box.RecordingStart};
}

} // namespace

PYBIND11_MODULE(_tervako, m) {
    m.doc() = "The readers of Tervako: recordings, their boxes and blocks, as numpy arrays.";

    // Static because the translator below is a lambda without captures and must still reach both
    // after this function returns. The bases let Python code catch them as ValueError and OSError
    // too.
    static py::exception<EDataFileError> formatError(m, "FormatError", PyExc_ValueError);
    static py::exception<EInOutError> fileError(m, "FileError", PyExc_OSError);
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // An exception that neither handler names leaves the translator again, and pybind11
            // passes it on to the other registered ones.
            if (p) std::rethrow_exception(p);
        } catch (const EDataFileError& e) {
            formatError(e.what());
        } catch (const EInOutError& e) {
            fileError(e.what());
        }
    });

    // No constructor is bound, so Python gets a Block only from a Box. The scale property has the
    // division by 4096 already in it: Scale 10 gives 10 / 4096 per count, and a count of 2048 is
    // then 5 above the offset.
    py::class_<TPyBlock>(m, "Block",
                         "One sweep (a block): its samples and what the file says of it.")
        .def_property_readonly("samples", &SamplesOf,
                               "The samples in physical units (numpy float64, a new array).")
        .def_property_readonly("raw", &RawOf,
                               "The stored 16-bit counts (numpy int16, read-only, no copy): "
                               "samples = raw * scale + offset (to rounding).")
        .def_property_readonly(
            "scale", [](const TPyBlock& b) { return b.Get().Scale / 4096.0; },
            "Physical units of one count.")
        .def_property_readonly(
            "offset", [](const TPyBlock& b) { return b.Get().Offset; },
            "The physical value of a count of 0.")
        .def_property_readonly(
            "start_s",
            [](const TPyBlock& b) { return BlockStartSeconds(b.Get(), b.RecordingStart); },
            "Seconds from the recording's start (NaN where the file tells neither where the sweep "
            "lies in the recording nor a date).")
        .def_property_readonly(
            "duration_ms", [](const TPyBlock& b) { return b.Get().Duration; },
            "Milliseconds from the first to the last sample.")
        .def_property_readonly("comment",
                               [](const TPyBlock& b) {
                                   // Oskan comments are Latin-1 bytes.
                                   const std::string& c = b.Get().Comment;
                                   // Latin-1 gives every byte a character, so decoding cannot fail
                                   // on the content; the usual conversion of a std::string expects
                                   // UTF-8 and would raise on a lone byte such as 0xE9. The call
                                   // returns a new reference, which steal takes over; borrow would
                                   // leak it.
                                   return py::reinterpret_steal<py::str>(PyUnicode_DecodeLatin1(
                                       c.data(), static_cast<py::ssize_t>(c.size()), nullptr));
                               })
        .def("__len__", [](const TPyBlock& b) { return b.Get().Count(); })
        .def("__repr__", [](const TPyBlock& b) {
            // std::to_string writes a double with six decimals, so 1000 shows as "1000.000000 ms".
            return "<tervako.Block " + std::to_string(b.Get().Count()) + " samples, " +
                   std::to_string(b.Get().Duration) + " ms>";
        });

    // channel and unit are optionals, which pybind11/stl.h turns into None when empty; that
    // include is needed for the vectors here as well.
    py::class_<TPyBox>(m, "Box", "A box: the blocks of one channel of a recording.")
        .def_readonly("name", &TPyBox::Name, "The box's name, as the program names it.")
        .def_readonly("channel", &TPyBox::Channel, "The channel's name; None for Oskan files.")
        .def_readonly("unit", &TPyBox::Unit, "The unit of the samples; None for Oskan files.")
        .def_readonly("rate_hz", &TPyBox::RateHz, "Samples per second.")
        .def_property_readonly("blocks", &BlocksOf, "The box's blocks, in order.")
        .def("__len__", [](const TPyBox& b) { return b.Blocks->size(); })
        .def("__getitem__", &BlockAt)
        .def("__repr__", [](const TPyBox& b) {
            return "<tervako.Box '" + b.Name + "', " + std::to_string(b.Blocks->size()) +
                   " blocks>";
        });

    // boxes is converted to a new Python list at each access, so appending to that list does not
    // change the recording.
    py::class_<TPyRecording>(m, "Recording", "A recording read into its boxes of blocks.")
        .def_readonly("path", &TPyRecording::Path)
        .def_readonly("format", &TPyRecording::Format, "'Oskan', 'ABF', 'ATF', ...")
        .def_readonly("version", &TPyRecording::Version)
        .def_readonly("mode", &TPyRecording::Mode)
        .def_property_readonly(
            "start", [](const TPyRecording& r) { return DateTimeOf(r.Start); },
            "The recording's start (a naive local datetime), or None.")
        .def_readonly("boxes", &TPyRecording::Boxes)
        .def("__repr__", [](const TPyRecording& r) {
            return "<tervako.Recording '" + r.Path + "', " + r.Format + ", " +
                   std::to_string(r.Boxes.size()) + " boxes>";
        });

    m.def(
        "open",
        [](const std::string& path, double segmentMs, bool repair) {
            // Other Python threads run while the file is read. The lock is taken again when
            // release goes out of scope, also on an exception, so the translator and the
            // conversion of the result run with it held.
            py::gil_scoped_release release;
            return ReadRecording(path, segmentMs, repair);
        },
        py::arg("path"), py::arg("segment_ms") = 1000.0, py::arg("repair") = false,
        "Reads a recording (the format from its content) into its boxes.");
    m.def(
        "_run_batch",
        [](const std::vector<std::string>& arguments) {
            // The streams belong to this call, so calls running at the same time do not mix their
            // output.
            std::ostringstream out, err;
            int code = 0;
            {
                py::gil_scoped_release release;
                code = RunBatch(arguments, out, err);
            }
            // Both texts become Python strings by UTF-8 decoding, so other bytes in them would
            // raise here instead of returning.
            return std::make_tuple(code, out.str(), err.str());
        },
        py::arg("arguments"),
        "Runs a tervako-batch command line in this process: (exit code, output, errors).");
    // A name's place in the list is its kind's index, so the order of MeasureKinds must be kept,
    // with nothing sorted or left out.
    m.def("kinds", [] {
        std::vector<std::string> names;
        for (const TMeasureKind& kind : MeasureKinds()) names.emplace_back(kind.Name);
        return names;
    }, "The names of the measurement kinds of frames, by their index.");
    m.def("formats", [] {
        std::vector<std::string> names;
        for (const TFileFormat& format : FileFormats()) names.emplace_back(format.Name);
        return names;
    });
}
