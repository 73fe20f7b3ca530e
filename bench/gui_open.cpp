// Opening a recording to a drawn grid, offscreen: the main window made with the file on its
// command line, shown and painted once. The ABF samples: a gap-free recording of 1.9 million
// samples (cut into 192 blocks of 1000 ms) and a 4-channel episodic file; and 1.2 million samples
// kept as one block (segment 0). Target: 0.3 s each.
#include "app/TMainForm.h"

#include "gui/view/TBoxer.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <fstream>

#include <unistd.h>

namespace {

std::filesystem::path SampleFile(const char* name) {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "data" / name;
}

const char* const kFiles[] = {"File_axon_1.abf", "f1.abf", "File_axon_1.abf"};

void BM_OpenToDrawnGrid(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tervako-bench-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const bool whole = state.range(0) == 2;
    if (whole) {
        std::ofstream ini(dir / "t.ini");
        ini << "[Options]\nSegment(ms)=0\n";
    }
    const QString file = QString::fromStdString(SampleFile(kFiles[state.range(0)]).string());
    for (auto _ : state) {
        auto form = std::make_unique<TMainForm>(
            TProgramFiles{dir / "t.ini", dir / "t.frs", dir.string() + "/"}, QStringList{file});
        form->resize(800, 600);
        form->show();
        QImage image(form->Boxes->size(), QImage::Format_RGB32);
        form->Boxes->render(&image);
        benchmark::DoNotOptimize(image.bits());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    state.SetLabel(kFiles[state.range(0)] + std::string(whole ? " as one block" : ""));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenToDrawnGrid)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tervako");
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
