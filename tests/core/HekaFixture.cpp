// Test support: bundles written byte by byte as the format lays them out.
#include "HekaFixture.h"

#include "support/TestFiles.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Builds a whole bundle in memory from a fixture description: a fixed-size header, then the
// samples of the traces, then the pulse tree. The samples are placed first, because each trace
// record in the tree holds its data offset, and the header comes last, because it holds the
// lengths of both. One writer class puts the numbers down in the fixture's byte order. The helpers
// at the end find the tree or a trace record in a finished bundle and overwrite a number there, so
// they depend on the same layout.
constexpr std::size_t kHeaderBytes = 256;

class TWriter {
public:
    explicit TWriter(bool little) : m_Little(little) {}
    std::string Bytes;

    // Writes the low size bytes of value at a fixed place, growing the buffer with zeros when it
    // is too short, so fields may be written in any order and gaps read as zero. With 0x0102 and
    // size 2, little-endian gives 02 01 and big-endian 01 02.
    void Number(std::size_t at, std::uint64_t value, int size) {
        if (Bytes.size() < at + size) Bytes.resize(at + size, '\0');
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (m_Little ? i : size - 1 - i);
            Bytes[at + i] = static_cast<char>((value >> shift) & 0xFF);
        }
    }
    // The cast keeps the low 32 bits, so negative values and unsigned offsets above the signed
    // range both keep their bit pattern.
    void I32(std::size_t at, std::int64_t v) { Number(at, static_cast<std::uint32_t>(v), 4); }
    void F64(std::size_t at, double v) { Number(at, std::bit_cast<std::uint64_t>(v), 8); }
    // Longer text is cut at size and then has no closing zero; shorter text leaves the rest of the
    // field as it was.
    void Text(std::size_t at, const std::string& text, std::size_t size) {
        if (Bytes.size() < at + size) Bytes.resize(at + size, '\0');
        std::memcpy(Bytes.data() + at, text.data(), std::min(text.size(), size));
    }
    // One sample of a format at the end.
    void Sample(int format, double raw) {
        const std::size_t at = Bytes.size();
        switch (format) {
        case 1:
            Number(at, static_cast<std::uint32_t>(static_cast<std::int32_t>(raw)), 4);
            break;
        case 2:
            Number(at, std::bit_cast<std::uint32_t>(static_cast<float>(raw)), 4);
            break;
        case 3:
            F64(at, raw);
            break;
        // Other format numbers are also stored as 16-bit integers, while the trace record still
        // carries the number as given.
        default:
            Number(at, static_cast<std::uint16_t>(static_cast<std::int16_t>(raw)), 2);
            break;
        }
    }

private:
    bool m_Little;
};

std::string SamplesOf(const THekaFixtureTrace& t, bool little) {
    TWriter w(little);
    for (const double v : t.Raw) w.Sample(t.Format, v);
    return w.Bytes;
}

// Offset counts from the start of the bundle, header included. Both interleave fields stay 0 for a
// trace stored in one piece.
struct TPlaced {
    std::uint32_t Offset = 0;
    std::int64_t InterleaveBytes = 0, InterleaveSkip = 0;
};

// The data of every trace after the header, in the tree's order; where each one starts.
std::vector<TPlaced> PlaceData(const THekaFixture& f, std::string& data) {
    std::vector<TPlaced> placed;
    for (const auto& g : f.Groups)
        for (const auto& s : g.Series)
            for (const auto& sw : s.Sweeps) {
                std::vector<std::string> samples;
                for (const auto& t : sw.Traces) samples.push_back(SamplesOf(t, f.LittleEndian));
                const std::size_t start = kHeaderBytes + data.size();
                if (sw.InterleaveBytes <= 0) {
                    for (const auto& bytes : samples) {
                        placed.push_back({static_cast<std::uint32_t>(kHeaderBytes + data.size())});
                        data += bytes;
                    }
                    continue;
                }
                // Example: two traces of 6 bytes with blocks of 4, starting at 256. The traces
                // start at 256 and 260, and each finds its next block 8 bytes on. The second round
                // holds 2 bytes and 2 of filling per trace, so the sweep takes 16 bytes. At least
                // one trace is needed here.
                const std::size_t each = sw.InterleaveBytes, traces = samples.size();
                for (std::size_t k = 0; k < traces; ++k)
                    placed.push_back({static_cast<std::uint32_t>(start + k * each),
                                      static_cast<std::int64_t>(each),
                                      static_cast<std::int64_t>(each * traces)});
                // Each block takes its whole place, the last ones filled up with bytes that no
                // trace holds.
                const std::size_t length = samples.front().size();
                for (std::size_t at = 0; at < length; at += each)
                    for (const auto& bytes : samples) {
                        // All traces are cut at the same positions, so one length has to serve for
                        // the whole sweep.
                        if (bytes.size() != length)
                            throw std::logic_error("interleaved traces differ in length");
                        const std::string part = bytes.substr(at, each);
                        data += part + std::string(each - part.size(), '\x55');
                    }
            }
    return placed;
}

} // namespace

// Records go into the tree depth first, each parent before its children, and every call of the
// record lambda moves the write position on. The calls must therefore follow the tree's nesting.
std::string HekaFixtureBytes(const THekaFixture& f) {
    std::string data;
    const std::vector<TPlaced> placed = PlaceData(f, data);

    // The pulse tree.
    TWriter tree(f.LittleEndian);
    tree.Text(0, f.LittleEndian ? "eerT" : "Tree", 4);
    tree.I32(4, 5);
    for (int i = 0; i < 5; ++i) tree.I32(8 + 4 * i, f.RecordSizes[i]);
    std::size_t at = tree.Bytes.size();
    // A record of a level, then its count of children.
    const auto record = [&](int level, std::int64_t children, const auto& fill) {
        const auto size = static_cast<std::size_t>(f.RecordSizes[level]);
        TWriter r(f.LittleEndian);
        // The scratch record is at least 512 bytes, so the fill functions can write at their fixed
        // places even when the fixture asks for a shorter record. The resize after it then drops
        // the fields beyond the record's size.
        r.Bytes.assign(std::max<std::size_t>(size, 512), '\0');
        fill(r);
        r.Bytes.resize(size);
        tree.Text(at, r.Bytes, size);
        at += size;
        tree.I32(at, children);
        at += 4;
    };
    record(0, static_cast<std::int64_t>(f.Groups.size()), [&](TWriter& r) {
        r.I32(0, 1000);
        r.Text(8, f.Version, 32);
        r.F64(520, f.RootTime);
    });
    std::size_t n = 0;
    for (const auto& g : f.Groups) {
        record(1, static_cast<std::int64_t>(g.Series.size()),
               [&](TWriter& r) { r.Text(4, g.Label, 32); });
        for (const auto& s : g.Series) {
            record(2, static_cast<std::int64_t>(s.Sweeps.size()), [&](TWriter& r) {
                r.Text(4, s.Label, 32);
                r.I32(120, static_cast<std::int64_t>(s.Sweeps.size()));
            });
            for (const auto& sw : s.Sweeps) {
                record(3, static_cast<std::int64_t>(sw.Traces.size()), [&](TWriter& r) {
                    r.Text(4, sw.Label, 32);
                    r.F64(48, sw.Time);
                });
                for (const auto& t : sw.Traces) {
                    // The counter runs through the traces in the order PlaceData stored them; a
                    // different loop order would give records the offsets of other traces.
                    const TPlaced& p = placed[n++];
                    record(4, 0, [&](TWriter& r) {
                        r.Text(4, t.Label, 32);
                        // A fixture may state its own offset or point count here; the samples
                        // themselves stay where they were placed.
                        r.I32(40, t.DataOffset.value_or(p.Offset));
                        r.I32(44, t.Points.value_or(static_cast<std::int32_t>(t.Raw.size())));
                        // The data kind: little-endian where so, and a voltage monitor.
                        r.Number(64, (f.LittleEndian ? 1 : 0) | 16, 2);
                        r.Number(70, static_cast<std::uint8_t>(t.Format), 1);
                        r.F64(72, t.Scaler);
                        r.F64(88, t.Zero);
                        r.Text(96, t.Unit, 8);
                        r.F64(104, t.IntervalS);
                        r.Text(120, "s", 8);
                        r.I32(292, p.InterleaveBytes);
                        r.I32(296, p.InterleaveSkip);
                    });
                }
            }
        }
    }

    // The header and its items: the samples, then the tree.
    TWriter header(f.LittleEndian);
    header.Text(0, f.Signature, 8);
    header.Text(8, f.Version, 32);
    header.F64(40, f.RootTime);
    header.I32(48, f.WithPulseTree ? 2 : 1);
    header.Number(52, f.LittleEndian ? 1 : 0, 1);
    header.I32(64, kHeaderBytes);
    header.I32(68, static_cast<std::int64_t>(data.size()));
    header.Text(72, ".dat", 8);
    if (f.WithPulseTree) {
        header.I32(80, static_cast<std::int64_t>(kHeaderBytes + data.size()));
        header.I32(84, static_cast<std::int64_t>(tree.Bytes.size()));
        header.Text(88, ".pul", 8);
    }
    // Pads the header to its full size, since the offsets already written count the data from
    // there.
    header.Bytes.resize(kHeaderBytes, '\0');
    return header.Bytes + data + (f.WithPulseTree ? tree.Bytes : std::string());
}

void WriteHekaFixture(const std::filesystem::path& file, const THekaFixture& fixture) {
    WriteFileBytes(file, HekaFixtureBytes(fixture));
}

// Reads the tree's offset from byte 80 of the header, in the order that byte 52 gives. A bundle
// written without a tree has zeros there and gives 0.
std::size_t HekaTreeStart(const std::string& bundle) {
    const bool little = bundle[52] != 0;
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i)
        start |= static_cast<std::size_t>(static_cast<std::uint8_t>(bundle[80 + i]))
                 << (8 * (little ? i : 3 - i));
    return start;
}

// Counts n from 0 across the whole tree and repeats the layout's arithmetic: 28 bytes before the
// root, then each record followed by a 4-byte child count. With record sizes 100, 40, 60, 80 and
// 50, trace 0 lies 324 bytes into the tree and trace 1 of the same sweep at 378. The fixture must
// include the pulse tree.
std::size_t HekaTraceRecordAt(const THekaFixture& f, std::size_t n) {
    const auto& sizes = f.RecordSizes;
    std::size_t at = 8 + 4 * 5 + sizes[0] + 4;
    std::size_t seen = 0;
    for (const auto& g : f.Groups) {
        at += sizes[1] + 4;
        for (const auto& s : g.Series) {
            at += sizes[2] + 4;
            for (const auto& sw : s.Sweeps) {
                at += sizes[3] + 4;
                for (std::size_t t = 0; t < sw.Traces.size(); ++t, ++seen) {
                    if (seen == n) return HekaTreeStart(HekaFixtureBytes(f)) + at;
                    at += sizes[4] + 4;
                }
            }
        }
    }
    throw std::out_of_range("no such trace");
}

// Overwrites four bytes in place without growing the string, so at + 3 must lie inside it; little
// has to match the bundle's own order.
void PutHekaI32(std::string& bytes, std::size_t at, std::int32_t value, bool little) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(u >> (8 * (little ? i : 3 - i)));
}
