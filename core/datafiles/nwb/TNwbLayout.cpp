// Reading the layout of an NWB file: the root's version and date, the patch-clamp series of
// /acquisition and /stimulus/presentation with their data's shape, scaling, timing and
// electrode, and the channels they make. The sweep and intracellular-recordings tables only
// group what the series themselves say, so the series alone are read.
#include "core/datafiles/nwb/TNwbLayout.h"

#include "core/datafiles/nwb/NwbTexts.h"
#include "core/datafiles/nwb/THdf5Lock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string_view>

namespace {

// The patch-clamp types of the NWB core schema and the type each extends.
struct TTypeRow {
    std::string_view Type;
    std::string_view Parent;
};
constexpr TTypeRow kPatchClampTypes[] = {
    {"PatchClampSeries", ""},
    {"CurrentClampSeries", "PatchClampSeries"},
    {"IZeroClampSeries", "CurrentClampSeries"},
    {"CurrentClampStimulusSeries", "PatchClampSeries"},
    {"VoltageClampSeries", "PatchClampSeries"},
    {"VoltageClampStimulusSeries", "PatchClampSeries"},
};

// Whether type is PatchClampSeries or one of the types that extend it.
bool IsPatchClampType(std::string_view type) {
    for (int depth = 0; depth < 8; ++depth) {
        if (type == "PatchClampSeries") return true;
        const auto row = std::find_if(std::begin(kPatchClampTypes), std::end(kPatchClampTypes),
                                      [&](const TTypeRow& r) { return r.Type == type; });
        if (row == std::end(kPatchClampTypes)) return false;
        type = row->Parent;
    }
    return false;
}

// The samples of one series are counted in a block's int.
constexpr std::uint64_t kMostPoints = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
// Timestamps read at a time.
constexpr std::uint64_t kTimestampSlab = 1 << 16;
// Timestamps are regular when every interval is within this fraction of their mean.
constexpr double kRegularTolerance = 1e-3;
// A series starts within some 300 years of the session's start, and samples at least once in 30
// years: beyond these, times and durations lose their meaning (and their finiteness).
constexpr double kLatestStartS = 1e10;
constexpr double kLeastRateHz = 1e-9;

std::string NumberText(double value) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string ShapeText(const std::vector<std::uint64_t>& shape) {
    std::string text;
    for (std::size_t i = 0; i < shape.size(); ++i)
        text += (i ? " x " : "") + std::to_string(shape[i]);
    return text;
}

// The last part of a path ("/general/intracellular_ephys/Electrode 1" gives "Electrode 1").
std::string LastPart(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The number of rows of a dataset of one column of values (1-D, or 2-D of one column).
std::uint64_t ColumnRows(const THdf5Object& dataset, const char* what) {
    if (!dataset.IsDataset()) throw EHdf5Error(dataset.Path() + " is not a dataset");
    const std::vector<std::uint64_t> shape = dataset.Shape();
    if (shape.empty())
        throw EHdf5Error(dataset.Path() + " is a single value, not a series of " + what);
    if (shape.size() > 2 || (shape.size() == 2 && shape[1] != 1))
        throw EHdf5Error(dataset.Path() + " has the shape " + ShapeText(shape) +
                         ": one column of " + what + " is read");
    if (dataset.Numbers() == EHdf5Numbers::Other)
        throw EHdf5Error(dataset.Path() + " holds no numbers (its values are " +
                         dataset.TypeText() + ")");
    return shape[0];
}

// A number attribute that must be there, finite.
double RequiredNumber(const THdf5Object& object, const std::string& name) {
    const std::optional<double> value = object.NumberAttribute(name);
    if (!value) throw EHdf5Error(object.Path() + ": the attribute " + name + " is missing");
    if (!std::isfinite(*value))
        throw EHdf5Error(object.Path() + ": the attribute " + name + " is not a finite number");
    return *value;
}

void ReadStartAndRate(const THdf5Object& group, TNwbSeries& series);

void ReadTiming(const THdf5Object& group, TNwbSeries& series) {
    ReadStartAndRate(group, series);
    if (!(std::fabs(series.StartS) <= kLatestStartS))
        throw EHdf5Error(group.Path() + " starts " + NumberText(series.StartS) +
                         " s from the session's start, too far to be a sweep's time");
    if (!(series.RateHz >= kLeastRateHz) || !std::isfinite(series.RateHz))
        throw EHdf5Error(group.Path() + " samples at " + NumberText(series.RateHz) +
                         " Hz, not a sampling rate");
}

void ReadStartAndRate(const THdf5Object& group, TNwbSeries& series) {
    if (group.LinkKind("starting_time") != EHdf5Link::None) {
        const THdf5Object start = group.Open("starting_time");
        if (!start.IsDataset()) throw EHdf5Error(start.Path() + " is not a dataset");
        series.StartS = start.ReadNumber();
        if (!std::isfinite(series.StartS))
            throw EHdf5Error(start.Path() + " is not a finite number");
        series.RateHz = RequiredNumber(start, "rate");
        if (!(series.RateHz > 0))
            throw EHdf5Error(start.Path() + ": the rate is " + NumberText(series.RateHz) +
                             " Hz, not a sampling rate");
        return;
    }
    if (group.LinkKind("timestamps") == EHdf5Link::None)
        throw EHdf5Error(group.Path() + " has neither a starting_time nor timestamps");
    const THdf5Object stamps = group.Open("timestamps");
    const std::uint64_t count = ColumnRows(stamps, "times");
    if (count != static_cast<std::uint64_t>(series.Points))
        throw EHdf5Error(stamps.Path() + " holds " + std::to_string(count) + " times for " +
                         std::to_string(series.Points) + " samples");
    if (count < 2)
        throw EHdf5Error(stamps.Path() + " holds a single time, which gives no sampling rate");
    // The first and last times give the mean interval; every interval must be within a small
    // fraction of it.
    double first = 0, last = 0;
    stamps.ReadReals(0, 1, &first);
    stamps.ReadReals(count - 1, 1, &last);
    const double mean = (last - first) / static_cast<double>(count - 1);
    if (!std::isfinite(first) || !std::isfinite(mean) || !(mean > 0))
        throw EHdf5Error(stamps.Path() + " are not increasing times");
    std::vector<double> slab;
    double previous = first;
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t n = std::min(kTimestampSlab, count - done);
        slab.resize(n);
        stamps.ReadReals(done, n, slab.data());
        for (std::uint64_t k = (done == 0 ? 1 : 0); k < n; ++k) {
            const double interval = slab[k] - previous;
            if (!(std::fabs(interval - mean) <= kRegularTolerance * mean))
                throw EHdf5Error(stamps.Path() + " are not regular: the interval before time " +
                                 std::to_string(done + k + 1) + " is " +
                                 NumberText(interval * 1e3) + " ms, the mean " +
                                 NumberText(mean * 1e3) + " ms");
            previous = slab[k];
        }
        done += n;
    }
    series.StartS = first;
    series.RateHz = 1.0 / mean;
}

// The electrode a series' link leads to: its group's path and its name.
void ReadElectrode(const THdf5Object& root, const THdf5Object& group, TNwbSeries& series) {
    const std::string linkPath = group.ChildPath("electrode");
    const EHdf5Link kind = group.LinkKind("electrode");
    if (kind == EHdf5Link::None) throw EHdf5Error(group.Path() + " has no electrode link");
    const THdf5Object electrode = group.Open("electrode"); // refuses the dangling and external
    std::string target;
    if (kind == EHdf5Link::Soft) {
        target = group.SoftLinkTarget("electrode");
        if (target.empty() || target[0] != '/') target = group.Path() + "/" + target;
    }
    if (!electrode.IsGroup())
        throw EHdf5Error(linkPath + " leads to " + (target.empty() ? "a dataset" : target) +
                         ", which is no electrode");
    if (kind == EHdf5Link::Soft) {
        series.ElectrodePath = target;
        series.Electrode = LastPart(target);
        return;
    }
    // A hard link: the electrode is the group of /general/intracellular_ephys that is the same
    // object.
    if (root.LinkKind("general") != EHdf5Link::None) {
        const THdf5Object general = root.Open("general");
        if (general.IsGroup() && general.LinkKind("intracellular_ephys") != EHdf5Link::None) {
            const THdf5Object ephys = general.Open("intracellular_ephys");
            if (ephys.IsGroup())
                for (const std::string& name : ephys.LinkNames()) {
                    const EHdf5Link k = ephys.LinkKind(name);
                    if (k != EHdf5Link::Hard && k != EHdf5Link::Soft) continue;
                    if (k == EHdf5Link::Soft && !ephys.LinkResolves(name)) continue;
                    if (ephys.Open(name).SameObject(electrode)) {
                        series.ElectrodePath = ephys.ChildPath(name);
                        series.Electrode = CleanText(name);
                        return;
                    }
                }
        }
    }
    throw EHdf5Error(linkPath + " leads to a group that is no electrode of "
                                "/general/intracellular_ephys");
}

TNwbSeries ReadSeries(const THdf5Object& root, const THdf5Object& group, const std::string& name,
                      const std::string& type, bool stimulus) {
    TNwbSeries series;
    series.Path = group.Path();
    series.Name = CleanText(name);
    series.Type = type;
    series.Stimulus = stimulus;

    const THdf5Object data = group.Open("data");
    const std::uint64_t points = ColumnRows(data, "samples");
    if (points == 0) throw EHdf5Error(data.Path() + " holds no samples");
    if (points > kMostPoints)
        throw EHdf5Error(data.Path() + " holds " + std::to_string(points) +
                         " samples, more than a block holds");
    series.Points = static_cast<std::int64_t>(points);
    series.Counts16 = data.Numbers() == EHdf5Numbers::Int16;
    series.Conversion = RequiredNumber(data, "conversion");
    if (series.Conversion == 0)
        throw EHdf5Error(data.Path() + ": the conversion is 0, which leaves no values");
    series.Offset = data.NumberAttribute("offset").value_or(0.0);
    if (!std::isfinite(series.Offset))
        throw EHdf5Error(data.Path() + ": the attribute offset is not a finite number");
    const std::optional<std::string> unit = data.TextAttribute("unit");
    if (!unit) throw EHdf5Error(data.Path() + ": the attribute unit is missing");
    series.StoredUnit = *unit;

    ReadTiming(group, series);
    ReadElectrode(root, group, series);

    if (const std::optional<double> sweep = group.NumberAttribute("sweep_number")) {
        if (!(*sweep >= 0 && *sweep < 9.0e15 && std::floor(*sweep) == *sweep))
            throw EHdf5Error(group.Path() + ": the sweep_number " + NumberText(*sweep) +
                             " is not a sweep's number");
        series.SweepNumber = static_cast<std::int64_t>(*sweep);
    }
    return series;
}

// The patch-clamp series among the links of root/<first>/<second> (second may be empty).
void ReadGroup(const THdf5Object& root, const char* first, const char* second, bool stimulus,
               std::vector<TNwbSeries>& out) {
    if (root.LinkKind(first) == EHdf5Link::None) return;
    THdf5Object group = root.Open(first);
    if (second != nullptr) {
        if (!group.IsGroup() || group.LinkKind(second) == EHdf5Link::None) return;
        group = group.Open(second);
    }
    if (!group.IsGroup()) throw EHdf5Error(group.Path() + " is not a group");
    for (const std::string& name : group.LinkNames()) {
        const THdf5Object child = group.Open(name);
        const std::optional<std::string> type = child.TextAttribute("neurodata_type");
        if (!type || !IsPatchClampType(*type)) continue; // another kind of data
        if (!child.IsGroup())
            throw EHdf5Error(child.Path() + " has the type " + *type + " but is not a group");
        out.push_back(ReadSeries(root, child, name, *type, stimulus));
    }
}

// The root says the file is an NWB 2 file; its version.
std::string ReadVersion(const THdf5Object& root) {
    if (const std::optional<std::string> version = root.TextAttribute("nwb_version"))
        return *version;
    // NWB 1 kept its version in a dataset of the root.
    if (root.LinkKind("nwb_version") != EHdf5Link::None)
        throw EHdf5Error("an NWB 1 file, which is not read (NWB 2 files are)");
    const std::optional<std::string> type = root.TextAttribute("neurodata_type");
    if (type && *type == "NWBFile") return "";
    throw EHdf5Error("an HDF5 file but no NWB file: its root has no nwb_version and is no NWBFile");
}

double ReadStart(const THdf5Object& root) {
    if (root.LinkKind("session_start_time") == EHdf5Link::None)
        return std::numeric_limits<double>::quiet_NaN();
    const THdf5Object start = root.Open("session_start_time");
    if (!start.IsDataset()) throw EHdf5Error(start.Path() + " is not a dataset");
    return NwbDateTime(start.ReadText());
}

// Puts the series in block order, channel by channel, and makes the channels.
void MakeChannels(TNwbLayout& layout) {
    struct TGroup {
        std::string ElectrodePath, Electrode;
        bool Stimulus;
        TShownUnit Shown;
        std::vector<std::size_t> Members;
    };
    std::vector<TGroup> groups;
    for (std::size_t i = 0; i < layout.Series.size(); ++i) {
        const TNwbSeries& s = layout.Series[i];
        const TShownUnit shown = ShownUnit(s.StoredUnit);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const TGroup& g) {
            return g.ElectrodePath == s.ElectrodePath && g.Stimulus == s.Stimulus &&
                   g.Shown.Unit == shown.Unit;
        });
        if (group == groups.end())
            group =
                groups.insert(groups.end(), {s.ElectrodePath, s.Electrode, s.Stimulus, shown, {}});
        group->Members.push_back(i);
    }
    // Electrodes in the natural order of their names, the responses before the stimuli; the
    // units of one electrode and kind as they come.
    std::stable_sort(groups.begin(), groups.end(), [](const TGroup& a, const TGroup& b) {
        if (a.ElectrodePath != b.ElectrodePath) {
            if (a.Electrode != b.Electrode) return NaturalLess(a.Electrode, b.Electrode);
            return a.ElectrodePath < b.ElectrodePath;
        }
        return !a.Stimulus && b.Stimulus;
    });
    std::vector<TNwbSeries> ordered;
    ordered.reserve(layout.Series.size());
    for (TGroup& g : groups) {
        std::sort(g.Members.begin(), g.Members.end(), [&](std::size_t a, std::size_t b) {
            const TNwbSeries& x = layout.Series[a];
            const TNwbSeries& y = layout.Series[b];
            if (x.StartS != y.StartS) return x.StartS < y.StartS;
            if (NaturalLess(x.Name, y.Name)) return true;
            if (NaturalLess(y.Name, x.Name)) return false;
            return x.Path < y.Path;
        });
        const auto units = std::count_if(groups.begin(), groups.end(), [&](const TGroup& o) {
            return o.ElectrodePath == g.ElectrodePath && o.Stimulus == g.Stimulus;
        });
        TNwbChannel channel;
        channel.Name = g.Electrode + (g.Stimulus ? " stimulus" : "") +
                       (units > 1 ? " (" + g.Shown.Unit + ")" : "");
        channel.Unit = g.Shown.Unit;
        channel.Factor = g.Shown.Factor;
        const TNwbSeries& head = layout.Series[g.Members.front()];
        channel.RateHz = head.RateHz;
        channel.KeepsCounts = std::all_of(g.Members.begin(), g.Members.end(), [&](std::size_t m) {
            const TNwbSeries& s = layout.Series[m];
            // The same shown values per count and the same offset, whatever the stored unit.
            const double factor = ShownUnit(s.StoredUnit).Factor;
            const double headFactor = ShownUnit(head.StoredUnit).Factor;
            return s.Counts16 && s.Conversion * factor == head.Conversion * headFactor &&
                   s.Offset * factor == head.Offset * headFactor;
        });
        if (channel.KeepsCounts) {
            const double factor = ShownUnit(head.StoredUnit).Factor;
            channel.UnitsPerCount = head.Conversion * factor;
            channel.ChannelOffset = head.Offset * factor;
        }
        for (const std::size_t m : g.Members) {
            channel.Series.push_back(ordered.size());
            ordered.push_back(std::move(layout.Series[m]));
        }
        layout.Channels.push_back(std::move(channel));
    }
    layout.Series = std::move(ordered);
}

// The sweeps: the distinct sweep numbers where every series has one, else the distinct
// starting times (a sweep records its series of every electrode at one time).
std::int64_t CountSweeps(const std::vector<TNwbSeries>& series) {
    const bool numbered = std::all_of(series.begin(), series.end(), [](const TNwbSeries& s) {
        return s.SweepNumber.has_value();
    });
    if (numbered) {
        std::set<std::int64_t> numbers;
        for (const TNwbSeries& s : series) numbers.insert(*s.SweepNumber);
        return static_cast<std::int64_t>(numbers.size());
    }
    std::set<double> starts;
    for (const TNwbSeries& s : series) starts.insert(s.StartS);
    return static_cast<std::int64_t>(starts.size());
}

} // namespace

TNwbLayout ReadNwbLayout(const THdf5File& file) {
    const THdf5Object& root = file.Root();
    TNwbLayout layout;
    layout.Version = ReadVersion(root);
    layout.Start = ReadStart(root);
    ReadGroup(root, "acquisition", nullptr, false, layout.Series);
    ReadGroup(root, "stimulus", "presentation", true, layout.Series);
    if (layout.Series.empty())
        throw EHdf5Error("an NWB file without patch-clamp series: /acquisition and "
                         "/stimulus/presentation hold no CurrentClampSeries, VoltageClampSeries, "
                         "IZeroClampSeries or their stimuli");
    MakeChannels(layout);
    layout.Sweeps = CountSweeps(layout.Series);
    return layout;
}
