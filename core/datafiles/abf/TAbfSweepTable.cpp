// TAbfSweepTable: sweeps of one length computed, sweeps of a synch array read in large pieces,
// with a checkpoint every few thousand sweeps so that a walk can start anywhere.
#include "core/datafiles/abf/TAbfSweepTable.h"

#include "core/base/Utils.h"
#include "core/datafiles/TFileReader.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of the synch array read at once, and the entries of one read.
constexpr std::int64_t kChunkBytes = 1 << 16;

// "1 sample", "2 samples".
std::string Counted(std::int64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Puts four bytes together, lowest first, whatever the byte order or alignment of the machine.
// They are widened to unsigned before shifting, so the top byte can't overflow a signed int: 10 27
// 00 00 gives 10000, FF FF FF FF gives -1.
std::int32_t I32At(const unsigned char* b) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

// Reads entries first .. first + count - 1 of the synch array into out, 8 bytes each (start,
// length). Entries of more bytes are read one by one, only their first 8 bytes.
void ReadEntries(const TReadOnlyFile& file, const std::filesystem::path& fileName,
                 const TAbfSynchArray& synch, std::int64_t first, std::int64_t count,
                 std::vector<unsigned char>& out) {
    // Whatever the entry size in the file, out is packed at 8 bytes an entry, which is why the
    // callers index it by 8 * k. EntryBytes must be at least 8.
    out.resize(static_cast<std::size_t>(count) * 8);
    const std::int64_t at = synch.Offset + first * synch.EntryBytes;
    const auto ended = [&] {
        throw EDataFileError(fileName, "the file ended inside the synch array");
    };
    if (synch.EntryBytes == 8) {
        if (file.ReadAt(at, out.data(), out.size()) < out.size()) ended();
        return;
    }
    // Wider entries are still fetched in one read while they fit in a chunk: 4096 entries of 16
    // bytes take exactly 65536 bytes. The start and length of each are then copied out.
    if (synch.EntryBytes * count <= kChunkBytes) {
        std::vector<unsigned char> raw(static_cast<std::size_t>(synch.EntryBytes * count));
        if (file.ReadAt(at, raw.data(), raw.size()) < raw.size()) ended();
        for (std::int64_t i = 0; i < count; ++i)
            std::memcpy(out.data() + 8 * i, raw.data() + i * synch.EntryBytes, 8);
        return;
    }
    // Entries too wide for that, such as 1024 of 100 bytes, cost one small read each, but no
    // memory for the bytes that are not used.
    for (std::int64_t i = 0; i < count; ++i)
        if (file.ReadAt(at + i * synch.EntryBytes, out.data() + 8 * i, 8) < 8) ended();
}

// The entries one read takes.
std::int64_t ChunkEntries(const TAbfSynchArray& synch) {
    // Entries of 8 bytes give 8192 a read and those of 16 give 4096. Counting an entry as at most
    // 64 bytes keeps a read at 1024 entries or more, however wide they are.
    return std::max<std::int64_t>(1, kChunkBytes / std::min<std::int64_t>(synch.EntryBytes, 64));
}

} // namespace

// Reads nothing and keeps three numbers, from which TWalk::Next computes any sweep directly, so no
// checkpoints are needed.
TAbfSweepTable TAbfSweepTable::Regular(std::int64_t count, std::int64_t frames, double everyMs) {
    TAbfSweepTable table;
    table.m_Count = count;
    table.m_Frames = frames;
    table.m_EveryMs = everyMs;
    return table;
}

// Goes through the whole array once, checking each entry and adding up the frames, but keeps only
// the checkpoints and the warning. The entries themselves are read again by TWalk.
TAbfSweepTable TAbfSweepTable::FromSynch(const TReadOnlyFile& file,
                                         const std::filesystem::path& fileName,
                                         const TAbfSynchArray& synch, int channels,
                                         std::int64_t frames, std::int64_t sweepSamples,
                                         std::int64_t sweeps) {
    // A negative count means that the header's number does not bind the array.
    if (sweeps >= 0 && synch.Entries != sweeps)
        throw EDataFileError(fileName, "the synch array lists " + Counted(synch.Entries, "sweep") +
                                           ", the header counts " + Counted(sweeps, "sweep"));
    TAbfSweepTable table;
    table.m_FromSynch = true;
    table.m_Synch = synch;
    table.m_Channels = channels;
    table.m_Count = synch.Entries;
    table.m_Checkpoints.reserve(static_cast<std::size_t>(synch.Entries / kStride + 1));
    std::vector<unsigned char> entries;
    std::int64_t frame = 0, backwards = 0;
    std::int32_t previous = 0;
    const std::int64_t chunk = ChunkEntries(synch);
    for (std::int64_t first = 0; first < synch.Entries; first += chunk) {
        const std::int64_t count = std::min(chunk, synch.Entries - first);
        ReadEntries(file, fileName, synch, first, count, entries);
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t i = first + k;
            const std::int32_t start = I32At(entries.data() + 8 * k);
            const std::int64_t length = I32At(entries.data() + 8 * k + 4);
            const std::string sweep = "sweep " + std::to_string(i + 1);
            // Pushed before this sweep's length is added, so checkpoint k is the first frame of
            // sweep k * kStride. The constructor of TWalk relies on this.
            if (i % kStride == 0) table.m_Checkpoints.push_back(frame);
            if (length <= 0 || length % channels != 0)
                throw EDataFileError(fileName, "the synch array gives " + sweep + " a length of " +
                                                   Counted(length, "sample") +
                                                   ", not a positive multiple of the " +
                                                   Counted(channels, "channel"));
            if (sweepSamples >= 0 && length != sweepSamples)
                throw EDataFileError(fileName, "the synch array gives " + sweep + " a length of " +
                                                   Counted(length, "sample") + ", the header " +
                                                   Counted(sweepSamples, "sample") + " per sweep");
            // Compared with the frames still left, so frame can't pass frames: with 900 of 1000
            // used, a sweep of 200 frames throws at once.
            if (length / channels > frames - frame)
                throw EDataFileError(fileName, "the sweeps of the synch array need more than the " +
                                                   Counted(frames * channels, "sample") +
                                                   " of the data section");
            // The counter moves only when a start goes back, and the text is written for the first
            // such sweep. Starts of 0, 500, 300, 200 name sweep 3 and count 2. Messages number
            // sweeps from 1, so i is the number of the previous one.
            if (i > 0 && start < previous && backwards++ == 0)
                table.m_Warning = sweep + " starts at " + ShortestText(start * synch.UnitMs) +
                                  " ms, before sweep " + std::to_string(i) + " at " +
                                  ShortestText(previous * synch.UnitMs) + " ms";
            // The comparison is with the sweep directly before, not the latest start so far: after
            // 500 and 300, a start of 400 is not counted.
            previous = start;
            frame += length / channels;
        }
    }
    // Too many frames have already thrown in the loop, so a difference here means data that no
    // sweep covers.
    if (frame != frames)
        throw EDataFileError(
            fileName, "the sweeps of the synch array hold " + Counted(frame * channels, "sample") +
                          ", the data section " + Counted(frames * channels, "sample"));
    if (backwards > 1)
        table.m_Warning +=
            " (" + std::to_string(backwards) + " sweeps in all start before the sweep before them)";
    return table;
}

TAbfSweepTable::TWalk::TWalk(const TAbfSweepTable& table, const TReadOnlyFile& file,
                             const std::filesystem::path& fileName, std::int64_t first)
    : m_Table(table), m_File(file), m_FileName(fileName) {
    // A first beyond the table gives a walk that stands at its end, and a negative one starts at
    // sweep 0.
    first = std::clamp<std::int64_t>(first, 0, table.m_Count);
    // Regular sweeps need only the index. The end must leave here too: when the count is a
    // multiple of kStride, the division below would point one past the last checkpoint.
    if (!table.m_FromSynch || first == table.m_Count) {
        m_Index = first;
        return;
    }
    // From the checkpoint before first, over the lengths of the sweeps between them.
    const std::int64_t k = first / kStride;
    m_Index = k * kStride;
    // The first frame of a sweep is the sum of all lengths before it. Starting from the
    // checkpoint, fewer than kStride sweeps remain to be added by Next.
    m_Frame = table.m_Checkpoints[static_cast<std::size_t>(k)];
    while (m_Index < first) Next();
}

std::pair<std::int32_t, std::int32_t> TAbfSweepTable::TWalk::Entry() {
    // The buffer holds a run of entries and is refilled from the current index on, so a walk
    // forward reads each run once. The index must be below the table's count, for which neither
    // this method nor Next tests.
    if (m_Index < m_BufferFirst || m_Index >= m_BufferFirst + m_BufferEntries) {
        m_BufferFirst = m_Index;
        m_BufferEntries = std::min(ChunkEntries(m_Table.m_Synch), m_Table.m_Count - m_Index);
        ReadEntries(m_File, m_FileName, m_Table.m_Synch, m_BufferFirst, m_BufferEntries, m_Buffer);
    }
    const unsigned char* e = m_Buffer.data() + 8 * (m_Index - m_BufferFirst);
    return {I32At(e), I32At(e + 4)};
}

TAbfSweepLayout TAbfSweepTable::TWalk::Next() {
    const std::int64_t i = m_Index++;
    // Sweep 3 of 1000 frames every 500 ms starts at frame 3000 and at 1500 ms. Pauses between
    // sweeps count in the time but take no place in the data.
    if (!m_Table.m_FromSynch)
        return {i * m_Table.m_Frames, m_Table.m_Frames, static_cast<double>(i) * m_Table.m_EveryMs};
    // Entry reads at m_Index, so the index steps back for the call. If the read throws, the walk
    // still stands on the sweep it could not read.
    --m_Index;
    const auto [start, length] = Entry();
    ++m_Index;
    // The array was checked when the table was made.
    if (length <= 0 || length % m_Table.m_Channels != 0)
        throw EDataFileError(m_FileName, "the file changed while it was read");
    // With 2 channels and a unit of 0.05 ms, a start of 20000 and a length of 4000 give 1000 ms
    // and 2000 frames.
    const TAbfSweepLayout sweep{m_Frame, length / m_Table.m_Channels,
                                start * m_Table.m_Synch.UnitMs};
    // The next sweep begins where this one ends, so the sweeps of a synch array can only be taken
    // in order.
    m_Frame += sweep.Frames;
    return sweep;
}
