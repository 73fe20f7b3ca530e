// TFrameSet: the frame set, its type names and the frames file.
#include "core/frames/TFrameSet.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/base/Utils.h"
#include "core/frames/Real48.h"
#include "core/measure/TMeasureKind.h"

#include <algorithm>

namespace {
// Keeps the frames and their type names and moves the frames to and from fixed records of two
// 6-byte times, a switch byte and a kind byte. Counts change by dropping or appending at the end,
// and an attached painter holds the minimum of two. AddFrame takes the kind from the type names
// present at that moment, so the order of SetCount and SetFrameTypes matters.
constexpr int kRecordSize = 14;
}

// The type name is set before SetCount runs, because AddFrame divides by the number of names.
TFrameSet::TFrameSet() : m_FrameTypes{kInitialFrameType} {
    SetCount(4);
}

void TFrameSet::SetCount(int count) {
    if (m_PainterAttached && count < 2) return;
    // A negative count would keep the removal loop popping from an empty vector.
    if (count < 0) count = 0;
    while (Count() > count) m_Frames.pop_back();
    while (Count() < count) AddFrame();
}

void TFrameSet::AddFrame() {
    const int k = Count();
    TFrame frame;
    frame.Span = MakeFrameSpan(10.0 * k + 1, 10.0 * k + 10);
    // With three type names frame 4 gets kind 1. The divisor is never zero, as SetFrameTypes
    // refuses an empty list.
    frame.Kind = static_cast<std::uint8_t>(k % static_cast<int>(m_FrameTypes.size()));
    frame.Enabled = true;
    m_Frames.push_back(frame);
}

void TFrameSet::SetPainterAttached(bool attached) {
    if (attached && Count() < 2) SetCount(2);
    m_PainterAttached = attached;
}

bool TFrameSet::SetFrameTypes(const std::vector<std::string>& names) {
    if (names.empty()) return false;
    m_FrameTypes = names;
    return true;
}

std::string TFrameSet::TypeName(int kind) const {
    if (kind < 0 || kind >= static_cast<int>(m_FrameTypes.size())) return {};
    return m_FrameTypes[static_cast<std::size_t>(kind)];
}

void TFrameSet::SetFrames(std::vector<TFrame> frames) {
    m_Frames = std::move(frames);
    // A list that is too short is topped up with AddFrame's windows: a single frame handed in gets
    // a frame 1 of 11 to 20 ms.
    if (m_PainterAttached && Count() < 2) SetCount(2);
}

double TFrameSet::MaxTime(const TBlockList* blocks) const {
    double t = 100.0;
    if (blocks != nullptr && !blocks->empty()) {
        double longest = 0;
        for (const auto& block : *blocks) longest = std::max(longest, block->Duration);
        t = longest;
    }
    // Finish is compared without the 3 ms: from 100, a finish of 102 gives 105, and a later frame
    // finishing at 104 changes nothing.
    for (const TFrame& frame : m_Frames)
        if (frame.Span.Finish > t) t = frame.Span.Finish + 3;
    return t;
}

void TFrameSet::LoadFrames(const std::filesystem::path& fileName) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) return;
    const std::int64_t size = FileSizeOf(fileName);
    if (size / kRecordSize > kMaxFileFrames)
        throw EInOutError(fileName.string() + ": too large for a frames file (" +
                          std::to_string(size / kRecordSize) + " records)");
    // The limit is 14,000,013 bytes, the largest size that still counts as 1,000,000 records, with
    // 13 bytes left over.
    const std::string bytes = ReadRegularFile(fileName, (kMaxFileFrames + 1) * kRecordSize - 1);
    const auto records = static_cast<int>(bytes.size() / kRecordSize);
    // Changed only once the bytes are in memory, which keeps the set intact when reading throws.
    SetCount(std::max<int>(2, records));
    const int lastKind = static_cast<int>(m_FrameTypes.size()) - 1;
    for (int i = 0; i < records; ++i) {
        const auto* record = reinterpret_cast<const std::uint8_t*>(bytes.data()) +
                             static_cast<std::size_t>(i) * kRecordSize;
        TFrame& frame = m_Frames[static_cast<std::size_t>(i)];
        frame.Span = MakeFrameSpan(ReadReal48(record), ReadReal48(record + 6));
        frame.Enabled = record[12] != 0;
        // With 16 type names a stored kind of 200 becomes 15, so the index stays inside the list.
        frame.Kind = static_cast<std::uint8_t>(std::min<int>(record[13], lastKind));
    }
}

void TFrameSet::SaveFrames(const std::filesystem::path& fileName) const {
    std::string bytes;
    bytes.reserve(m_Frames.size() * kRecordSize);
    for (const TFrame& frame : m_Frames) {
        // Times are rounded to the 39-bit fraction here, so a loaded time can differ slightly from
        // the one saved.
        const TReal48Bytes start = WriteReal48(frame.Span.Start);
        const TReal48Bytes finish = WriteReal48(frame.Span.Finish);
        bytes.append(reinterpret_cast<const char*>(start.data()), start.size());
        bytes.append(reinterpret_cast<const char*>(finish.data()), finish.size());
        bytes.push_back(frame.Enabled ? 1 : 0);
        bytes.push_back(static_cast<char>(frame.Kind));
    }
    WriteFileAtomically(fileName, [&](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
}

const std::vector<std::string>& ProgramFrameTypes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const TMeasureKind& kind : MeasureKinds()) list.emplace_back(kind.Name);
        return list;
    }();
    return names;
}

TFrameSet DefaultFrameSet() {
    TFrameSet set;
    // The constructor has already made four frames, so attaching adds none and the count of 5
    // appends just the last.
    set.SetPainterAttached(true);
    // The count is applied while the single initial type name is in place, so all kinds are 0.
    set.SetCount(5);
    set.SetFrameTypes(ProgramFrameTypes());
    return set;
}
