// Small NWB 2 files for the tests: the root's attributes and datasets, the electrodes, the
// series and the tables that list them.
#include "support/NwbFixture.h"

#include "core/datafiles/nwb/THdf5Lock.h"

#include <algorithm>

namespace {

// Writes a whole small NWB 2 file from a TNwbFixture description through a THdf5Writer. The
// overload with a path opens the writer, passes it to the other overload, runs the caller's edit
// on the finished content and closes the file. Content goes in by dependency: root and groups,
// each electrode once, the series, then the chosen table. The tables come last because their
// object references are made from paths, and HDF5 can only refer to an object that exists already.
const std::string kEphys = "/general/intracellular_ephys";

void Typed(THdf5Writer& w, const std::string& path, const std::string& type) {
    w.TextAttribute(path, "neurodata_type", type);
    w.TextAttribute(path, "namespace", "core");
}

void WriteSeries(THdf5Writer& w, const TNwbFixtureSeries& s) {
    const std::string path = s.Path();
    w.Group(path);
    Typed(w, path, s.Type);
    w.TextAttribute(path, "description", "no description");
    w.TextAttribute(path, "stimulus_description", "Step");
    if (s.SweepNumber >= 0) w.NumberAttribute(path, "sweep_number", s.SweepNumber, H5T_STD_U32LE);
    const std::string data = path + "/data";
    // HDF5 converts the doubles to the stored type here. A reader scales back by stored x
    // conversion + offset: a stored -2 with conversion 0.5 and offset 1 reads as 0 in the series'
    // unit.
    w.Values(data, s.Stored, {s.Values.size()}, s.Values, s.ChunkRows, s.Deflate);
    w.NumberAttribute(data, "conversion", s.Conversion, H5T_IEEE_F32LE);
    if (s.WithOffset) w.NumberAttribute(data, "offset", s.Offset, H5T_IEEE_F32LE);
    w.NumberAttribute(data, "resolution", -1.0, H5T_IEEE_F32LE);
    w.TextAttribute(data, "unit", s.Unit);
    // One of the two timings is written, not both. With a rate, sample i lies at StartS + i /
    // RateHz, so sample 3 at 10000 Hz from 0 s is at 0.0003 s; with timestamps, StartS and RateHz
    // are not used.
    if (s.Timestamps.empty()) {
        w.Values(path + "/starting_time", H5T_IEEE_F64LE, {}, {s.StartS});
        w.NumberAttribute(path + "/starting_time", "rate", s.RateHz, H5T_IEEE_F32LE);
        w.TextAttribute(path + "/starting_time", "unit", "seconds");
    } else {
        w.Values(path + "/timestamps", H5T_IEEE_F64LE, {s.Timestamps.size()}, s.Timestamps);
        w.NumberAttribute(path + "/timestamps", "interval", 1, H5T_STD_I32LE);
        w.TextAttribute(path + "/timestamps", "unit", "seconds");
    }
    w.SoftLink(path + "/electrode", kEphys + "/" + s.Electrode);
}

// The 2.2 sweep table: the series and their sweep numbers.
void WriteSweepTable(THdf5Writer& w, const std::vector<TNwbFixtureSeries>& series) {
    const std::string table = kEphys + "/sweep_table";
    w.Group(table);
    Typed(w, table, "SweepTable");
    w.TextAttribute(table, "description", "A sweep table groups different PatchClampSeries.");
    std::vector<double> ids, numbers, index;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < series.size(); ++i) {
        ids.push_back(static_cast<double>(i));
        // The column is unsigned and needs a value in each row, so a series without a number (-1)
        // is listed as sweep 0.
        numbers.push_back(std::max(series[i].SweepNumber, 0));
        targets.push_back(series[i].Path());
        // Entry i is the end, exclusive, of row i's run in the series column: three series of one
        // row each give 1, 2, 3.
        index.push_back(static_cast<double>(i + 1));
    }
    w.Values(table + "/id", H5T_STD_I64LE, {ids.size()}, ids);
    w.Values(table + "/sweep_number", H5T_STD_U32LE, {numbers.size()}, numbers);
    w.References(table + "/series", targets);
    w.Values(table + "/series_index", H5T_STD_U32LE, {index.size()}, index);
}

// The 2.4 intracellular-recordings table: each response with the stimulus of its place in
// the list (the response itself where there is none, as a row of no stimulus), each row's
// electrode; and a simultaneous-recordings table over it.
void WriteRecordingsTables(THdf5Writer& w, const std::vector<TNwbFixtureSeries>& series) {
    std::vector<const TNwbFixtureSeries*> responses, stimuli;
    // Both lists keep the order of series, and the place in them makes the pair. Stimuli beyond
    // the number of responses get no row.
    for (const TNwbFixtureSeries& s : series) (s.Stimulus ? stimuli : responses).push_back(&s);
    const std::string table = kEphys + "/intracellular_recordings";
    w.Group(table);
    Typed(w, table, "IntracellularRecordingsTable");
    w.TextAttribute(table, "description", "recordings");
    struct TRow {
        std::int32_t Start, Count;
        hobj_ref_t Series;
    };
    // The type follows TRow's layout in memory and serves for the datasets too, so a change to
    // TRow must be made here as well.
    hid_t row = H5Tcreate(H5T_COMPOUND, sizeof(TRow));
    H5Tinsert(row, "idx_start", HOFFSET(TRow, Start), H5T_NATIVE_INT32);
    H5Tinsert(row, "count", HOFFSET(TRow, Count), H5T_NATIVE_INT32);
    H5Tinsert(row, "timeseries", HOFFSET(TRow, Series), H5T_STD_REF_OBJ);
    std::vector<TRow> responseRows, stimulusRows;
    std::vector<std::string> electrodes;
    std::vector<double> ids;
    for (std::size_t i = 0; i < responses.size(); ++i) {
        const TNwbFixtureSeries& r = *responses[i];
        TRow response{0, static_cast<std::int32_t>(r.Values.size()), 0};
        H5Rcreate(&response.Series, w.File(), r.Path().c_str(), H5R_OBJECT, -1);
        // -1 for start and count marks a row of no stimulus. With three responses and one
        // stimulus, rows 1 and 2 keep this value.
        TRow stimulus{-1, -1, response.Series};
        if (i < stimuli.size()) {
            stimulus = {0, static_cast<std::int32_t>(stimuli[i]->Values.size()), 0};
            H5Rcreate(&stimulus.Series, w.File(), stimuli[i]->Path().c_str(), H5R_OBJECT, -1);
        }
        responseRows.push_back(response);
        stimulusRows.push_back(stimulus);
        electrodes.push_back(kEphys + "/" + r.Electrode);
        ids.push_back(static_cast<double>(i));
    }
    const hsize_t rows = responseRows.size();
    w.Values(table + "/id", H5T_STD_I64LE, {rows}, ids);
    for (const char* part : {"electrodes", "stimuli", "responses"}) {
        const std::string group = table + "/" + part;
        w.Group(group);
        w.Values(group + "/id", H5T_STD_I64LE, {rows}, ids);
    }
    w.References(table + "/electrodes/electrode", electrodes);
    w.RawDataset(table + "/stimuli/stimulus", row, {rows}, stimulusRows.data());
    w.RawDataset(table + "/responses/response", row, {rows}, responseRows.data());
    H5Tclose(row);
    const std::string simultaneous = kEphys + "/simultaneous_recordings";
    w.Group(simultaneous);
    Typed(w, simultaneous, "SimultaneousRecordingsTable");
    w.Values(simultaneous + "/id", H5T_STD_I64LE, {rows}, ids);
    std::vector<double> recordings(ids), index;
    // Each simultaneous recording holds one row of the table above: entry i of recordings is row
    // i, and its run ends at i + 1.
    for (std::size_t i = 0; i < rows; ++i) index.push_back(static_cast<double>(i + 1));
    w.Values(simultaneous + "/recordings", H5T_STD_I64LE, {rows}, recordings);
    w.Values(simultaneous + "/recordings_index", H5T_STD_U64LE, {rows}, index);
}

} // namespace

void WriteNwbFixture(THdf5Writer& w, const TNwbFixture& fixture) {
    // The table code calls HDF5 directly and so needs the lock itself. The writer's methods take
    // it again inside, so this relies on a lock that nests.
    THdf5Lock lock;
    w.TextAttribute("/", "nwb_version", fixture.Version);
    Typed(w, "/", "NWBFile");
    w.TextAttribute("/", "object_id", "0f2a7c4e-0000-4000-8000-000000000000");
    w.TextDataset("/session_start_time", fixture.SessionStart);
    w.TextDataset("/timestamps_reference_time", fixture.SessionStart);
    w.TextDataset("/identifier", "fixture");
    w.TextDataset("/session_description", "a recording built by the tests");
    w.Group("/acquisition");
    w.Group("/stimulus/presentation");
    w.Group("/stimulus/templates");
    w.Group("/general/devices/Amplifier");
    Typed(w, "/general/devices/Amplifier", "Device");
    // Series may share an electrode, and creating its group a second time would throw, so each
    // name is kept once, in order of first use.
    std::vector<std::string> electrodes;
    for (const TNwbFixtureSeries& s : fixture.Series)
        if (std::find(electrodes.begin(), electrodes.end(), s.Electrode) == electrodes.end())
            electrodes.push_back(s.Electrode);
    for (const std::string& e : electrodes) {
        const std::string path = kEphys + "/" + e;
        w.Group(path);
        Typed(w, path, "IntracellularElectrode");
        w.TextDataset(path + "/description", "a pipette");
        w.SoftLink(path + "/device", "/general/devices/Amplifier");
    }
    for (const TNwbFixtureSeries& s : fixture.Series) WriteSeries(w, s);
    if (fixture.Tables == ENwbTables::SweepTable) WriteSweepTable(w, fixture.Series);
    if (fixture.Tables == ENwbTables::Recordings) WriteRecordingsTables(w, fixture.Series);
}

void WriteNwbFixture(const std::filesystem::path& path, const TNwbFixture& fixture,
                     const std::function<void(THdf5Writer&)>& edit) {
    THdf5Writer w(path);
    WriteNwbFixture(w, fixture);
    // The lock taken while writing the fixture is released by now: the writer's methods lock for
    // themselves, but an edit that calls HDF5 directly has to take the lock.
    if (edit) edit(w);
    // Closing here lets a failure reach the test; the destructor would swallow it.
    w.Close();
}
