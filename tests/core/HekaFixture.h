// Test support: bundles built in the test, a header, the traces' samples and a pulse tree of
// groups, series, sweeps and traces, in either byte order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct THekaFixtureTrace {
    std::string Label = "Imon-1";
    std::string Unit = "A";
    int Format = 0; // 0 int16, 1 int32, 2 real32, 3 real64 (any other byte for a damaged trace)
    // The raw samples as the file stores them (whole numbers for the integer formats).
    std::vector<double> Raw = {1, 2, 3};
    double Scaler = 1e-12;
    double Zero = 0.0;
    double IntervalS = 1e-4;
    // What the trace record claims instead of the truth, for damaged bundles.
    std::optional<std::uint32_t> DataOffset;
    std::optional<std::int32_t> Points;
};

struct THekaFixtureSweep {
    std::string Label; // "" for an unnamed sweep
    double Time = 0.0; // as the tree stores it (seconds)
    // The traces' samples lie in blocks of this many bytes, taken in turn from each trace (whose
    // data must be equally long); 0 stores each trace in one run.
    int InterleaveBytes = 0;
    std::vector<THekaFixtureTrace> Traces{THekaFixtureTrace{}};
};

struct THekaFixtureSeries {
    std::string Label = "IV";
    std::vector<THekaFixtureSweep> Sweeps{THekaFixtureSweep{}};
};

struct THekaFixtureGroup {
    std::string Label = "E-1";
    std::vector<THekaFixtureSeries> Series{THekaFixtureSeries{}};
};

struct THekaFixture {
    bool LittleEndian = true;
    std::string Signature = "DAT2";
    std::string Version = "v2x90.3, 19-Mar-2018";
    double RootTime = 0.0; // as the tree stores it (seconds); 0 for none
    std::vector<THekaFixtureGroup> Groups{THekaFixtureGroup{}};
    // The record sizes of the tree's levels: root, group, series, sweep, trace.
    std::array<int, 5> RecordSizes = {640, 144, 1728, 352, 512};
    bool WithPulseTree = true;
};

std::string HekaFixtureBytes(const THekaFixture& fixture);
void WriteHekaFixture(const std::filesystem::path& file, const THekaFixture& fixture);

// Where the pulse tree starts in a bundle's bytes (its item of the header, little-endian).
std::size_t HekaTreeStart(const std::string& bundle);
// Where the trace record of the given trace starts in the bytes (0-based positions in the
// tree's order: the n-th trace of the file).
std::size_t HekaTraceRecordAt(const THekaFixture& fixture, std::size_t n);
// Writes a little- or big-endian 32-bit number at a byte of bytes.
void PutHekaI32(std::string& bytes, std::size_t at, std::int32_t value, bool little = true);
