// The main window's export commands on a large box, offscreen: Frames -> Plot on 10,000 blocks
// with 5 enabled frames, from the menu command to the shown and painted plot window (target
// 200 ms), and Overlay Blocks on 400 blocks.
#include "app/TMainForm.h"

#include "core/datafiles/oskan/SynthRecording.h"
#include "core/frames/TFrameSet.h"
#include "gui/export/TPlotWindows.h"
#include "gui/frames/TFramesDialog.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

// A shown main window on a synthetic recording in a folder of its own. The folder has to outlast
// the window, so the constructor makes it first and the destructor removes it last.
struct TBenchWindow {
    std::filesystem::path Dir;
    std::unique_ptr<TMainForm> Form;
    explicit TBenchWindow(std::int64_t blocks) {
        Dir = std::filesystem::temp_directory_path() /
              ("tervako-bench-" + std::to_string(::getpid()) + "-" + std::to_string(blocks));
        std::filesystem::create_directories(Dir);
        TSynthOptions options;
        options.Blocks = blocks;
        WriteSynthRecording(Dir / "sweep.dat", options);
        // The recording must be on disk by now, as the window gets its path as a command line
        // argument.
        Form = std::make_unique<TMainForm>(
            TProgramFiles{Dir / "t.ini", Dir / "t.frs", Dir.string() + "/"},
            QStringList{QString::fromStdString((Dir / "sweep.dat").string())});
        Form->show();
        // Handles the events that showing the window has queued, so they don't fall into the first
        // timed pass.
        QCoreApplication::processEvents();
    }
    ~TBenchWindow() {
        TPlotWindows::Instance().CloseAll();
        // Released by hand: as a member, the form would be destroyed only after this body, when
        // its folder was already gone.
        Form.reset();
        std::filesystem::remove_all(Dir);
    }
};

void BM_FramesToPlot(benchmark::State& state) {
    TBenchWindow window(state.range(0));
    // Five enabled measurement frames (frames 2 .. 6), one of each kind.
    window.Form->DlgFrames()->SetCount(7);
    // Frames 2 to 6 get kinds 0 to 4. The count of 7 is set first so that frame 6 exists.
    for (int k = 2; k < 7; ++k) {
        window.Form->DlgFrames()->Frames().Frame(k).Enabled = true;
        window.Form->DlgFrames()->Frames().Frame(k).Kind = static_cast<std::uint8_t>(k - 2);
    }
    for (auto _ : state) {
        window.Form->Run(TCommand::ExportFramesPlot);
        QCoreApplication::processEvents(); // shows and paints the new window
        // The plot is closed off the clock, so each pass starts without the plots of earlier ones.
        // The events are handled before timing resumes, or the leftovers of closing would count
        // towards the next pass.
        state.PauseTiming();
        TPlotWindows::Instance().CloseAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// With a fixed number of passes the library needs no trial runs to choose one, each of which would
// write the recording and build the window again.
BENCHMARK(BM_FramesToPlot)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

void BM_OverlayBlocks(benchmark::State& state) {
    TBenchWindow window(state.range(0));
    for (auto _ : state) {
        window.Form->Run(TCommand::ExportOverlayBlocks);
        QCoreApplication::processEvents();
        state.PauseTiming();
        TPlotWindows::Instance().CloseAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OverlayBlocks)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

} // namespace

// The benchmarks create widgets, which need a QApplication first, so the program has its own main.
int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tervako");
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
