// Repaint speed of the box grid view: a 20 x 20 grid of synthetic blocks rendered offscreen into
// an image, for a box of 400 blocks, for a box of 100,000 blocks scrolled to its middle, and for
// 400 long blocks of 200,000 samples; the first grid of a long recording held in memory; and the
// sweep window on a block of 1.9 million samples: opened and first drawn, then a zoom or pan step
// drawn anew.
#include "core/datafiles/oskan/OskanRecord.h"
#include "core/datafiles/oskan/SynthRecording.h"
#include "core/session/TSession.h"
#include "gui/sweep/TSweepView.h"
#include "gui/sweep/TSweepWindow.h"
#include "gui/view/TBoxer.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdint>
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

// A long synthetic sweep: noise of a few counts on a slow wave, with a spike every 9973 samples,
// different for every seed.
std::unique_ptr<TBlock> LongBlock(int samples, std::uint32_t seed, double durationMs) {
    auto block = std::make_unique<TBlock>();
    block->Duration = durationMs;
    block->Scale = 10;
    block->Time = 0.5;
    block->SetCapacity(samples);
    std::uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < samples; ++i) {
        x = x * 1664525u + 1013904223u;
        const int wave = static_cast<int>(300 * ((i / 1000 + seed) % 7)) - 900;
        const int noise = static_cast<int>(x >> 26) - 32;
        const int spike = (i + static_cast<int>(seed)) % 9973 == 0 ? 1800 : 0;
        block->Add(static_cast<std::int16_t>(wave + noise + spike));
    }
    return block;
}

// Repaints of the 20 x 20 grid of list; with scroll, each one a block further on or back, so that
// every block shows in another column of cells than at the repaint before.
void RepaintList(benchmark::State& state, TBlockList& list, bool scroll) {
    TBoxer boxer;
    boxer.resize(1920, 1080);
    boxer.SetLayout(20, 20);
    boxer.SetShowGrid(true);
    boxer.SetBlocks(&list);
    QImage image(boxer.size(), QImage::Format_RGB32);
    boxer.render(&image); // fonts, glyph caches and the blocks' summaries made
    int position = 0;
    for (auto _ : state) {
        if (scroll) boxer.ScrollBar()->setValue(position ^= 1);
        boxer.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = 400;
}

// 401 blocks of 200,000 samples (20 s at 100 us each), different from each other.
TBlockList& LongBlocks() {
    static TBlockList list = [] {
        TBlockList blocks;
        for (int i = 0; i < 401; ++i)
            blocks.push_back(LongBlock(200000, static_cast<std::uint32_t>(i), 19999.9));
        return blocks;
    }();
    return list;
}

// The grid of 400 of them: a repaint reads the pixel columns each block keeps, not its samples.
void BM_Repaint400LongBlocks(benchmark::State& state) {
    TBlockList& list = LongBlocks();
    std::unique_ptr<TBlock> extra = std::move(list.back()); // 400 blocks: no scroll bar
    list.pop_back();
    RepaintList(state, list, false);
    list.push_back(std::move(extra));
}
// Scrolled by a block before each repaint: every block is drawn in new pixel columns, from the
// extremes of runs of its samples and the samples at the columns' ends.
void BM_Repaint400LongBlocksScrolled(benchmark::State& state) {
    RepaintList(state, LongBlocks(), true);
}

// From handing the grid a box of a long recording to the grid drawn: the first paint, which also
// makes the summaries. The recording, 1.2 million samples at 100 us, held in memory as one block
// (range 0) or cut into 1000 ms blocks of 10,000 samples (range 1000).
void BM_FirstGridLongRecording(benchmark::State& state) {
    const int segment = static_cast<int>(state.range(0)) * 10; // samples per block at 100 us
    const int total = 1200000;
    TBlockList recording;
    for (int first = 0; first<total; first += segment> 0 ? segment : total) {
        const int n = segment > 0 ? std::min(segment, total - first) : total;
        recording.push_back(LongBlock(n, static_cast<std::uint32_t>(first), (n - 1) * 0.1));
    }
    TBoxer boxer;
    boxer.resize(1920, 1080);
    boxer.SetLayout(5, 5); // the program's first layout
    QImage image(boxer.size(), QImage::Format_RGB32);
    boxer.render(&image);
    for (auto _ : state) {
        state.PauseTiming();
        TBlockList list; // copies, without summaries
        for (const auto& block : recording) {
            list.push_back(std::make_unique<TBlock>());
            list.back()->Assign(*block);
        }
        state.ResumeTiming();
        boxer.SetBlocks(&list);
        boxer.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        boxer.SetBlocks(nullptr);
        list.clear();
        state.ResumeTiming();
    }
    state.counters["blocks"] = static_cast<double>(recording.size());
}

// The sweep window's size in these cases, pixels.
constexpr int kSweepWidth = 1600;
constexpr int kSweepHeight = 900;
constexpr int kSweepSamples = 1900000;

// From the command that opens the window to its first picture: the window made on a block
// without its summary (a copy, as a block just read), and drawn whole, the side table included.
void BM_SweepOpen(benchmark::State& state) {
    const std::unique_ptr<TBlock> source = LongBlock(kSweepSamples, 7, (kSweepSamples - 1) * 0.1);
    TSweepWindow::SetPlacementHooks({});
    for (auto _ : state) {
        state.PauseTiming();
        TSession session;
        TBlockList list;
        list.push_back(std::make_unique<TBlock>());
        list.back()->Assign(*source);
        session.Boxes().AddResultBox("LONG", std::move(list));
        state.ResumeTiming();
        auto* window = new TSweepWindow(session, 1, 0, {});
        window->resize(kSweepWidth, kSweepHeight);
        const QPixmap picture = window->grab();
        benchmark::DoNotOptimize(picture.cacheKey());
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    state.counters["samples"] = kSweepSamples;
}

// One step of the wheel (in and out by turns, the whole sweep in sight or nearly) or of a drag
// (right and left by turns, zoomed in to a tenth, so that each step brings new samples into sight)
// on the open window, and the drawing repainted at once.
void SweepStep(benchmark::State& state, bool zoom) {
    TSession session;
    TBlockList list;
    list.push_back(LongBlock(kSweepSamples, 7, (kSweepSamples - 1) * 0.1));
    session.Boxes().AddResultBox("LONG", std::move(list));
    TSweepWindow::SetPlacementHooks({});
    TSweepWindow window(session, 1, 0, {});
    window.resize(kSweepWidth, kSweepHeight);
    window.grab(); // the summary made, the fonts warm
    TSweepView* view = window.SweepView();
    if (!zoom) view->ZoomTimeAt(0.1, view->PlotArea().center().x());
    QImage image(view->size(), QImage::Format_RGB32);
    view->render(&image);
    const int x = view->PlotArea().left() + view->PlotArea().width() / 3;
    bool back = false;
    for (auto _ : state) {
        if (zoom) {
            view->ZoomTimeAt(back ? 1.0 / TSweepView::kNotchZoom : TSweepView::kNotchZoom, x);
        } else {
            view->PanBy(back ? -40 : 40, 0);
        }
        back = !back;
        view->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["columns"] = view->PlotArea().width();
}
void BM_SweepZoomStep(benchmark::State& state) {
    SweepStep(state, true);
}
void BM_SweepPanStep(benchmark::State& state) {
    SweepStep(state, false);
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

BENCHMARK(BM_Repaint400LongBlocks)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Repaint400LongBlocksScrolled)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstGridLongRecording)
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_Repaint400ColdText)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_SweepOpen)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SweepZoomStep)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SweepPanStep)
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
