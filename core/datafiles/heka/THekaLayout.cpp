// THekaLayout: the bundle header, its pulse tree and the boxes and blocks they make, every count,
// size and position checked against the file before anything is allocated for it.
#include "core/datafiles/heka/THekaLayout.h"

#include "core/base/Utils.h"
#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/TFileReader.h"
#include "core/datafiles/heka/HekaNumbers.h"
#include "core/datafiles/heka/THekaTree.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// The bundle header: a signature, the writer's version, the number of items and their table, each
// item a start, a length and the extension of the file it was.
constexpr std::size_t kHeaderBytes = 256;
constexpr std::size_t kVersionAt = 8, kVersionBytes = 32;
constexpr std::size_t kItemCountAt = 48;
// A single byte, so it can be read before the byte order of the other numbers is known; any value
// but 0 means little-endian.
constexpr std::size_t kLittleEndianAt = 52;
// Twelve items of 16 bytes from byte 64 end at 64 + 192 = 256, the size of the header, so an item
// number below kMaxItems stays inside the header buffer.
constexpr std::size_t kItemsAt = 64, kItemBytes = 16, kMaxItems = 12;
constexpr std::size_t kItemExtensionAt = 8, kExtensionBytes = 8;

// The levels of the pulse tree.
constexpr int kGroupLevel = 1, kSeriesLevel = 2, kSweepLevel = 3, kTraceLevel = 4;

// Fields of its records, as byte offsets inside each.
constexpr std::size_t kLabelAt = 4, kLabelBytes = 32; // of groups, series, sweeps and traces
constexpr std::size_t kRootVersionNameAt = 8;
constexpr std::size_t kRootStartTimeAt = 520;
constexpr std::size_t kSweepTimeAt = 48;
constexpr std::size_t kTraceDataAt = 40;
constexpr std::size_t kTraceDataPointsAt = 44;
constexpr std::size_t kTraceDataFormatAt = 70;
constexpr std::size_t kTraceDataScalerAt = 72;
constexpr std::size_t kTraceZeroDataAt = 88;
constexpr std::size_t kTraceYUnitAt = 96, kUnitBytes = 8;
constexpr std::size_t kTraceXIntervalAt = 104;
constexpr std::size_t kTraceInterleaveSizeAt = 292;
constexpr std::size_t kTraceInterleaveSkipAt = 296;

// Stored times count seconds from an origin of their own; this moves them onto seconds since
// 1 January 1601, from which 30 December 1899 is 109,205 days on. A time below the first constant
// was written by the 32-bit clock of older programs and wraps.
constexpr double kClockBase = 1580970496.0;
// 2 to the power 32, one full turn of a 32-bit counter of seconds.
constexpr double kClockWrap = 4294967296.0;
// Added once the base is taken off and any wrap undone: a stored time equal to kClockBase becomes
// 9561652096 s, which is day 110667.27 since 1601 and day 1462.27 since 30 December 1899, the
// morning of 1 January 1904.
constexpr double kSecondsFrom1601 = 9561652096.0;
constexpr double kDays1601To1899 = 109205.0;

std::string Lower(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "v2x90.3, 19-Mar-2018" is version 2x90.3 of its date.
std::string VersionOf(std::string text) {
    // The "v" goes only when a digit follows, so a text that merely begins with that letter keeps
    // it.
    if (text.size() > 1 && (text[0] == 'v' || text[0] == 'V') &&
        std::isdigit(static_cast<unsigned char>(text[1])))
        text.erase(0, 1);
    // Without a comma find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find(','));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The volts and amperes of the tree are shown in mV and pA.
void ShownUnit(const std::string& stored, std::string& unit, double& factor) {
    // The match is exact: a unit stored as "mV" or anything else passes unchanged with factor 1.
    if (stored == "V") {
        unit = "mV", factor = 1e3;
    } else if (stored == "A") {
        unit = "pA", factor = 1e12;
    } else {
        unit = stored, factor = 1.0;
    }
}

// Turns the tree's flat list of nodes into boxes in one pass. It relies on a node coming after its
// parent, as the numbers and the sweep's label and time are those last seen. It keeps references
// to its arguments, which must outlive it.
class TLayoutBuilder {
public:
    TLayoutBuilder(const std::filesystem::path& fileName, std::int64_t fileSize,
                   const THekaTree& tree, THekaLayout& layout)
        : m_FileName(fileName), m_FileSize(fileSize), m_Tree(tree), m_Layout(layout) {}

    void Build() {
        int group = 0, series = 0, sweep = 0, trace = 0;
        std::string sweepComment;
        double sweepTime = 0, sweepClock = 0;
        for (const THekaNode& node : m_Tree.Nodes()) {
            switch (node.Level) {
            case kGroupLevel:
                // A new group also ends the series before it; with no boxes waiting the call does
                // nothing.
                EndSeries();
                ++group, series = 0;
                break;
            case kSeriesLevel:
                EndSeries();
                ++series, sweep = 0;
                // Counts through the whole tree, unlike the local number, which starts again in
                // each group.
                ++m_Layout.SeriesCount;
                break;
            case kSweepLevel:
                ++sweep, trace = 0;
                ++m_Layout.SweepCount;
                // Kept until the next sweep, since the traces below this node take their label and
                // times from it.
                sweepComment = m_Tree.Text(node, kLabelAt, kLabelBytes);
                if (sweepComment.empty()) sweepComment = "sweep " + std::to_string(sweep);
                sweepClock = HekaClockSeconds(m_Tree.F64(node, kSweepTimeAt));
                sweepTime = HekaTimeDays(m_Tree.F64(node, kSweepTimeAt));
                break;
            case kTraceLevel:
                ++trace;
                AddTrace(node, {group, series, sweep, trace}, sweepComment, sweepTime, sweepClock);
                break;
            default: // the root, and anything below the traces
                break;
            }
        }
        // No node follows the last series to close it, so its boxes are handed over here; the
        // count of blocks below sees only boxes already in the layout.
        EndSeries();
        if (m_Layout.Blocks() == 0) Fail("the pulse tree holds no trace");
        // Each trace fits the file by itself, but many could point at the same bytes. In a file of
        // 1000 bytes three traces of 400 at one offset each pass, and their sum of 1200 is refused
        // here, which bounds what loading all samples can take.
        if (m_TotalBytes > m_FileSize)
            Fail("the traces claim " + std::to_string(m_TotalBytes) +
                 " bytes of samples, more than the file's " + std::to_string(m_FileSize) +
                 " bytes");
    }

private:
    struct TNumbers {
        int Group, Series, Sweep, Trace;
    };

    // Checks everything about a trace before its block joins a box; a failed check throws, so no
    // partly filled block is ever stored.
    void AddTrace(const THekaNode& node, TNumbers n, const std::string& comment, double time,
                  double clock) {
        THekaTraceLayout t;
        t.Group = n.Group, t.Series = n.Series, t.Sweep = n.Sweep, t.Trace = n.Trace;
        t.Comment = comment;
        t.Time = time;
        t.Clock = clock;
        const std::string where = t.Where() + ": ";
        const int format = m_Tree.Byte(node, kTraceDataFormatAt);
        // Tested before the cast, so that no value above the last enumerator reaches
        // HekaSampleBytes, which would take it for 2 bytes a sample.
        if (format > static_cast<int>(EHekaDataFormat::Real64))
            Fail(where + "unknown data format " + std::to_string(format));
        t.Format = static_cast<EHekaDataFormat>(format);
        const std::int32_t points = m_Tree.I32(node, kTraceDataPointsAt);
        // At least one sample is a precondition of the arithmetic on Points - 1 here and on bytes
        // - 1 in CheckData.
        if (points <= 0) Fail(where + "holds " + std::to_string(points) + " samples");
        t.Points = points;
        t.DataOffset = m_Tree.U32(node, kTraceDataAt);
        const double interval = m_Tree.F64(node, kTraceXIntervalAt);
        // Written as a negation so that NaN fails too; isfinite then refuses infinity.
        if (!(interval > 0) || !std::isfinite(interval))
            Fail(where + "the sample interval (" + ShortestText(interval) +
                 " s) is not a positive number");
        t.IntervalMs = interval * 1000.0;
        // An interval that is finite in seconds can still overflow once turned into milliseconds
        // or multiplied by the number of intervals between the first and last sample.
        if (!std::isfinite(SpanMs(t.Points - 1, t.IntervalMs)))
            Fail(where + "the sample interval (" + ShortestText(interval) + " s) is too long for " +
                 std::to_string(points) + " samples");
        t.Scaler = m_Tree.F64(node, kTraceDataScalerAt);
        t.Zero = m_Tree.F64(node, kTraceZeroDataAt);
        // A scaler of 0 would give all samples of the trace the same value, whatever their counts.
        if (t.Scaler == 0 || !std::isfinite(t.Scaler))
            Fail(where + "the data scaler (" + ShortestText(t.Scaler) +
                 ") is not a number other than 0");
        if (!std::isfinite(t.Zero))
            Fail(where + "the zero offset (" + ShortestText(t.Zero) + ") is not a number");

        std::string unit;
        double factor = 1;
        ShownUnit(m_Tree.Text(node, kTraceYUnitAt, kUnitBytes), unit, factor);
        // A raw 4096 of a 16-bit trace must stand for a finite value in the units shown.
        if (!std::isfinite(t.Scaler * factor * 4096.0) || !std::isfinite(t.Zero * factor))
            Fail(where + "the data scaler (" + ShortestText(t.Scaler) + ") or zero offset (" +
                 ShortestText(t.Zero) + ") is out of range");
        // Also fills in the interleave fields of t, so it has to run before t is moved into its
        // box.
        CheckData(node, t, where);

        const auto index = static_cast<std::size_t>(n.Trace - 1);
        // Trace numbers rise by one within a sweep, so the index is at most the number of boxes
        // and a new box always goes at the end. A trace that first appears in sweep 3 gets a box
        // whose first block is sweep 3: a block's place in its box is not its sweep number.
        if (index == m_Series.size()) {
            THekaBoxLayout& box = m_Series.emplace_back();
            std::string label = m_Tree.Text(node, kLabelAt, kLabelBytes);
            if (label.empty()) label = "trace " + std::to_string(n.Trace);
            box.Name = std::to_string(n.Group) + "." + std::to_string(n.Series) + " " + label;
            box.Unit = unit;
            box.UnitFactor = factor;
        }
        THekaBoxLayout& box = m_Series[index];
        // Unit and UnitFactor belong to the whole box, so its blocks must agree. A box just made
        // has this trace's unit, hence a differing box already holds a block for the message to
        // name.
        if (unit != box.Unit)
            Fail(where + "the unit \"" + unit + "\" differs from the unit \"" + box.Unit +
                 "\" of the trace in sweep " + std::to_string(box.Blocks.front().Sweep));
        box.Blocks.push_back(std::move(t));
    }

    // The samples' bytes, in one run or in interleaved blocks, lie inside the file.
    void CheckData(const THekaNode& node, THekaTraceLayout& t, const std::string& where) {
        // Cannot overflow: 32-bit sample counts times at most 8 bytes stay far inside 64 bits.
        const std::int64_t bytes = t.DataBytes();
        const auto outside = [&] {
            Fail(where + "its data (" + std::to_string(t.Points) + " samples of " +
                 std::to_string(HekaSampleBytes(t.Format)) + " bytes from byte " +
                 std::to_string(t.DataOffset) + ") lie outside the file (" +
                 std::to_string(m_FileSize) + " bytes)");
        };
        if (bytes > m_FileSize) outside();
        const std::int32_t size = m_Tree.I32(node, kTraceInterleaveSizeAt);
        const std::int32_t skip = m_Tree.I32(node, kTraceInterleaveSkipAt);
        std::int64_t span = bytes; // from the first byte to the last one's end
        // Blocks at least as long as the data, or a size of 0, mean one contiguous run, and the
        // interleave fields stay 0.
        if (size > 0 && size < bytes) {
            // Beyond keeping blocks from overlapping, this makes skip positive, which the division
            // below needs.
            if (skip < size)
                Fail(where + "interleaved blocks of " + std::to_string(size) +
                     " bytes cannot start " + std::to_string(skip) + " bytes apart");
            // With 10000 bytes in blocks of 4096 starting 8192 apart, gaps is 9999 / 4096 = 2 and
            // the span is 2 x 8192 + (10000 - 8192) = 18192. The - 1 keeps an exact multiple
            // right: 8192 bytes make two blocks and so one gap.
            const std::int64_t gaps = (bytes - 1) / size; // blocks after the first
            // Dividing instead of multiplying keeps gaps * skip from overflowing; past this test
            // the product is at most the file size.
            if (gaps > m_FileSize / skip) outside();
            span = gaps * skip + (bytes - gaps * size);
            t.InterleaveBytes = size;
            t.InterleaveSkip = skip;
        } else if (size < 0) {
            Fail(where + "interleaved blocks of " + std::to_string(size) + " bytes");
        }
        // The first test keeps the subtraction from going negative, and subtracting avoids a sum
        // of offset and span.
        if (span > m_FileSize || static_cast<std::int64_t>(t.DataOffset) > m_FileSize - span)
            outside();
        // Counts the samples alone, not the gaps between interleaved blocks.
        m_TotalBytes += bytes;
    }

    // The boxes of the series just read, one per trace, go after those before it; their names
    // stay unique in the file.
    void EndSeries() {
        for (THekaBoxLayout& box : m_Series) {
            const std::string base = box.Name;
            // A second "1.2 Vmon-1" becomes "1.2 Vmon-1 (2)" and a third "1.2 Vmon-1 (3)". The
            // suffix is always put on the base name, so suffixes do not pile up, and a name
            // already taken by another label is skipped as well.
            for (int k = 2; !m_Names.insert(box.Name).second; ++k)
                box.Name = base + " (" + std::to_string(k) + ")";
            m_Layout.Boxes.push_back(std::move(box));
        }
        // The boxes have been moved from; the list must be empty for trace 1 of the next series to
        // start a box of its own.
        m_Series.clear();
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        throw EDataFileError(m_FileName, reason);
    }

    const std::filesystem::path& m_FileName;
    std::int64_t m_FileSize;
    const THekaTree& m_Tree;
    THekaLayout& m_Layout;
    std::vector<THekaBoxLayout> m_Series; // the boxes of the series being read, by trace
    // Names of all boxes so far, kept from series to series.
    std::set<std::string> m_Names;
    std::int64_t m_TotalBytes = 0;
};

} // namespace

int HekaSampleBytes(EHekaDataFormat format) {
    switch (format) {
    case EHekaDataFormat::Int16:
        return 2;
    case EHekaDataFormat::Int32:
    case EHekaDataFormat::Real32:
        return 4;
    case EHekaDataFormat::Real64:
        return 8;
    }
    // Reached only by a value outside the enumeration, which AddTrace refuses for traces of the
    // tree.
    return 2;
}

std::string THekaTraceLayout::Where() const {
    return "series " + std::to_string(Group) + "." + std::to_string(Series) + ", sweep " +
           std::to_string(Sweep) + ", trace " + std::to_string(Trace);
}

// The format is read per sweep and may differ within a box; one block that is not Int16 is enough
// for the whole box.
bool THekaBoxLayout::NeedsStep() const {
    return std::any_of(Blocks.begin(), Blocks.end(), [](const THekaTraceLayout& t) {
        return t.Format != EHekaDataFormat::Int16;
    });
}

std::int64_t THekaLayout::Blocks() const {
    std::int64_t blocks = 0;
    for (const THekaBoxLayout& box : Boxes) blocks += static_cast<std::int64_t>(box.Blocks.size());
    return blocks;
}

// A stored 1000000000 lies below the base: the difference of -580970496 wraps to 3713996800, and
// the origin makes it 13275648896 s, day 44448.34 since 30 December 1899, in September 2021.
double HekaClockSeconds(double stored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (stored == 0 || !std::isfinite(stored)) return nan;
    double seconds = stored - kClockBase;
    if (seconds < 0) seconds += kClockWrap;
    seconds += kSecondsFrom1601;
    const double days = seconds / 86400.0 - kDays1601To1899;
    static const double first = RecordingDateTime(1900, 1, 1, 0);
    // One day past the start of 31 December 2200 and excluded by the comparison, so that the whole
    // last day counts.
    static const double end = RecordingDateTime(2200, 12, 31, 0) + 1;
    return days >= first && days < end ? seconds : nan;
}

double HekaTimeDays(double stored) {
    const double seconds = HekaClockSeconds(stored);
    // Uses the same origin as the range check in HekaClockSeconds; NaN is passed on as it is.
    return std::isnan(seconds) ? seconds : seconds / 86400.0 - kDays1601To1899;
}

THekaLayout ReadHekaLayout(TReadOnlyFile& file, const std::filesystem::path& fileName) {
    const std::int64_t fileSize = file.Size();
    const auto fail = [&](const std::string& reason) { throw EDataFileError(fileName, reason); };
    if (fileSize < static_cast<std::int64_t>(kHeaderBytes))
        fail("the file (" + std::to_string(fileSize) + " bytes) ends inside the bundle header of " +
             std::to_string(kHeaderBytes) + " bytes");
    std::uint8_t header[kHeaderBytes];
    file.Seek(0);
    // The size was checked above, yet a read can still come up short, and the rest of the buffer
    // would be uninitialised.
    if (file.ReadFully(header, kHeaderBytes) < kHeaderBytes)
        fail("the file ended inside the bundle header");
    if (std::memcmp(header, "DAT2", 4) != 0)
        fail("the file is not a bundle: it does not begin with \"DAT2\"");

    THekaLayout layout;
    // Has to be set before the first number of more than one byte is read from the header.
    layout.LittleEndian = header[kLittleEndianAt] != 0;
    const std::int32_t items = HekaI32(header + kItemCountAt, layout.LittleEndian);
    // Refusing negative counts here makes the cast to std::size_t in the loop harmless.
    if (items < 0 || items > static_cast<std::int32_t>(kMaxItems))
        fail("the bundle header claims " + std::to_string(items) + " items; it holds at most " +
             std::to_string(kMaxItems));
    // Every item lies inside the file: a bundle cut short loses its last items first.
    std::uint32_t treeStart = 0, treeLength = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(items); ++i) {
        const std::uint8_t* item = header + kItemsAt + i * kItemBytes;
        const std::string extension = TextFromFile(std::string_view(
            reinterpret_cast<const char*>(item + kItemExtensionAt), kExtensionBytes));
        const std::uint32_t start = HekaU32(item, layout.LittleEndian);
        const std::uint32_t length = HekaU32(item + 4, layout.LittleEndian);
        // The first pulse tree with a length above 0 is used; an empty one leaves treeLength at 0,
        // so a later one can still be taken.
        const bool tree = Lower(extension) == ".pul" && treeLength == 0;
        // Compared in 64 bits, and start is tested first, so the subtraction cannot go negative
        // and a large start plus length cannot wrap.
        if (start > fileSize || length > fileSize - start)
            fail((tree ? std::string("the pulse tree")
                       : "the bundle's " + (extension.empty() ? "item " + std::to_string(i + 1)
                                                              : extension + " item")) +
                 " (" + std::to_string(length) + " bytes from byte " + std::to_string(start) +
                 ") lies outside the file (" + std::to_string(fileSize) + " bytes)");
        if (tree) treeStart = start, treeLength = length;
    }
    if (treeLength == 0) fail("the bundle holds no pulse tree (.pul)");
    // The length was checked against the file, so a false one cannot ask for more memory than the
    // file's own size.
    std::vector<std::uint8_t> bytes(treeLength);
    file.Seek(treeStart);
    if (file.ReadFully(bytes.data(), bytes.size()) < bytes.size())
        fail("the file ended inside the pulse tree");
    const THekaTree tree(fileName, "the pulse tree", std::move(bytes));
    // The root is level 0 and traces are level 4, so at least five levels are needed.
    if (tree.Levels() <= kTraceLevel)
        fail("the pulse tree has too few levels (" + std::to_string(tree.Levels()) +
             ") to hold traces");

    const THekaNode& root = tree.Nodes().front();
    layout.Version = VersionOf(TextFromFile(
        std::string_view(reinterpret_cast<const char*>(header + kVersionAt), kVersionBytes)));
    // The header's version goes first; the root record's name is read only when that one is blank.
    if (layout.Version.empty())
        layout.Version = VersionOf(tree.Text(root, kRootVersionNameAt, kLabelBytes));
    // Must run before the search for a start time below, which goes through the boxes it fills.
    TLayoutBuilder(fileName, fileSize, tree, layout).Build();
    layout.Start = HekaTimeDays(tree.F64(root, kRootStartTimeAt));
    layout.StartClock = HekaClockSeconds(tree.F64(root, kRootStartTimeAt));
    if (std::isnan(layout.Start)) {
        // Without the root's time the recording starts with its earliest sweep that has one.
        for (const THekaBoxLayout& box : layout.Boxes)
            for (const THekaTraceLayout& t : box.Blocks)
                if (!std::isnan(t.Time) && !(t.Time >= layout.Start)) {
                    // A comparison with NaN is false, so its negation lets the first valid time
                    // in, and after that only earlier ones. Both fields change together to
                    // describe the same sweep; if no sweep has a time, both stay NaN.
                    layout.Start = t.Time;
                    layout.StartClock = t.Clock;
                }
    }
    return layout;
}
