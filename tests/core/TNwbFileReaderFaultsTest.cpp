// The NWB reader on files that are not sound: each fault is an EDataFileError that names the
// file, the object and what is wrong, from every operation of the reader, and makes no box.
#include "core/datafiles/nwb/TNwbFileReader.h"

#include "core/base/Errors.h"
#include "core/boxes/TBox.h"
#include "core/datafiles/FileFormats.h"
#include "support/NwbFixture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

// The series in which most rows below make their fault. The edits and the expected messages are
// both built from these two paths, so they have to match the place where the fixture writes its
// first series.
const std::string kSeries = "/acquisition/sweep_1";
const std::string kData = kSeries + "/data";

// Expects every operation to fail with an error naming the file and holding each of parts;
// the record is the block's for a fault met in the samples (record > 0), else 0.
void ExpectFault(const std::filesystem::path& path, const std::vector<std::string>& parts,
                 std::int64_t record = 0) {
    // One reader serves all the operations, so an operation that failed must not keep the next one
    // from reporting the same fault.
    TNwbFileReader reader;
    // Runs one operation and checks its error. A missing error is added as a failure without
    // leaving the function, so the remaining operations are still tried. An exception of another
    // type is not caught here and ends the test.
    const auto check = [&](const char* operation, const std::function<void()>& run) {
        SCOPED_TRACE(operation);
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const EDataFileError& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.FileName, path);
            // With the start position 0, rfind compares at the beginning alone, so this asks
            // whether the message starts with the path and a colon.
            EXPECT_EQ(what.rfind(path.string() + ": ", 0), 0U) << what;
            for (const std::string& part : parts)
                EXPECT_NE(what.find(part), std::string::npos) << what << " lacks " << part;
            // HDF5-DIAG heads the error stack that the HDF5 library prints; the message must give
            // a reason and not that dump.
            EXPECT_EQ(what.find("HDF5-DIAG"), std::string::npos) << what;
            // Setting this environment variable prints the messages, so that their wording can be
            // read as a whole.
            if (std::getenv("TERVAKO_SHOW_ERRORS")) std::printf("%s\n", what.c_str());
        }
    };
    TBlockList blocks;
    // A bad sample value shows when the samples are read. For such a fault counting and surveying
    // are left out, while the three operations below must still meet it.
    if (record == 0) {
        check("CountBlocks", [&] { reader.CountBlocks(path); });
        check("Survey", [&] { reader.Survey(path); });
    }
    check("Summary", [&] { reader.Summary(path); });
    check("ReadBlocks", [&] { reader.ReadBlocks(path, blocks); });
    // The callback does nothing, so the error has to come from the reading itself.
    check("ForEachBlock", [&] { reader.ForEachBlock(path, [](std::int64_t, TBlock&) {}); });
    // A file that the chooser does not give the NWB reader is not loaded by it.
    if (FormatOfFile(path) == nullptr || FormatOfFile(path)->Name != "NWB") return;
    std::string shown;
    TBoxPrompts prompts;
    // LoadBoxes is expected to hand the error's text to this prompt and return an empty list
    // instead of throwing. An exception from it would fail the test.
    prompts.ShowError = [&](const std::string& text) { shown = text; };
    EXPECT_TRUE(LoadBoxes(path, prompts).empty());
    EXPECT_NE(shown.find(path.string()), std::string::npos) << shown;
}

// One row of the table below. Fixture makes faults that the fixture's own fields can express, Edit
// those that need HDF5 calls on the finished file. Either may be empty. Record comes last and has
// a default, so rows without a bad sample can leave it out.
struct TFaultCase {
    const char* Name;
    std::function<void(TNwbFixture&)> Fixture; // changes to the fixture before it is written
    std::function<void(THdf5Writer&)> Edit;    // changes to the file written
    std::vector<std::string> Parts;            // of the message
    std::int64_t Record = 0;
};

// The type and the number of dimensions of an HDF5 dataset are fixed when it is created, so the
// dataset is removed and made anew. Its attributes go with it. Conversion and unit are therefore
// put back, or a missing attribute could be reported in place of the fault under test. The product
// of dims has to equal the number of values.
void ReplaceData(THdf5Writer& w, hid_t type, const std::vector<hsize_t>& dims,
                 const std::vector<double>& values) {
    w.Remove(kData);
    w.Values(kData, type, dims, values);
    w.NumberAttribute(kData, "conversion", 1.0);
    w.TextAttribute(kData, "unit", "volts");
}

} // namespace

// Rows start from the default fixture and spoil it in one respect, so the message can be tied to
// that fault. The expected parts hold the object's path and the reason; numbers of times, samples
// and records in them count from 1.
TEST(TNwbFileReaderFaults, EachFaultNamesTheFileTheObjectAndTheReason) {
    // The lambdas that use this value capture it by reference, so it has to live as long as the
    // table.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TFaultCase> cases{
        {"timestamps and data of different lengths",
         [](TNwbFixture& f) {
             f.Series[0].Timestamps = {0, 0.1, 0.2};
         },
         {},
         {kSeries + "/timestamps holds 3 times for 4 samples"}},
        {"irregular timestamps",
         [](TNwbFixture& f) {
             // The steps are 0.1, 0.15 and 0.05. The third time, 0.25, is the first one off the
             // even spacing, hence "time 3".
             f.Series[0].Timestamps = {0, 0.1, 0.25, 0.3};
         },
         {},
         {kSeries + "/timestamps are not regular", "time 3"}},
        {"decreasing timestamps",
         [](TNwbFixture& f) {
             // These times are evenly spaced, by -0.1, so a test for regular steps alone would
             // accept them; the direction needs its own check.
             f.Series[0].Timestamps = {0.3, 0.2, 0.1, 0};
         },
         {},
         {kSeries + "/timestamps are not increasing"}},
        {"no conversion",
         {},
         [](THdf5Writer& w) {
             // Deletes the attribute by the path of its dataset, which saves opening and closing
             // the dataset here.
             H5Adelete_by_name(w.File(), kData.c_str(), "conversion", H5P_DEFAULT);
         },
         {kData + ": the attribute conversion is missing"}},
        {"conversion a text",
         {},
         [](THdf5Writer& w) { w.TextAttribute(kData, "conversion", "0.001"); },
         {kData + ": the attribute conversion is not a number (it is a text)"}},
        {"conversion of two values",
         {},
         [](THdf5Writer& w) {
             const double two[] = {1, 2};
             w.RawAttribute(kData, "conversion", H5T_NATIVE_DOUBLE, {2}, two);
         },
         {kData + ": the attribute conversion holds 2 values, not one"}},
        {"conversion not finite",
         {},
         [&](THdf5Writer& w) { w.NumberAttribute(kData, "conversion", nan); },
         {kData + ": the attribute conversion is not a finite number"}},
        {"conversion zero",
         [](TNwbFixture& f) { f.Series[0].Conversion = 0; },
         {},
         {kData + ": the conversion is 0"}},
        {"offset an enumeration",
         {},
         [](THdf5Writer& w) {
             // The stored value is the member TRUE, which is 1. It must be refused by its type and
             // not be taken as an offset of 1.
             const hid_t type = H5Tenum_create(H5T_NATIVE_INT8);
             const std::int8_t values[] = {0, 1};
             H5Tenum_insert(type, "FALSE", &values[0]);
             H5Tenum_insert(type, "TRUE", &values[1]);
             w.RawAttribute(kData, "offset", type, {}, &values[1]);
             // HDF5 keeps its own description of the type with the attribute, so the handle can be
             // closed once the attribute is written.
             H5Tclose(type);
         },
         {kData + ": the attribute offset is not a number (it is an enumeration)"}},
        {"data of two columns",
         {},
         [](THdf5Writer& w) {
             ReplaceData(w, H5T_IEEE_F32LE, {2, 2}, {1, 2, 3, 4});
         },
         {kData + " has the shape 2 x 2: one column of samples is read"}},
        {"data of three dimensions",
         {},
         [](THdf5Writer& w) {
             // Two values in all, which could be laid out as one column, yet the three dimensions
             // are refused.
             ReplaceData(w, H5T_IEEE_F32LE, {2, 1, 1}, {1, 2});
         },
         {kData + " has the shape 2 x 1 x 1"}},
        {"data a single value",
         {},
         [](THdf5Writer& w) { ReplaceData(w, H5T_IEEE_F32LE, {}, {1}); },
         {kData + " is a single value, not a series of samples"}},
        {"data without samples",
         [](TNwbFixture& f) { f.Series[0].Values.clear(); },
         {},
         {kData + " holds no samples"}},
        {"data of texts",
         {},
         [](THdf5Writer& w) {
             w.Remove(kData);
             // The predefined string type cannot be changed, so a copy is given the variable
             // length. The buffer for such a type is an array of char pointers. The texts are
             // digits on purpose: they must not be converted to samples.
             const hid_t type = H5Tcopy(H5T_C_S1);
             H5Tset_size(type, H5T_VARIABLE);
             const char* texts[] = {"1", "2", "3"};
             w.RawDataset(kData, type, {3}, texts);
             H5Tclose(type);
         },
         {kData + " holds no numbers (its values are a text)"}},
        {"data of compounds",
         {},
         [](THdf5Writer& w) {
             w.Remove(kData);
             // Two 32-bit integers at offsets 0 and 4 make an element of 8 bytes, so the four
             // integers below fill two elements.
             const hid_t type = H5Tcreate(H5T_COMPOUND, 8);
             H5Tinsert(type, "a", 0, H5T_NATIVE_INT32);
             H5Tinsert(type, "b", 4, H5T_NATIVE_INT32);
             const std::int32_t values[] = {1, 2, 3, 4};
             w.RawDataset(kData, type, {2}, values);
             H5Tclose(type);
         },
         {kData + " holds no numbers (its values are a compound)"}},
        {"no data", {}, [](THdf5Writer& w) { w.Remove(kData); }, {kData + " is missing"}},
        {"data in another file",
         {},
         [](THdf5Writer& w) {
             w.Remove(kData);
             // This row makes no raw.h5. The reason given must be the kind of link, not a target
             // that cannot be opened.
             w.ExternalLink(kData, "raw.h5", "/samples");
         },
         {kData + " is a link into another file, which is not followed"}},
        {"dangling electrode link",
         {},
         [](THdf5Writer& w) { w.Remove("/general/intracellular_ephys/Electrode 1"); },
         {kSeries + "/electrode is a link to /general/intracellular_ephys/Electrode 1, which "
                    "does not exist"}},
        {"no electrode link",
         {},
         [](THdf5Writer& w) { w.Remove(kSeries + "/electrode"); },
         {kSeries + " has no electrode link"}},
        {"electrode link to a dataset",
         {},
         [](THdf5Writer& w) {
             w.Remove(kSeries + "/electrode");
             // The new link does resolve, unlike the one in the row for the dangling link. What is
             // wrong is the object it leads to, so the message names both ends.
             w.SoftLink(kSeries + "/electrode", "/session_start_time");
         },
         {kSeries + "/electrode leads to /session_start_time, which is no electrode"}},
        {"unit a number",
         {},
         [](THdf5Writer& w) { w.NumberAttribute(kData, "unit", 1.0); },
         {kData + ": the attribute unit is not a text (it is a real)"}},
        {"unit a list of texts",
         {},
         [](THdf5Writer& w) {
             const hid_t type = H5Tcopy(H5T_C_S1);
             H5Tset_size(type, H5T_VARIABLE);
             const char* texts[] = {"volts", "amperes"};
             // Both texts are proper units; the count of two is the fault, as for the conversion
             // of two values above.
             w.RawAttribute(kData, "unit", type, {2}, texts);
             H5Tclose(type);
         },
         {kData + ": the attribute unit holds 2 values, not one"}},
        {"no unit",
         {},
         [](THdf5Writer& w) { H5Adelete_by_name(w.File(), kData.c_str(), "unit", H5P_DEFAULT); },
         {kData + ": the attribute unit is missing"}},
        {"type an integer",
         {},
         [](THdf5Writer& w) { w.NumberAttribute(kSeries, "neurodata_type", 7, H5T_STD_I32LE); },
         {kSeries + ": the attribute neurodata_type is not a text (it is an integer)"}},
        {"version an integer",
         {},
         [](THdf5Writer& w) { w.NumberAttribute("/", "nwb_version", 2, H5T_STD_I32LE); },
         {"/: the attribute nwb_version is not a text (it is an integer)"}},
        {"session start a number",
         {},
         [](THdf5Writer& w) {
             w.Remove("/session_start_time");
             // The empty dims make a single value, as a start time should be, so that its type is
             // the one thing wrong.
             w.Values("/session_start_time", H5T_IEEE_F64LE, {}, {1e9});
         },
         {"/session_start_time is not a text (it is a real)"}},
        {"no rate",
         {},
         [](THdf5Writer& w) {
             // The rate is an attribute of the starting_time dataset, not of the series, so the
             // message has to name that dataset.
             H5Adelete_by_name(w.File(), (kSeries + "/starting_time").c_str(), "rate", H5P_DEFAULT);
         },
         {kSeries + "/starting_time: the attribute rate is missing"}},
        {"rate zero",
         [](TNwbFixture& f) { f.Series[0].RateHz = 0; },
         {},
         {kSeries + "/starting_time: the rate is 0 Hz, not a sampling rate"}},
        {"a start past the centuries",
         [](TNwbFixture& f) { f.Series[0].StartS = 1e12; },
         {},
         {kSeries + " starts 1e+12 s from the session's start"}},
        {"a rate of one sample in a century",
         [](TNwbFixture& f) { f.Series[0].RateHz = 3e-10; },
         {},
         {kSeries + " samples at 3e-10 Hz, not a sampling rate"}},
        {"no timing",
         {},
         [](THdf5Writer& w) { w.Remove(kSeries + "/starting_time"); },
         {kSeries + " has neither a starting_time nor timestamps"}},
        {"sweep number a fraction",
         {},
         [](THdf5Writer& w) { w.NumberAttribute(kSeries, "sweep_number", 2.5); },
         {kSeries + ": the sweep_number 2.5 is not a sweep's number"}},
        {"a series that is a dataset",
         {},
         [](THdf5Writer& w) {
             // The type attribute marks this dataset as a patch-clamp series, but a dataset cannot
             // hold the data and electrode that a series needs. The sound series beside it does
             // not save the file.
             w.Values("/acquisition/flat", H5T_IEEE_F32LE, {3}, {1, 2, 3});
             w.TextAttribute("/acquisition/flat", "neurodata_type", "VoltageClampSeries");
         },
         {"/acquisition/flat has the type VoltageClampSeries but is not a group"}},
        {"dangling link among the series",
         {},
         [](THdf5Writer& w) { w.SoftLink("/acquisition/gone", "/nowhere"); },
         {"/acquisition/gone is a link to /nowhere, which does not exist"}},
        {"a sample that is no number",
         [&](TNwbFixture& f) { f.Series[0].Values[2] = nan; },
         {},
         {"record 1: " + kData + ": sample 3 is not a finite number"},
         1},
        {"no patch-clamp series",
         {},
         [](THdf5Writer& w) { w.TextAttribute(kSeries, "neurodata_type", "TimeSeries"); },
         {"an NWB file without patch-clamp series"}},
        {"no NWB file",
         {},
         [](THdf5Writer& w) {
             // Given the file's handle, H5Adelete works on the root group, where both marks of an
             // NWB 2 file stand.
             H5Adelete(w.File(), "nwb_version");
             H5Adelete(w.File(), "neurodata_type");
         },
         {"an HDF5 file but no NWB file"}},
        {"an NWB 1 file",
         {},
         [](THdf5Writer& w) {
             H5Adelete(w.File(), "nwb_version");
             H5Adelete(w.File(), "neurodata_type");
             // The row differs from the one above by this dataset alone: NWB 1 keeps its version
             // in a dataset and not in an attribute, and that is what tells the two messages
             // apart.
             w.TextDataset("/nwb_version", "NWB-1.0.6");
         },
         {"an NWB 1 file, which is not read"}},
    };
    for (const TFaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new directory and a new fixture for every row keep one fault from reaching the next.
        TTempDir dir;
        const auto path = dir / "bad.nwb";
        TNwbFixture fixture;
        // Calling an empty std::function throws, hence the test. Edit is passed on as it is, empty
        // or not, and acts after the fixture's changes are in the file.
        if (c.Fixture) c.Fixture(fixture);
        WriteNwbFixture(path, fixture, c.Edit);
        ExpectFault(path, c.Parts, c.Record);
    }
}

// A file that is not whole, or not HDF5 at all, is reported with the library's own reason and
// nothing is printed by the library.
TEST(TNwbFileReaderFaults, DamagedAndForeignFiles) {
    TTempDir dir;
    const auto whole = dir / "whole.nwb";
    TNwbFixture fixture;
    // Many samples make the file large, so that the cut at half its length takes away a good part
    // of it.
    fixture.Series[0].Values.assign(20000, 1.0);
    WriteNwbFixture(whole, fixture);
    const std::string bytes = ReadFileBytes(whole);

    const auto cut = dir / "cut.nwb";
    WriteFileBytes(cut, bytes.substr(0, bytes.size() / 2));
    // The start of the file is intact and still says HDF5. The library compares the recorded end
    // of the file with its real length and refuses it; that reason must follow "HDF5: ".
    ExpectFault(cut, {"HDF5: "});

    const auto text = dir / "text.nwb";
    WriteFileBytes(text, "not an HDF5 file at all");
    // Without the signature the file is no HDF5 file at all, which is told apart from a damaged
    // one.
    ExpectFault(text, {"no HDF5 file"});

    // The signature alone.
    const auto head = dir / "head.nwb";
    // The HDF5 signature is the first 8 bytes. The file passes for HDF5 by them, but nothing
    // follows that the library could open, so the message differs from that for the text file.
    WriteFileBytes(head, bytes.substr(0, 8));
    ExpectFault(head, {"the HDF5 library cannot open it"});

    // A file that is not there is the system's error, as for every format.
    EXPECT_THROW(TNwbFileReader().CountBlocks(dir / "missing.nwb"), EInOutError);
}
