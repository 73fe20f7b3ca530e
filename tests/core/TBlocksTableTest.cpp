// The blocks table written in bands on several threads: the same bytes as one line after another
// for every way of cutting it up, the lines reported in order, and the faults that stop it.
#include "core/export/TBlocksTable.h"
#include "AbfFixture.h"
#include "core/base/Errors.h"
#include "core/datafiles/ReaderFor.h"
#include "core/export/BlocksExport.h"
#include "core/export/ExportPreparation.h"
#include "core/export/TCellWriter.h"
#include "core/model/TimeOfDay.h"
#include "support/ExportFixtures.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace {

// blocks blocks of samples samples, values spread over the whole range, a few of millions.
TExpoList Blocks(int blocks, int samples, double scale = 10) {
    TExpoList list;
    for (int b = 0; b < blocks; ++b) {
        std::vector<std::int16_t> values;
        for (int i = 0; i < samples; ++i)
            values.push_back(static_cast<std::int16_t>((i * 7919 + b * 104729) % 65536 - 32768));
        list.push_back(MakeExpoBlock(values, 100, b % 97 == 5 ? 1e7 : scale,
                                     DayTime(b % 24, b % 60, 7), "block " + std::to_string(b),
                                     2 * b + 1));
    }
    return list;
}

// The table line after line, as the export wrote it before it was cut into bands.
std::string LineByLine(const TExpoList& list, const TViewSettings& settings,
                       const TExportOptions& options, const TTextFormat& format) {
    std::ostringstream out;
    TCellWriter cells(out, format);
    const int n = list.front().Count();
    cells.TextCell(options.ExportRowTitle == 0 ? "NN" : "ms");
    for (const TExpoBlock& block : list) {
        if (options.ExportBlockTitle == 1)
            cells.IntegerCell(block.NumberInBox);
        else if (options.ExportBlockTitle == 2)
            cells.Raw(std::string_view(block.Comment).substr(0, 9));
        else
            cells.TextCell(FormatTimeOfDay(block.Time, format.TimePattern.c_str()));
    }
    cells.EndLine();
    std::vector<TViewValues> views;
    for (const TExpoBlock& block : list) views.emplace_back(block, settings);
    for (int j = 0; j < n; ++j) {
        if (options.ExportRowTitle == 0)
            cells.IntegerCell(j);
        else
            cells.RealCell(Divide(j + 1, n) * list.front().Duration);
        for (std::size_t b = 0; b < list.size(); ++b) cells.RealCell(views[b](list[b].Items()[j]));
        cells.EndLine();
    }
    cells.Flush();
    return out.str();
}

std::string Table(const TBlocksTableSource& source, const TExpoList& list,
                  const TViewSettings& settings, const TExportOptions& options,
                  const TTextFormat& format, unsigned threads, std::size_t bandBytes,
                  int* lines = nullptr) {
    std::ostringstream out;
    TBlocksTableRun run;
    run.Threads = threads;
    run.BandBytes = bandBytes;
    run.LineDone = [lines] {
        if (lines != nullptr) ++*lines;
    };
    WriteBlocksTable(out, source, {list.front().Count(), list.front().Duration}, settings, options,
                     format, run);
    return out.str();
}

// A source that fails or changes at one column, read on any thread.
class TFaultySource : public TBlocksTableSource {
public:
    TFaultySource(const TExpoList& list, std::int64_t column, bool changes)
        : m_List(list), m_Column(column), m_Changes(changes) {}
    std::int64_t Columns() const override { return static_cast<std::int64_t>(m_List.size()); }
    void Read(std::int64_t first, std::int64_t last, const TColumnVisit& visit) const override {
        for (std::int64_t c = first; c < last; ++c) {
            const TExpoBlock& block = m_List[static_cast<std::size_t>(c)];
            if (c == m_Column && ++m_Reads > 1) {
                if (!m_Changes) throw EInOutError("sweep.dat: Input/output error");
                TExpoBlock other = block;
                other.Duration += 1;
                visit(c, other.NumberInBox, other);
                continue;
            }
            visit(c, block.NumberInBox, block);
        }
    }

private:
    const TExpoList& m_List;
    std::int64_t m_Column;
    bool m_Changes;
    mutable std::atomic<int> m_Reads{0};
};

} // namespace

TEST(TBlocksTable, EveryCutGivesTheBytesOfOneLineAfterAnother) {
    const TViewSettings settings[] = {{dvReal, MakeFrameSpan(1, 10), MakeFrameSpan(11, 40)},
                                      {dvLine, MakeFrameSpan(1, 10), MakeFrameSpan(11, 40)},
                                      {dvNorP, MakeFrameSpan(0, 30), MakeFrameSpan(31, 90)}};
    // Bands of one row, of a few rows, of several tiles, and the whole table in one band.
    const struct {
        int Blocks, Samples;
        std::vector<std::size_t> BandBytes;
    } shapes[] = {{300, 501, {1, 50000, 1 << 20, 16 << 20}},
                  {20000, 6, {1, 300000, 16 << 20}},
                  {3, 30000, {50000, 16 << 20}},
                  {1, 70000, {50000, 16 << 20}}};
    for (const auto& shape : shapes) {
        const TExpoList list = Blocks(shape.Blocks, shape.Samples);
        const TExpoListSource source(list);
        for (std::size_t v = 0; v < std::size(settings); ++v) {
            TExportOptions options;
            options.ExportBlockTitle = static_cast<int>(v);
            options.ExportRowTitle = static_cast<int>(v % 2);
            const TTextFormat format = v == 1 ? TTextFormat{",", "%H.%M.%S"} : TTextFormat{};
            const std::string expected = LineByLine(list, settings[v], options, format);
            for (const std::size_t bandBytes : shape.BandBytes)
                for (const unsigned threads : {1u, 2u, 7u}) {
                    int lines = 0;
                    EXPECT_EQ(Table(source, list, settings[v], options, format, threads, bandBytes,
                                    &lines),
                              expected)
                        << shape.Blocks << "x" << shape.Samples << " view " << v << " band "
                        << bandBytes << " threads " << threads;
                    EXPECT_EQ(lines, shape.Samples + 1);
                }
        }
    }
}

TEST(TBlocksTable, AFaultStopsEveryThreadAndPassesOn) {
    const TExpoList list = Blocks(400, 501);
    const TViewSettings real{dvReal, MakeFrameSpan(1, 10), MakeFrameSpan(11, 40)};
    for (const unsigned threads : {1u, 4u}) {
        // A read that fails in a later band, a block that is not what it was, a line that the
        // meter stops.
        for (const bool changes : {false, true}) {
            const TFaultySource source(list, 333, changes);
            try {
                Table(source, list, real, {}, {}, threads, 100000);
                ADD_FAILURE() << "no fault";
            } catch (const EInOutError& e) {
                EXPECT_FALSE(changes);
                EXPECT_STREQ(e.what(), "sweep.dat: Input/output error");
            } catch (const EExportError& e) {
                EXPECT_TRUE(changes);
                EXPECT_STREQ(e.what(), "the file changed while it was read");
            }
        }
        std::ostringstream out;
        TBlocksTableRun run;
        run.Threads = threads;
        run.BandBytes = 100000;
        int lines = 0;
        run.LineDone = [&lines] {
            if (++lines == 250) throw std::runtime_error("cancelled");
        };
        EXPECT_THROW(WriteBlocksTable(out, TExpoListSource(list), {501, 100}, real, {}, {}, run),
                     std::runtime_error);
        EXPECT_EQ(lines, 250);
        // A stream that fails.
        out.setstate(std::ios::badbit);
        run.LineDone = {};
        EXPECT_THROW(WriteBlocksTable(out, TExpoListSource(list), {501, 100}, real, {}, {}, run),
                     EInOutError);
    }
}

// The row times of a recording with a sample interval are its samples' own, 0 .. (N - 1) x dt, the
// times of the CSV table; Oskan blocks keep (j + 1) / N x Duration.
TEST(BlocksTable, RowTimesOfARecordingWithASampleIntervalAreTheSamplesOwn) {
    TTempDir dir;
    TAbfFixture f;
    f.IntervalUs = 40.0F; // 0.04 ms
    f.Episodes = 2;
    for (int i = 0; i < 2 * 300; ++i) f.Counts.push_back(static_cast<std::int16_t>(i));
    WriteAbfFixture(dir / "r.abf", f);
    TBlockList box;
    ReaderFor(dir / "r.abf")->ReadBlocks(dir / "r.abf", box);
    TExpoList list;
    PrepareExport(box, list);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list.front().Count(), 300);

    TExportOptions options;
    options.ExportRowTitle = 1; // "Time"
    std::ostringstream out;
    ExportBlocks(out, "r.txt", {}, list, options);
    std::vector<std::string> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) rows.push_back(line.substr(0, 10));
    ASSERT_EQ(rows.size(), 301u);
    EXPECT_EQ(rows[1], "      0.00");
    EXPECT_EQ(rows[2], "      0.04");
    EXPECT_EQ(rows[301 - 1], "     11.96");
    for (int j = 0; j < 300; ++j) {
        std::ostringstream cell;
        TCellWriter writer(cell, {});
        writer.RealCell(list.front().TimeOf(j));
        writer.Flush();
        ASSERT_EQ(rows[static_cast<std::size_t>(j) + 1], cell.str().substr(0, 10)) << j;
    }

    // The same blocks without their channel, as Oskan blocks are, keep the old row times.
    for (TExpoBlock& block : list) block.Channel.reset();
    std::ostringstream oskan;
    ExportBlocks(oskan, "r.txt", {}, list, options);
    EXPECT_EQ(oskan.str().substr(oskan.str().find('\n') + 1, 10), "      0.04");
}
