// THekaLayout: what the header and the pulse tree of a bundle say about its traces: one box per
// series and trace, and for each sweep where the trace's samples lie and how they scale.
#pragma once

#include "core/datafiles/TReadOnlyFile.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

// How the samples of a trace are stored, as the trace record numbers them.
enum class EHekaDataFormat : int { Int16 = 0, Int32 = 1, Real32 = 2, Real64 = 3 };

int HekaSampleBytes(EHekaDataFormat format);

// One trace of one sweep: one block.
struct THekaTraceLayout {
    // 1-based numbers of the trace in the tree: group, series within the group, sweep within the
    // series, trace within the sweep.
    int Group = 0, Series = 0, Sweep = 0, Trace = 0;
    std::uint64_t DataOffset = 0; // byte of the first sample in the file
    std::int64_t Points = 0;
    EHekaDataFormat Format = EHekaDataFormat::Int16;
    // The stored value of a raw sample is raw x Scaler + Zero (volts, amperes, ...).
    double Scaler = 1.0;
    double Zero = 0.0;
    double IntervalMs = 0.0; // between two samples
    // Long traces lie in blocks of InterleaveBytes, the start of each InterleaveSkip bytes after
    // the start of the one before; 0 for one contiguous run.
    std::int64_t InterleaveBytes = 0;
    std::int64_t InterleaveSkip = 0;
    // Local date and time of the sweep, days since 30 December 1899; NaN without a valid one.
    double Time = std::numeric_limits<double>::quiet_NaN();
    // The same as seconds of the bundle's clock (HekaClockSeconds), for differences that keep the
    // tree's own precision; NaN without a valid time.
    double Clock = std::numeric_limits<double>::quiet_NaN();
    std::string Comment; // the sweep's label, or "sweep N"

    std::int64_t DataBytes() const { return Points * HekaSampleBytes(Format); }
    // "series 1.2, sweep 3, trace 1", for errors.
    std::string Where() const;
};

// One trace of every sweep of one series: one box.
struct THekaBoxLayout {
    std::string Name;        // "1.2 Vmon-1", unique in the file
    std::string Unit;        // as shown: "mV" for traces stored in volts, "pA" for amperes
    double UnitFactor = 1.0; // shown units per stored unit (1000 for volts shown in mV)
    std::vector<THekaTraceLayout> Blocks; // in sweep order

    // Whether any block stores reals or 32-bit integers, which are kept as 16-bit counts with a
    // step of the box's own.
    bool NeedsStep() const;
};

struct THekaLayout {
    std::string Version;      // of the program that wrote the bundle: "2x90.3"
    bool LittleEndian = true; // of the bundle header and the samples
    // Local date and time of the recording's start, days since 30 December 1899; NaN without one.
    double Start = std::numeric_limits<double>::quiet_NaN();
    double StartClock = std::numeric_limits<double>::quiet_NaN(); // the same in clock seconds
    std::int64_t SeriesCount = 0; // in the whole tree
    std::int64_t SweepCount = 0;
    std::vector<THekaBoxLayout> Boxes; // in the tree's order: group, series, trace

    std::int64_t Blocks() const;
};

// The layout of an open bundle. Throws EDataFileError naming the file (and the trace) when the
// file is not a "DAT2" bundle, ends inside its header, has no pulse tree or one that lies outside
// the file or contradicts itself, holds no trace, or a trace whose format, sample count, interval,
// scaling or data (outside the file) cannot be read.
THekaLayout ReadHekaLayout(TReadOnlyFile& file, const std::filesystem::path& fileName);

// A time of the tree (seconds, as the bundle stores it) as days since 30 December 1899; NaN for
// 0 (no time) and for a time outside the years 1900 to 2200.
double HekaTimeDays(double stored);
// The same time as seconds since 1601 (the clock's wrap undone); NaN where HekaTimeDays is.
double HekaClockSeconds(double stored);
