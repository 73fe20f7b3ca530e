// Repaint speed of the box grid view: a 20 x 20 grid of synthetic blocks rendered offscreen into
// an image, for a box of 400 blocks and for a box of 100,000 blocks scrolled to its middle.
#include "core/datafiles/OskanRecord.h"
#include "core/datafiles/SynthRecording.h"
#include "gui/view/TBoxer.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kDistinctBlocks = 400;

// count blocks of 501 samples; the 400 distinct synthetic records repeat past the first 400.
TBlockList SynthBlocks(int count) {
    TSynthOptions options;
    options.Blocks = kDistinctBlocks;
    std::vector<std::uint8_t> bytes(kRecordSize);
    TBlockList distinct;
    for (int i = 0; i < kDistinctBlocks; ++i) {
        EncodeOskanRecord(SynthRecord(options, i), bytes.data());
        auto block = std::make_unique<TBlock>();
        DecodeOskanRecord(bytes.data(), *block);
        distinct.push_back(std::move(block));
    }
    TBlockList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto block = std::make_unique<TBlock>();
        block->Assign(*distinct[i % kDistinctBlocks]);
        block->Selected = i % 7 == 0;
        list.push_back(std::move(block));
    }
    return list;
}

// One full repaint per iteration of a 1920 x 1080 view, 20 x 20 cells, grid lines, labels with
// the time of day and comments on: every visible curve is computed and drawn anew.
void RepaintGrid(benchmark::State& state, int blocks, TViewType view, bool coldText = false) {
    TBlockList list = SynthBlocks(blocks);
    TBoxer boxer;
    boxer.resize(1920, 1080);
    boxer.SetLayout(20, 20);
    boxer.SetShowGrid(true);
    boxer.SetView(view);
    boxer.SetBlocks(&list);
    boxer.ScrollBar()->setValue(blocks / 2 > kDistinctBlocks ? blocks / 2 : 0);
    QImage image(boxer.size(), QImage::Format_RGB32);
    boxer.render(&image); // fonts and glyph caches warm
    for (auto _ : state) {
        if (coldText) boxer.ClearTextCache();
        boxer.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = 400;
}

void BM_Repaint400Blocks(benchmark::State& state) {
    RepaintGrid(state, 400, dvReal);
}
// One block more than the cells: the same grid with the scroll bar, which the widget paints too.
void BM_Repaint401Blocks(benchmark::State& state) {
    RepaintGrid(state, 401, dvReal);
}
void BM_Repaint100000BlocksMiddle(benchmark::State& state) {
    RepaintGrid(state, 100000, dvReal);
}
void BM_Repaint400BlocksNormalised(benchmark::State& state) {
    RepaintGrid(state, 400, dvNorP);
}

// Every label and comment written anew, as on the first paint of a page.
void BM_Repaint400ColdText(benchmark::State& state) {
    RepaintGrid(state, 400, dvReal, true);
}

} // namespace

BENCHMARK(BM_Repaint400Blocks)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Repaint401Blocks)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Repaint100000BlocksMiddle)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Repaint400BlocksNormalised)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_Repaint400ColdText)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
