// Export benchmarks: real-cell formatting, and whole frames and blocks exports of a synthetic box.
#include "core/datafiles/oskan/OskanRecord.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/export/BlocksExport.h"
#include "core/export/FramesExport.h"
#include "core/export/TBlocksTable.h"
#include "core/export/TCellWriter.h"
#include "core/frames/TFrameSet.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <sstream>
#include <streambuf>

namespace {

TExpoList SynthBox(std::int64_t blocks) {
    TSynthOptions options;
    options.Blocks = blocks;
    TExpoList list(static_cast<std::size_t>(blocks));
    std::uint8_t bytes[kRecordSize];
    for (std::int64_t i = 0; i < blocks; ++i) {
        EncodeOskanRecord(SynthRecord(options, i), bytes);
        DecodeOskanRecord(bytes, list[static_cast<std::size_t>(i)]);
        list[static_cast<std::size_t>(i)].NumberInBox = i + 1;
    }
    return list;
}

// Values spread like exported ones: small physical values and a few large ones.
void BM_RealCells(benchmark::State& state) {
    std::ostringstream sink;
    TCellWriter cells(sink, {});
    double values[1024];
    for (int i = 0; i < 1024; ++i) values[i] = (i - 512) * 0.0137 * (i % 7 == 0 ? 1000 : 1);
    for (auto _ : state) {
        for (const double v : values) cells.RealCell(v);
        benchmark::DoNotOptimize(cells.Pending().data());
        cells.DiscardPending();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_RealCells);

// The same values through the library's fixed-point formatting alone, as the cells were made
// before they were made from their hundredths.
void BM_RealCellsLibrary(benchmark::State& state) {
    double values[1024];
    for (int i = 0; i < 1024; ++i) values[i] = (i - 512) * 0.0137 * (i % 7 == 0 ? 1000 : 1);
    std::string out;
    for (auto _ : state) {
        for (const double v : values) {
            char digits[400];
            const auto r =
                std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2);
            out.append(digits, r.ptr);
        }
        benchmark::DoNotOptimize(out.data());
        out.clear();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_RealCellsLibrary);

void BM_RealCellsComma(benchmark::State& state) {
    std::ostringstream sink;
    TCellWriter cells(sink, {",", "%H:%M:%S"});
    double values[1024];
    for (int i = 0; i < 1024; ++i) values[i] = (i - 512) * 0.0137;
    for (auto _ : state) {
        for (const double v : values) cells.RealCell(v);
        benchmark::DoNotOptimize(cells.Pending().data());
        cells.DiscardPending();
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_RealCellsComma);

// Five enabled measurement frames of the five kinds over 10,000 blocks, into memory.
void BM_FramesExport10000(benchmark::State& state) {
    const TExpoList list = SynthBox(10000);
    TFrameSet frames = DefaultFrameSet();
    frames.SetCount(7);
    for (int k = 2; k < 7; ++k) frames.Frame(k).Kind = static_cast<std::uint8_t>(k - 2);
    const TExportOptions options;
    for (auto _ : state) {
        std::ostringstream out;
        benchmark::DoNotOptimize(ExportFrames(out, "SYNTH-F.DAT", frames, list, options, 3000));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramesExport10000)->Unit(benchmark::kMillisecond);

// 100 blocks of 501 samples in the linearised view: 50,100 value cells.
void BM_BlocksExport100(benchmark::State& state) {
    const TExpoList list = SynthBox(100);
    const TViewSettings settings{dvLine, MakeFrameSpan(1, 10), MakeFrameSpan(11, 20)};
    const TExportOptions options;
    for (auto _ : state) {
        std::ostringstream out;
        benchmark::DoNotOptimize(ExportBlocks(out, "SYNTH-L.DAT", settings, list, options));
    }
    state.SetItemsProcessed(state.iterations() * 100 * 501);
}
BENCHMARK(BM_BlocksExport100)->Unit(benchmark::kMillisecond);

// A stream that drops what it is given, as fast as a stream can.
class TNullBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int overflow(int c) override { return c; }
};

// The table of 10,000 blocks of 501 samples (50 MB of text) in the linearised view, formatted
// on state.range(0) threads while this one writes it away.
void BM_BlocksTable10000(benchmark::State& state) {
    const TExpoList list = SynthBox(10000);
    const TViewSettings settings{dvLine, MakeFrameSpan(1, 10), MakeFrameSpan(11, 20)};
    TBlocksTableRun run;
    run.Threads = static_cast<unsigned>(state.range(0));
    TNullBuffer buffer;
    std::ostream out(&buffer);
    for (auto _ : state)
        WriteBlocksTable(out, TExpoListSource(list), {501, list.front().Duration}, settings, {}, {},
                         run);
    state.SetItemsProcessed(state.iterations() * 10000 * 501);
}
BENCHMARK(BM_BlocksTable10000)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
