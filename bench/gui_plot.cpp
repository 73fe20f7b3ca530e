// Repainting a plot window of 100 curves of 501 points, offscreen; the target is one frame at
// 60 Hz (16 ms).
#include "gui/export/TPlot.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {
TPlotSeries HundredCurves() {
    TPlotSeries data(101);
    for (int j = 0; j < 501; ++j) data[0].Add((j + 1) / 501.0 * 100);
    for (int k = 1; k <= 100; ++k)
        for (int j = 0; j < 501; ++j)
            data[static_cast<std::size_t>(k)].Add(std::sin(j * 0.02 + k) * (1 + k * 0.01));
    return data;
}

// The window's own repaint: paint event and backing store, as the desktop shows it.
void BM_PlotRepaint(benchmark::State& state) {
    TPlot* plot = ShowPlot("bench", HundredCurves());
    plot->resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QCoreApplication::processEvents();
    for (auto _ : state) plot->repaint();
    delete plot;
}
BENCHMARK(BM_PlotRepaint)
    ->Args({410, 300})
    ->Args({1200, 900})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7);

// The same painting into a picture (Save Picture, Copy Picture).
void BM_PlotPicture(benchmark::State& state) {
    TPlot* plot = ShowPlot("bench", HundredCurves());
    plot->resize(1200, 900);
    QCoreApplication::processEvents();
    for (auto _ : state) benchmark::DoNotOptimize(plot->Picture());
    delete plot;
}
BENCHMARK(BM_PlotPicture)->Unit(benchmark::kMillisecond)->Repetitions(7);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
