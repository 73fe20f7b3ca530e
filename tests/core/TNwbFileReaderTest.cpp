// The NWB reader: the sample recording against an independent reader, and files built here for
// the boxes of several electrodes and kinds, the block order, the scaling of 16-bit counts and
// of reals, the timing, the sweep counts, the tables of either version, and parallel reads.
#include "core/datafiles/nwb/TNwbFileReader.h"

#include "core/boxes/TBox.h"
#include "core/datafiles/RecordingRules.h"
#include "core/datafiles/nwb/NwbTexts.h"
#include "core/datafiles/nwb/THdf5Lock.h"
#include "support/NwbFixture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>
#include <variant>

namespace {

// The sample and what an independent reader computes of it, beside the project's folder; absent
// on machines that do not have them.
const std::filesystem::path kSampleFolder =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
    "shared" / "formats" / "samples" / "nwb";

// A JSON value of the reference file: null, a boolean, a number, a text, a list or an object.
struct TJson {
    std::variant<std::nullptr_t, bool, double, std::string, std::vector<TJson>,
                 std::map<std::string, TJson>>
        Value;
    const TJson& operator[](const std::string& key) const {
        return std::get<std::map<std::string, TJson>>(Value).at(key);
    }
    const TJson& operator[](std::size_t i) const { return std::get<std::vector<TJson>>(Value)[i]; }
    std::size_t Size() const { return std::get<std::vector<TJson>>(Value).size(); }
    double Number() const { return std::get<double>(Value); }
    const std::string& Text() const { return std::get<std::string>(Value); }
    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(Value); }
};

class TJsonParser {
public:
    explicit TJsonParser(std::string text) : m_Text(std::move(text)) {}
    TJson Parse() {
        Blank();
        TJson value;
        const char c = m_Text.at(m_Pos);
        if (c == '{') {
            std::map<std::string, TJson> object;
            ++m_Pos;
            for (Blank(); m_Text.at(m_Pos) != '}';) {
                std::string key = ParseText();
                Blank();
                ++m_Pos; // ':'
                object[key] = Parse();
                Blank();
                if (m_Text.at(m_Pos) == ',') ++m_Pos;
                Blank();
            }
            ++m_Pos;
            value.Value = std::move(object);
        } else if (c == '[') {
            std::vector<TJson> list;
            ++m_Pos;
            for (Blank(); m_Text.at(m_Pos) != ']';) {
                list.push_back(Parse());
                Blank();
                if (m_Text.at(m_Pos) == ',') ++m_Pos;
                Blank();
            }
            ++m_Pos;
            value.Value = std::move(list);
        } else if (c == '"') {
            value.Value = ParseText();
        } else if (m_Text.compare(m_Pos, 4, "null") == 0) {
            m_Pos += 4;
        } else if (m_Text.compare(m_Pos, 4, "true") == 0) {
            m_Pos += 4;
            value.Value = true;
        } else if (m_Text.compare(m_Pos, 5, "false") == 0) {
            m_Pos += 5;
            value.Value = false;
        } else {
            std::size_t used = 0;
            value.Value = std::stod(m_Text.substr(m_Pos, 40), &used);
            m_Pos += used;
        }
        return value;
    }

private:
    void Blank() {
        while (m_Pos < m_Text.size() && std::isspace(static_cast<unsigned char>(m_Text[m_Pos])))
            ++m_Pos;
    }
    // A text without escapes other than \" and \\ (the reference writes no others).
    std::string ParseText() {
        std::string out;
        for (++m_Pos; m_Text.at(m_Pos) != '"'; ++m_Pos) {
            if (m_Text[m_Pos] == '\\') ++m_Pos;
            out += m_Text[m_Pos];
        }
        ++m_Pos;
        return out;
    }
    std::string m_Text;
    std::size_t m_Pos = 0;
};

TJson ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return TJsonParser(text.str()).Parse();
}

TBlockList ReadAll(const std::filesystem::path& file) {
    TBlockList blocks;
    TNwbFileReader().ReadBlocks(file, blocks);
    return blocks;
}

// The physical values of a block.
std::vector<double> ValuesOf(const TBlock& block) {
    std::vector<double> values;
    for (int i = 0; i < block.Count(); ++i) values.push_back(block.PhysicalValue(i));
    return values;
}

bool SameBlock(const TBlock& a, const TBlock& b) {
    return a.Comment == b.Comment && a.Count() == b.Count() && a.Scale == b.Scale &&
           a.Offset == b.Offset && a.Duration == b.Duration &&
           (a.Time == b.Time || (std::isnan(a.Time) && std::isnan(b.Time))) &&
           a.Channel->Index == b.Channel->Index &&
           std::equal(a.Values().begin(), a.Values().end(), b.Values().begin());
}

TNwbFixtureSeries Series(std::string name, std::string electrode, bool stimulus, double startS,
                         std::vector<double> values) {
    TNwbFixtureSeries s;
    s.Name = std::move(name);
    s.Electrode = std::move(electrode);
    s.Stimulus = stimulus;
    s.Type = stimulus ? "CurrentClampStimulusSeries" : "CurrentClampSeries";
    s.Unit = stimulus ? "amperes" : "volts";
    s.StartS = startS;
    s.Values = std::move(values);
    return s;
}

} // namespace

TEST(TNwbFileReader, SampleMatchesTheIndependentReader) {
    const auto path = kSampleFolder / "BluePyEfe_99111002.nwb";
    if (!std::filesystem::exists(path) || !std::filesystem::exists(kSampleFolder / "expected.json"))
        GTEST_SKIP() << "the NWB sample is not on this machine";
    const TJson expected =
        ReadJson(kSampleFolder / "expected.json")["files"]["BluePyEfe_99111002.nwb"];
    TNwbFileReader reader;
    const TRecordingSummary summary = reader.Summary(path);
    EXPECT_EQ(summary.Format, "NWB");
    EXPECT_EQ(summary.Version, expected["nwb_version"].Text());
    EXPECT_EQ(summary.Description, "NWB 2.4.0, 2 boxes, 16 sweeps");
    EXPECT_EQ(summary.Sweeps, 16);
    EXPECT_TRUE(summary.FloatSamples);
    // "1999-01-11T12:43:13+00:00"
    EXPECT_DOUBLE_EQ(summary.Start,
                     RecordingDateTime(1999, 1, 11, (12 * 3600 + 43 * 60 + 13) * 1e3));
    EXPECT_EQ(summary.Start, NwbDateTime(expected["session_start_time"].Text()));

    const TJson& boxes = expected["boxes"];
    ASSERT_EQ(summary.Channels.size(), boxes.Size());
    const TBlockList blocks = ReadAll(path);
    std::size_t b = 0;
    for (std::size_t c = 0; c < boxes.Size(); ++c) {
        const TJson& box = boxes[c];
        const bool stimulus = box["kind"].Text() == "stimulus";
        const TChannelSummary& channel = summary.Channels[c];
        SCOPED_TRACE(channel.Name);
        EXPECT_EQ(channel.Name, box["electrode"].Text() + (stimulus ? " stimulus" : ""));
        const TJson& sweeps = box["sweeps"];
        EXPECT_EQ(channel.Blocks, static_cast<std::int64_t>(sweeps.Size()));
        // Volts as mV, amperes as pA.
        const double factor = sweeps[0]["unit"].Text() == "volts" ? 1e3 : 1e12;
        EXPECT_EQ(channel.Unit, factor == 1e3 ? "mV" : "pA");
        EXPECT_EQ(channel.RateHz, sweeps[0]["rate_hz"].Number());
        EXPECT_EQ(channel.Offset, 0.0);
        const double step = channel.UnitsPerCount;
        for (std::size_t s = 0; s < sweeps.Size(); ++s, ++b) {
            const TJson& sweep = sweeps[s];
            ASSERT_LT(b, blocks.size());
            const TBlock& block = *blocks[b];
            SCOPED_TRACE(sweep["name"].Text());
            EXPECT_EQ(block.Comment, sweep["name"].Text());
            EXPECT_EQ(block.Channel->Name, channel.Name);
            EXPECT_EQ(block.Channel->Index, static_cast<int>(c));
            EXPECT_EQ(block.Channel->Unit, channel.Unit);
            EXPECT_NEAR(block.Time, summary.Start + sweep["starting_time_s"].Number() / 86400.0,
                        1e-9);
            ASSERT_EQ(block.Count(), static_cast<int>(sweep["points"].Number()));
            EXPECT_NEAR(block.Duration, (block.Count() - 1) * 1000.0 / sweep["rate_hz"].Number(),
                        1e-9);
            EXPECT_EQ(block.Scale, step * 4096.0);
            const std::vector<double> values = ValuesOf(block);
            const auto near = [&](double ours, const TJson& theirs) {
                const double v = theirs.Number() * factor;
                EXPECT_NEAR(ours, v, 1e-6 * std::fabs(v) + step);
            };
            for (int k = 0; k < 5; ++k)
                near(values[static_cast<std::size_t>(k)], sweep["first5"][k]);
            near(values.back(), sweep["last"]);
            double sum = 0, low = values[0], high = values[0];
            for (const double v : values) {
                sum += v;
                low = std::min(low, v);
                high = std::max(high, v);
            }
            near(sum / static_cast<double>(values.size()), sweep["mean"]);
            near(low, sweep["min"]);
            near(high, sweep["max"]);
        }
    }
    EXPECT_EQ(b, blocks.size());

    // Walking the file gives the blocks that reading it gave; loading it gives its two boxes.
    std::int64_t walked = 0;
    reader.ForEachBlock(path, [&](std::int64_t i, TBlock& block) {
        EXPECT_TRUE(SameBlock(block, *blocks[static_cast<std::size_t>(i)])) << i;
        ++walked;
    });
    EXPECT_EQ(walked, static_cast<std::int64_t>(blocks.size()));
    const std::vector<TBox> loaded = LoadBoxes(path, {});
    ASSERT_EQ(loaded.size(), 2U);
    EXPECT_EQ(loaded[0].Name, "BLUEPYEFE_99111002.NWB Electrode 1");
    EXPECT_EQ(loaded[1].Name, "BLUEPYEFE_99111002.NWB Electrode 1 stimulus");
    EXPECT_EQ(loaded[1].List.size(), 16U);
}

// Two electrodes, responses and stimuli, int16 and float32 data, starting times out of the
// order of the names and names that sort naturally: four boxes in electrode order, the
// responses' box before the stimuli's, each block ordered by its start, then its name.
TEST(TNwbFileReader, BoxesPerElectrodeAndKindInTimeAndNameOrder) {
    TTempDir dir;
    const auto path = dir / "cell.nwb";
    TNwbFixture fixture;
    fixture.Series = {
        Series("sweep_10", "Electrode 2", false, 1.0, {10, 20, 30}),
        Series("sweep_9", "Electrode 2", false, 1.0, {1, 2, 3}),
        Series("sweep_2", "Electrode 10", false, 0.5, {4, 5, 6}),
        Series("sweep_1", "Electrode 10", false, 2.0, {7, 8, 9}),
        Series("stim_1", "Electrode 2", true, 0.0, {-1, 0, 1}),
        Series("sweep_3", "Electrode 2", false, 0.0, {0, 0, 0}),
    };
    for (TNwbFixtureSeries& s : fixture.Series) {
        s.Stored = H5T_STD_I16LE;
        s.Conversion = s.Stimulus ? 1e-12 : 1e-3; // the counts are pA and mV
    }
    fixture.Series[0].Stored = H5T_IEEE_F32LE; // one series of reals: the box is scaled
    WriteNwbFixture(path, fixture);

    TNwbFileReader reader;
    const TRecordingSummary summary = reader.Summary(path);
    ASSERT_EQ(summary.Channels.size(), 3U);
    EXPECT_EQ(summary.Channels[0].Name, "Electrode 2");
    EXPECT_EQ(summary.Channels[1].Name, "Electrode 2 stimulus");
    EXPECT_EQ(summary.Channels[2].Name, "Electrode 10");
    EXPECT_EQ(summary.Channels[0].Blocks, 3);
    EXPECT_EQ(summary.Channels[1].Blocks, 1);
    EXPECT_EQ(summary.Channels[2].Blocks, 2);
    EXPECT_EQ(summary.Channels[1].Unit, "pA");
    // Counts kept where every series is int16 with one conversion (stored as a 32-bit real).
    EXPECT_DOUBLE_EQ(summary.Channels[1].UnitsPerCount, static_cast<float>(1e-12) * 1e12);
    EXPECT_DOUBLE_EQ(summary.Channels[2].UnitsPerCount, static_cast<float>(1e-3) * 1e3);
    EXPECT_NEAR(summary.Channels[0].UnitsPerCount, 30.0 / 32767, 1e-6 * 30.0 / 32767);
    EXPECT_TRUE(summary.FloatSamples);
    // Distinct starting times: 0, 0.5, 1 and 2 s.
    EXPECT_EQ(summary.Description, "NWB 2.4.0, 3 boxes, 4 sweeps");

    const TBlockList blocks = ReadAll(path);
    std::vector<std::string> order;
    for (const auto& block : blocks) order.push_back(block->Channel->Name + ":" + block->Comment);
    EXPECT_EQ(order,
              (std::vector<std::string>{"Electrode 2:sweep_3", "Electrode 2:sweep_9",
                                        "Electrode 2:sweep_10", "Electrode 2 stimulus:stim_1",
                                        "Electrode 10:sweep_2", "Electrode 10:sweep_1"}));
    EXPECT_EQ(blocks[4]->Values()[0], 4);
    EXPECT_EQ(blocks[3]->Values()[0], -1);
    EXPECT_NEAR(ValuesOf(*blocks[3])[2], 1.0, 1e-6);
    const std::vector<double> scaled = ValuesOf(*blocks[2]);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(scaled[k], 10.0 * static_cast<double>(k + 1), 30.0 / 32767);
    EXPECT_EQ(blocks[2]->Values()[2], 32767);

    const std::vector<TBox> boxes = LoadBoxes(path, {});
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_EQ(boxes[1].Name, "CELL.NWB Electrode 2 stimulus");
    EXPECT_EQ(boxes[2].List.size(), 2U);
}

// value = data x conversion + offset in SI units; volts and amperes shown as mV and pA, other
// units as stored; integers other than int16 and reals of either size scaled to 16 bits.
TEST(TNwbFileReader, ScalesEveryStorageToTheShownUnit) {
    struct Case {
        const char* name;
        hid_t stored;
        std::string unit;
        double conversion, offset;
        const char* shownUnit;
        double factor;
    };
    const Case cases[] = {
        {"int16 volts", H5T_STD_I16LE, "volts", 0.5e-3, 0.25e-3, "mV", 1e3},
        {"int16 big-endian", H5T_STD_I16BE, "V", 2e-3, 0, "mV", 1e3},
        {"int32 amperes", H5T_STD_I32LE, "amperes", 1e-12, 5e-12, "pA", 1e12},
        {"uint16", H5T_STD_U16LE, "A", 1e-12, -1e-9, "pA", 1e12},
        {"float64", H5T_IEEE_F64LE, "volts", 1.0, 0, "mV", 1e3},
        {"float32 other unit", H5T_IEEE_F32LE, "degC", 0.1, 20, "degC", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> stored = c.stored == H5T_STD_U16LE
                                               ? std::vector<double>{0, 1, 2, 300, 65535}
                                               : std::vector<double>{-300, -1, 0, 2, 1000};
        TTempDir dir;
        const auto path = dir / "s.nwb";
        TNwbFixture fixture;
        fixture.Series[0].Values = stored;
        fixture.Series[0].Stored = c.stored;
        fixture.Series[0].Unit = c.unit;
        fixture.Series[0].Conversion = c.conversion;
        fixture.Series[0].Offset = c.offset;
        WriteNwbFixture(path, fixture);
        const TRecordingSummary summary = TNwbFileReader().Summary(path);
        ASSERT_EQ(summary.Channels.size(), 1U);
        EXPECT_EQ(summary.Channels[0].Unit, c.shownUnit);
        const bool counts = c.stored == H5T_STD_I16LE || c.stored == H5T_STD_I16BE;
        EXPECT_EQ(summary.FloatSamples, !counts);
        const TBlockList blocks = ReadAll(path);
        ASSERT_EQ(blocks.size(), 1U);
        const double step = summary.Channels[0].UnitsPerCount;
        const std::vector<double> values = ValuesOf(*blocks[0]);
        // The conversion and offset are stored as 32-bit reals.
        const double conversion = static_cast<float>(c.conversion);
        const double offset = static_cast<float>(c.offset);
        for (std::size_t k = 0; k < stored.size(); ++k) {
            const double expected = (stored[k] * conversion + offset) * c.factor;
            EXPECT_NEAR(values[k], expected, counts ? 1e-9 * std::fabs(expected) : step / 2 + 1e-12)
                << k;
        }
        if (counts) {
            EXPECT_EQ(blocks[0]->Values()[0], stored[0]);
            EXPECT_DOUBLE_EQ(step, conversion * c.factor);
            EXPECT_DOUBLE_EQ(summary.Channels[0].Offset, offset * c.factor);
        }
    }
}

// Block times are the session's start plus the series' start; the session's date is its local
// date and time as written; regular timestamps stand for a starting time and a rate.
TEST(TNwbFileReader, TimesFromTheSessionStartAndTheSeries) {
    TTempDir dir;
    const auto path = dir / "t.nwb";
    TNwbFixture fixture;
    fixture.SessionStart = "2021-03-04T05:06:07.250+02:00";
    fixture.Series = {Series("a", "E", false, 1.5, {1, 2, 3, 4}),
                      Series("b", "E", false, 0, {1, 2, 3, 4})};
    fixture.Series[0].RateHz = 20000;
    // 2 kHz, written as sums of an interval that is no binary fraction.
    for (int k = 0; k < 4; ++k) fixture.Series[1].Timestamps.push_back(10.0 + k * 0.0005);
    WriteNwbFixture(path, fixture);
    const double start = RecordingDateTime(2021, 3, 4, ((5 * 60 + 6) * 60 + 7.25) * 1000);
    const TRecordingSummary summary = TNwbFileReader().Summary(path);
    EXPECT_DOUBLE_EQ(summary.Start, start);
    EXPECT_EQ(summary.Channels[0].RateHz, 20000);
    const TBlockList blocks = ReadAll(path);
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[0]->Comment, "a");
    EXPECT_DOUBLE_EQ(blocks[0]->Time, start + 1.5 / 86400);
    EXPECT_DOUBLE_EQ(blocks[0]->Duration, 0.15);
    EXPECT_DOUBLE_EQ(blocks[1]->Time, start + 10.0 / 86400);
    EXPECT_DOUBLE_EQ(blocks[1]->Duration, 1.5);

    // Without a valid date, the blocks have no time of day.
    fixture.SessionStart = "yesterday";
    WriteNwbFixture(path, fixture);
    EXPECT_TRUE(std::isnan(TNwbFileReader().Summary(path).Start));
    EXPECT_TRUE(std::isnan(ReadAll(path)[0]->Time));
}

// The 2.2 sweep table and the 2.4 intracellular-recordings tables only list the series: either
// file reads as the one without tables. Sweeps are the distinct sweep numbers where every series
// has one.
TEST(TNwbFileReader, ReadsTheSeriesWhateverTablesListThem) {
    TNwbFixture fixture;
    fixture.Series = {Series("r1", "E1", false, 0, {1, 2}), Series("s1", "E1", true, 0, {3, 4}),
                      Series("r2", "E1", false, 1, {5, 6}), Series("s2", "E1", true, 1, {7, 8}),
                      Series("r3", "E2", false, 0, {9, 9})};
    const int sweeps[] = {1, 1, 2, 2, 1};
    for (std::size_t i = 0; i < fixture.Series.size(); ++i)
        fixture.Series[i].SweepNumber = sweeps[i];
    TTempDir dir;
    WriteNwbFixture(dir / "plain.nwb", fixture);
    const TBlockList plain = ReadAll(dir / "plain.nwb");
    ASSERT_EQ(plain.size(), 5U);
    for (const auto& [name, tables, version] :
         {std::tuple{"sweep table", ENwbTables::SweepTable, "2.2.5"},
          std::tuple{"recordings tables", ENwbTables::Recordings, "2.5.0"}}) {
        SCOPED_TRACE(name);
        fixture.Tables = tables;
        fixture.Version = version;
        const auto path = dir / "tables.nwb";
        WriteNwbFixture(path, fixture);
        const TRecordingSummary summary = TNwbFileReader().Summary(path);
        EXPECT_EQ(summary.Description, "NWB " + std::string(version) + ", 3 boxes, 2 sweeps");
        const TBlockList blocks = ReadAll(path);
        ASSERT_EQ(blocks.size(), plain.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            EXPECT_TRUE(SameBlock(*blocks[i], *plain[i])) << i;
    }
}

// One electrode in current clamp and in voltage clamp: its responses in volts and in amperes are
// two boxes, each named with its unit.
TEST(TNwbFileReader, AnElectrodeOfTwoUnitsGivesABoxPerUnit) {
    TTempDir dir;
    const auto path = dir / "modes.nwb";
    TNwbFixture fixture;
    fixture.Series = {Series("cc", "E", false, 0, {1, 2}), Series("vc", "E", false, 1, {3, 4}),
                      Series("cc2", "E", false, 2, {5, 6})};
    fixture.Series[1].Type = "VoltageClampSeries";
    fixture.Series[1].Unit = "amperes";
    WriteNwbFixture(path, fixture);
    const TRecordingSummary summary = TNwbFileReader().Summary(path);
    ASSERT_EQ(summary.Channels.size(), 2U);
    EXPECT_EQ(summary.Channels[0].Name, "E (mV)");
    EXPECT_EQ(summary.Channels[0].Blocks, 2);
    EXPECT_EQ(summary.Channels[1].Name, "E (pA)");
    EXPECT_EQ(summary.Channels[1].Unit, "pA");
}

// What the reader takes besides the plain layout: texts of fixed length (space- or
// null-padded), data of one column in two dimensions, a series linked into /acquisition, an
// electrode reached by a hard link, a file without an offset, IZero series, deflated chunks,
// and a root that says NWBFile without a version.
TEST(TNwbFileReader, TakesTheVariantsOfTheLayout) {
    const std::vector<double> values{1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        std::function<void(TNwbFixture&)> fixture;
        std::function<void(THdf5Writer&)> edit;
    };
    const std::string data = "/acquisition/sweep_1/data";
    const std::vector<Case> cases{
        {"fixed-length texts",
         {},
         [&](THdf5Writer& w) {
             w.TextAttribute(data, "unit", "volts   ", true);
             w.TextAttribute("/acquisition/sweep_1", "neurodata_type", "CurrentClampSeries", true);
             w.TextAttribute("/", "nwb_version", std::string("2.4.0\0\0", 7), true);
         }},
        {"one column",
         {},
         [&](THdf5Writer& w) {
             w.Remove(data);
             w.Values(data, H5T_IEEE_F32LE, {5, 1}, values);
             w.NumberAttribute(data, "conversion", 1.0);
             w.TextAttribute(data, "unit", "volts");
         }},
        {"linked series",
         {},
         [&](THdf5Writer& w) {
             w.Group("/processing/cell");
             H5Lmove(w.File(), "/acquisition/sweep_1", w.File(), "/processing/cell/sweep_1",
                     H5P_DEFAULT, H5P_DEFAULT);
             w.SoftLink("/acquisition/sweep_1", "/processing/cell/sweep_1");
         }},
        {"hard electrode link",
         {},
         [&](THdf5Writer& w) {
             w.Remove("/acquisition/sweep_1/electrode");
             w.HardLink("/acquisition/sweep_1/electrode",
                        "/general/intracellular_ephys/Electrode 1");
         }},
        {"no offset", [](TNwbFixture& f) { f.Series[0].WithOffset = false; }, {}},
        {"izero", [](TNwbFixture& f) { f.Series[0].Type = "IZeroClampSeries"; }, {}},
        {"deflated chunks",
         [](TNwbFixture& f) {
             f.Series[0].ChunkRows = 2;
             f.Series[0].Deflate = true;
         },
         {}},
        {"NWBFile without version", {}, [](THdf5Writer& w) { H5Adelete(w.File(), "nwb_version"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        const auto path = dir / "v.nwb";
        TNwbFixture fixture;
        fixture.Series[0].Values = values;
        if (c.fixture) c.fixture(fixture);
        WriteNwbFixture(path, fixture, c.edit);
        const TRecordingSummary summary = TNwbFileReader().Summary(path);
        ASSERT_EQ(summary.Channels.size(), 1U);
        EXPECT_EQ(summary.Channels[0].Name, "Electrode 1");
        EXPECT_EQ(summary.Channels[0].Unit, "mV");
        EXPECT_EQ(summary.Version, std::string(c.name) == "NWBFile without version" ? "" : "2.4.0");
        const TBlockList blocks = ReadAll(path);
        ASSERT_EQ(blocks.size(), 1U);
        const std::vector<double> read = ValuesOf(*blocks[0]);
        const double step = summary.Channels[0].UnitsPerCount;
        ASSERT_EQ(read.size(), values.size());
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_NEAR(read[k], values[k] * 1e3, step / 2 + 1e-9);
    }
}

// The batch tool reads parts of one file on several threads with one reader: every part gives
// the blocks the whole read gave, whether the HDF5 library is thread-safe or not.
TEST(TNwbFileReader, PartsReadSideBySide) {
    TTempDir dir;
    const auto path = dir / "many.nwb";
    TNwbFixture fixture;
    fixture.Series.clear();
    for (int i = 0; i < 24; ++i) {
        std::vector<double> values(3000);
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = std::sin(0.01 * static_cast<double>(k) + i) * (i + 1);
        TNwbFixtureSeries s =
            Series("sweep_" + std::to_string(i), i % 2 ? "E2" : "E1", i % 3 == 0, i, values);
        s.ChunkRows = 500;
        s.Deflate = true;
        if (i % 4 == 1) s.Stored = H5T_STD_I16LE;
        fixture.Series.push_back(s);
    }
    WriteNwbFixture(path, fixture);
    const TBlockList whole = ReadAll(path);
    ASSERT_EQ(whole.size(), 24U);
    TNwbFileReader reader;
    std::vector<std::thread> threads;
    std::vector<int> mismatches(6, 0), visited(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                reader.ForEachBlock(path, t * 4, t * 4 + 4, [&](std::int64_t i, TBlock& block) {
                    ++visited[static_cast<std::size_t>(t)];
                    if (!SameBlock(block, *whole[static_cast<std::size_t>(i)]))
                        ++mismatches[static_cast<std::size_t>(t)];
                });
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(visited[static_cast<std::size_t>(t)], 12);
        EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0);
    }
    // Debian's library is built thread-safe (it serialises its calls itself); one built without
    // it relies on the reader's lock.
    RecordProperty("hdf5_thread_safe", THdf5Lock::LibraryIsThreadSafe() ? "yes" : "no");
}
