// TNwbLayout: what an NWB file holds for the reader: its version and session start, every
// patch-clamp series with its scaling and timing, and the channels (boxes) they make.
#pragma once

#include "core/datafiles/nwb/THdf5File.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One PatchClampSeries (of any of its kinds), a block of the recording.
struct TNwbSeries {
    std::string Path;          // "/acquisition/ic__Step__1"
    std::string Name;          // "ic__Step__1"
    std::string Type;          // "CurrentClampSeries"
    bool Stimulus = false;     // in /stimulus/presentation, else in /acquisition
    std::string ElectrodePath; // the IntracellularElectrode's group
    std::string Electrode;     // its name, "Electrode 1"
    std::string StoredUnit;    // "volts"
    // Stored value x Conversion + Offset is the value in StoredUnit.
    double Conversion = 1.0;
    double Offset = 0.0;
    double StartS = 0.0; // from the session's start
    double RateHz = 0.0;
    std::int64_t Points = 0;
    bool Counts16 = false; // the data are signed 16-bit integers
    std::optional<std::int64_t> SweepNumber;
};

// One channel of the recording, a box: the series of one electrode, one kind (responses or
// stimuli) and one shown unit, in block order.
struct TNwbChannel {
    std::string Name;                // "Electrode 1", "Electrode 1 stimulus"
    std::string Unit;                // shown: "mV", "pA", or as stored
    double Factor = 1.0;             // shown unit per stored unit
    double RateHz = 0.0;             // of its first series
    std::vector<std::size_t> Series; // indices into TNwbLayout::Series
    // Every series holds 16-bit counts with one conversion and offset: the counts are kept, and
    // a count stands for UnitsPerCount shown units above Offset. Otherwise the values are
    // scaled to 16 bits by a step found from the data.
    bool KeepsCounts = false;
    double UnitsPerCount = 0.0;
    double ChannelOffset = 0.0;
};

struct TNwbLayout {
    std::string Version; // the file's nwb_version, "2.4.0"
    double Start = 0.0;  // days since 30 December 1899, NaN without a valid date
    std::int64_t Sweeps = 0;
    std::vector<TNwbSeries> Series;
    std::vector<TNwbChannel> Channels;
    std::int64_t Blocks() const { return static_cast<std::int64_t>(Series.size()); }
};

// The layout of the open file. Throws EHdf5Error for a file that is no NWB file, that holds no
// patch-clamp series, or whose series are not sound (the message names the object).
TNwbLayout ReadNwbLayout(const THdf5File& file);
