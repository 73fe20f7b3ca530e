// TAbfSweepTable: where each sweep of an ABF file lies in its data section and when it starts,
// without a table of them in memory: sweeps of one length follow from their number, the sweeps of
// a synch array are read from the file as they are walked.
#pragma once

#include "core/datafiles/TReadOnlyFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One sweep: a run of frames in the data section (a frame holds one sample of every channel, in
// channel order).
struct TAbfSweepLayout {
    std::int64_t FirstFrame = 0;
    std::int64_t Frames = 0;
    double StartMs = 0.0; // from the start of the recording
};

// Where a synch array stands and how its entries read: pairs of a start (in units of UnitMs) and a
// length (in samples of all channels).
struct TAbfSynchArray {
    std::int64_t Offset = 0;     // bytes from the start of the file
    std::int64_t Entries = 0;    // one per sweep
    std::int64_t EntryBytes = 8; // the start and the length, then bytes this reader skips
    double UnitMs = 0;           // the time of one unit of a start
};

class TAbfSweepTable {
public:
    // No sweep.
    TAbfSweepTable() = default;
    // count sweeps of frames each, one after another in the data section, everyMs apart.
    static TAbfSweepTable Regular(std::int64_t count, std::int64_t frames, double everyMs);
    // The sweeps of a synch array, checked in one pass over it: each length a positive multiple of
    // the channels, the sweeps filling the data section's frames exactly. Throws EDataFileError
    // naming the file and the sweep otherwise. sweepSamples and sweeps, when not negative, are what
    // the header gives for sweeps of one length (an episodic recording): each length must be
    // sweepSamples and the entries must be sweeps, or the error names both values. Starts that go
    // backwards are kept, and Warning() says so.
    static TAbfSweepTable FromSynch(const TReadOnlyFile& file,
                                    const std::filesystem::path& fileName,
                                    const TAbfSynchArray& synch, int channels, std::int64_t frames,
                                    std::int64_t sweepSamples, std::int64_t sweeps);

    std::int64_t Count() const { return m_Count; }
    // "" or what is odd in the sweeps but read as it stands: "sweep 3 starts at 100 ms, before
    // sweep 2 at 250 ms".
    const std::string& Warning() const { return m_Warning; }

    // Walks the sweeps from first on, in order; each Next() gives the following one. Reads a synch
    // array in large pieces. The table and the file outlive the walk.
    class TWalk {
    public:
        TWalk(const TAbfSweepTable& table, const TReadOnlyFile& file,
              const std::filesystem::path& fileName, std::int64_t first);
        // The sweep Index(); then moves to the next one. Throws EDataFileError when the synch
        // array no longer reads as it did (the file changed).
        TAbfSweepLayout Next();
        std::int64_t Index() const { return m_Index; }

    private:
        // The start and the length of entry m_Index of the synch array.
        std::pair<std::int32_t, std::int32_t> Entry();

        const TAbfSweepTable& m_Table;
        const TReadOnlyFile& m_File;
        const std::filesystem::path& m_FileName;
        std::int64_t m_Index = 0;
        std::int64_t m_Frame = 0; // the first frame of sweep m_Index
        std::vector<unsigned char> m_Buffer;
        std::int64_t m_BufferFirst = 0, m_BufferEntries = 0; // the entries the buffer holds
    };

private:
    // A checkpoint every so many sweeps of a synch array: the first frame of sweep k x kStride.
    static constexpr std::int64_t kStride = 4096;

    std::int64_t m_Count = 0;
    // Sweeps of one length.
    std::int64_t m_Frames = 0;
    double m_EveryMs = 0;
    // Or the sweeps of a synch array.
    bool m_FromSynch = false;
    TAbfSynchArray m_Synch;
    int m_Channels = 1;
    std::vector<std::int64_t> m_Checkpoints;
    std::string m_Warning;
};
