// Test support: small NWB 2 files written through the HDF5 library: patch-clamp series of given
// kinds, values, storage types, scaling and timing on given electrodes, with the sweep table or
// the intracellular-recordings tables, and a hook to damage them.
#pragma once

#include "support/THdf5Writer.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct TNwbFixtureSeries {
    std::string Name = "sweep_1";
    std::string Type = "CurrentClampSeries";
    bool Stimulus = false; // in /stimulus/presentation, else in /acquisition
    std::string Electrode = "Electrode 1";
    std::string Unit = "volts";
    std::vector<double> Values{0, 1, -2, 3}; // as stored
    hid_t Stored = H5T_IEEE_F32LE;
    double Conversion = 1.0;
    double Offset = 0.0;
    bool WithOffset = true;
    double StartS = 0.0;
    double RateHz = 10000.0;
    std::vector<double> Timestamps; // when given, instead of a starting_time
    int SweepNumber = -1;           // -1: none
    hsize_t ChunkRows = 0;          // 0: contiguous
    bool Deflate = false;

    // The group's path in the file.
    std::string Path() const {
        return (Stimulus ? "/stimulus/presentation/" : "/acquisition/") + Name;
    }
};

enum class ENwbTables { None, SweepTable, Recordings };

struct TNwbFixture {
    std::string Version = "2.4.0";
    std::string SessionStart = "2021-03-04T05:06:07.250+02:00";
    std::vector<TNwbFixtureSeries> Series{TNwbFixtureSeries{}};
    // The 2.2 sweep table or the 2.4 intracellular-recordings tables beside the series.
    ENwbTables Tables = ENwbTables::None;
};

// Writes fixture to path; edit, when given, changes the file before it is closed.
void WriteNwbFixture(const std::filesystem::path& path, const TNwbFixture& fixture,
                     const std::function<void(THdf5Writer&)>& edit = {});
// The same in a writer of the caller's (a file in memory).
void WriteNwbFixture(THdf5Writer& writer, const TNwbFixture& fixture);
