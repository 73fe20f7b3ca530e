// Opening a recording to a drawn grid, offscreen: the main window made with the file on its
// command line, shown and painted once. The ABF samples: a gap-free recording of 1.9 million
// samples (cut into 192 blocks of 1000 ms) and a 4-channel episodic file; and 1.2 million samples
// kept as one block (segment 0). Target: 0.3 s each. And a large Oskan file (the one named by
// TERVAKO_BENCH_RECORDING, or else a synthetic one of 100,000 blocks), with the memory the program
// then holds for it; target for 1,000,000 blocks: 2 s and 1.3 times the file's size. And the NWB
// sample (two boxes of 16 sweeps of 7,168 samples, deflated reals) when it is on the machine,
// with the memory its boxes hold: targets 0.2 s and 1.5 times its 16-bit samples' bytes.
#include "app/TMainForm.h"

#include "core/datafiles/oskan/SynthRecording.h"
#include "gui/view/TBoxer.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <malloc.h>
#include <memory>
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
        QImage image(form->Boxes()->size(), QImage::Format_RGB32);
        form->Boxes()->render(&image);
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

const std::filesystem::path kNwbSample =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "shared" /
    "formats" / "samples" / "nwb" / "BluePyEfe_99111002.nwb";

// The window made with the NWB sample on its command line, shown and painted once; held is the
// heap it holds beyond the same window without a file, after the grid was drawn.
void BM_OpenNwbSampleToDrawnGrid(benchmark::State& state) {
    if (!std::filesystem::exists(kNwbSample)) {
        state.SkipWithError("the NWB sample is not on this machine");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tervako-bench-open-nwb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const TProgramFiles files{dir / "t.ini", dir / "t.frs", dir.string() + "/"};
    double blockBytes = 0; // what the blocks themselves hold: samples, drawing summaries
    const auto drawn = [&](const QStringList& arguments, double* heap) {
        auto form = std::make_unique<TMainForm>(files, arguments);
        form->resize(800, 600);
        form->show();
        QImage image(form->Boxes()->size(), QImage::Format_RGB32);
        form->Boxes()->render(&image);
        benchmark::DoNotOptimize(image.bits());
        if (heap != nullptr) *heap = static_cast<double>(::mallinfo2().uordblks);
        blockBytes = 0;
        for (const TBlockList* list : form->Session().Boxes().Lists())
            for (const auto& block : *list)
                blockBytes += sizeof(TBlock) + 2.0 * block->Capacity() +
                              static_cast<double>(block->SummaryBytes());
        return form;
    };
    const QStringList withFile{QString::fromStdString(kNwbSample.string())};
    for (auto _ : state) {
        auto form = drawn(withFile, nullptr);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    double empty = 0, loaded = 0;
    drawn({}, &empty).reset();
    drawn(withFile, &loaded).reset();
    // 32 blocks of 7,168 16-bit samples.
    const double sampleBytes = 32 * 7168 * 2.0;
    state.counters["held_per_sample_bytes"] = (loaded - empty) / sampleBytes;
    state.counters["blocks_per_sample_bytes"] = blockBytes / sampleBytes;
    state.SetLabel("BluePyEfe_99111002.nwb");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenNwbSampleToDrawnGrid)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);

std::filesystem::path LargeRecording(const std::filesystem::path& dir) {
    if (const char* named = std::getenv("TERVAKO_BENCH_RECORDING")) return named;
    const auto path = dir / "synthetic.dat";
    TSynthOptions options;
    options.Blocks = 100000;
    WriteSynthRecording(path, options);
    return path;
}

// The resident memory of this process now, in bytes (VmRSS).
double ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Each open as the program's first one: the memory of the one before goes back to the system,
// so that the blocks are made in pages the system has yet to hand over. Runs the event loop until
// the grid has been drawn with the file's blocks.
void BM_OpenLargeOskanFile(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tervako-bench-open-large-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = LargeRecording(dir);
    const TProgramFiles files{dir / "t.ini", dir / "t.frs", dir.string() + "/"};
    ::malloc_trim(0);
    const double before = ResidentBytes();
    double held = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TMainForm>(files, QStringList{QString::fromStdString(file)});
        QEventLoop loop;
        QObject::connect(form->Boxes(), &TCustomBlockPainter::Painted, &loop, [&] {
            if (form->Boxes()->Blocks() && !form->Boxes()->Blocks()->empty()) loop.quit();
        });
        form->resize(1280, 900);
        form->show();
        loop.exec();
        state.PauseTiming();
        held = ResidentBytes() - before;
        form.reset();
        QCoreApplication::processEvents();
        ::malloc_trim(0);
        state.ResumeTiming();
    }
    const double size = static_cast<double>(std::filesystem::file_size(file));
    state.counters["file_MB"] = size / 1e6;
    state.counters["held_MB"] = held / 1e6;
    state.counters["held_per_file"] = held / size;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenLargeOskanFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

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
