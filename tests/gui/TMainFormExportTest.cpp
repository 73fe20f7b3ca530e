// The Export commands of the main window: proposed names, cancel, Long Entry, X, result texts in
// the status panel, plot windows and their saved placement.
#include "app/TMainForm.h"

#include "app/TParamsForm.h"
#include "core/datafiles/oskan/OskanRecord.h"
#include "core/export/FitsCsv.h"
#include "core/frames/TFrameSet.h"
#include "core/measure/FrameFit.h"
#include "gui/controls/TNeatoMeter.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"
#include "support/RunCommand.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// A test starts with one recording of 12 blocks open as box 1, beside box 0, "Trash". Dialogs take
// their answers from the queues in m_Ask, which keeps what was asked in Asked. The form is built
// in SetUp because the recording must be on disk first.
class MainFormExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<TOskanRecord> records(12);
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Sample 5 runs from 100 in the first block to 1200 in the twelfth, so the blocks
            // differ in their values, while sample 100 is the same in all of them.
            records[i].Samples[5] = static_cast<std::int16_t>(100 * i + 100);
            records[i].Samples[100] = -200;
        }
        WriteRecords(m_Dir / "SWEEP01.DAT", records);
        m_Form =
            std::make_unique<TMainForm>(TProgramFiles{m_Dir / "tervako.ini", m_Dir / "tervako.frs",
                                                      m_Dir.Path().string() + "/"},
                                        QStringList{Q(m_Dir / "SWEEP01.DAT")});
        m_Form->resize(800, 600);
    }
    void TearDown() override {
        // TPlotWindows is one instance for the whole process, so windows left open would be
        // counted by the next test. They go before the form, whose settings a closing plot may
        // still need.
        TPlotWindows::Instance().CloseAll();
        m_Form.reset();
    }
    QString Status() const { return m_Form->SPStatus()->text(); }

    TTempDir m_Dir;
    TScriptedQuestions m_Ask;
    // Holds a pointer to m_Ask and so is declared after it: members are destroyed in reverse
    // order, the scope before the answers it points to.
    TQuestionsScope m_Scope{&m_Ask};
    std::unique_ptr<TMainForm> m_Form;
};

} // namespace

TEST_F(MainFormExportTest, ProposedNamesFollowTheBoxAndTheView) {
    struct Case {
        int box;
        TViewType view;
        TCommand command;
        const char* name;
    };
    const TCommand blocks = TCommand::ExportBlocksFile, frames = TCommand::ExportFramesFile;
    // For blocks the letter after the dash follows the view: l, n or r. Frames get an f, even in
    // the dvReal view that gives blocks an r. SWEEP01 is expected as SWEEP0, Trash whole.
    const Case cases[] = {{1, dvLine, blocks, "SWEEP0-l.txt"},
                          {1, dvNorN, blocks, "SWEEP0-n.txt"},
                          {0, dvReal, blocks, "Trash-r.txt"},
                          {0, dvReal, frames, "Trash-f.txt"},
                          {1, dvReal, frames, "SWEEP0-f.txt"}};
    for (const auto& c : cases) {
        m_Form->SBPanel()->SetItemIndex(c.box);
        if (c.box == 0) { // "Trash" needs a block to export
            // Fills box 0 through the clipboard: block 0 of box 1 is marked, copied and pasted.
            // The mark is then taken off again, because a selection narrows an export to the
            // marked blocks.
            m_Form->SBPanel()->SetItemIndex(1);
            (*m_Form->CurrentList())[0]->Selected = true;
            m_Form->Run(TCommand::EditCopy); // Copy
            m_Form->SBPanel()->SetItemIndex(0);
            m_Form->Run(TCommand::EditPaste); // Paste
            m_Form->SBPanel()->SetItemIndex(1);
            (*m_Form->CurrentList())[0]->Selected = false;
            m_Form->SBPanel()->SetItemIndex(0);
        }
        m_Form->Boxes()->SetView(c.view);
        m_Ask.Asked.clear();
        m_Ask.FileAnswers.push_back(QString()); // cancel
        m_Form->Run(c.command);
        ASSERT_FALSE(m_Ask.Asked.empty()) << c.name;
        // The save dialog is the last question in the frames cases too: X, which a frames export
        // asks for after the file name, is not asked once the dialog is cancelled.
        EXPECT_EQ(m_Ask.Asked.back().Kind, "save");
        EXPECT_EQ(m_Ask.Asked.back().Text, "Export Data to Text File");
        EXPECT_EQ(QFileInfo(m_Ask.Asked.back().Request.FileName).fileName(), c.name);
        EXPECT_EQ(Status(), "EXPORT CANCELLED");
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path()) ||
                !std::filesystem::exists(m_Dir / "SWEEP0-l.txt"));
}

// Exports end in ".txt" (".csv" for the tables), with no blanks, so that the open dialogs do not
// list them among the recordings; a settings file that names "dat" keeps it.
TEST_F(MainFormExportTest, ExportsAreProposedAsTextFilesNotAsRecordings) {
    // The name has a blank and an extension to be dealt with: "SW 01.DAT" must come out as "SW_01"
    // before the letter and the suffix.
    m_Form->Session().RenameCurrent("SW 01.DAT");
    // Runs one export, cancels its dialog and returns the request the dialog was given. If nothing
    // was asked, the result is an empty request, whose file name fails the comparison, instead of
    // back() being called on an empty list.
    const auto proposed = [&](TCommand command) {
        m_Ask.Asked.clear();
        m_Ask.FileAnswers.push_back(QString()); // cancel
        m_Form->Run(command);
        return m_Ask.Asked.empty() ? TFileRequest{} : m_Ask.Asked.back().Request;
    };
    const TFileRequest text = proposed(TCommand::ExportBlocksFile);
    EXPECT_EQ(QFileInfo(text.FileName).fileName(), "SW_01-r.txt");
    ASSERT_FALSE(text.Filters.isEmpty());
    EXPECT_EQ(text.Filters.front(), "Text files (*.txt)");
    EXPECT_EQ(text.FilterIndex, 0);
    EXPECT_EQ(text.DefaultSuffix, "txt");
    EXPECT_EQ(QFileInfo(proposed(TCommand::ExportFramesCsv).FileName).fileName(), "SW_01-f.csv");
    EXPECT_EQ(QFileInfo(proposed(TCommand::ExportBlocksCsv).FileName).fileName(), "SW_01-r.csv");
    EXPECT_EQ(QFileInfo(proposed(TCommand::ExportFitsCsv).FileName).fileName(), "SW_01-t.csv");
    // The open dialog's recordings are not what the exports are named.
    const QStringList& open = m_Form->Dialogs().DlgOpen.Filters;
    ASSERT_FALSE(open.isEmpty());
    EXPECT_FALSE(open.front().contains("*.txt")) << open.front().toStdString();

    // The old form goes first, since it writes tervako.ini on its way out and would overwrite the
    // file written next. The new one reads ExpoExt as it is built.
    m_Form.reset();
    WriteFileBytes(m_Dir / "tervako.ini", "[Options]\r\nExpoExt=dat\r\n");
    m_Form = std::make_unique<TMainForm>(
        TProgramFiles{m_Dir / "tervako.ini", m_Dir / "tervako.frs", m_Dir.Path().string() + "/"},
        QStringList{Q(m_Dir / "SWEEP01.DAT")});
    const TFileRequest dat = proposed(TCommand::ExportBlocksFile);
    EXPECT_EQ(QFileInfo(dat.FileName).fileName(), "SWEEP0-r.dat");
    EXPECT_EQ(dat.FilterIndex, 1); // "Text for Origin (*.dat)"
}

TEST_F(MainFormExportTest, ABoxNamedLikeAPathProposesAFileInTheExportFolder) {
    // Joined to the folder as they stand, "../up" would land one folder higher and "a/b" in a
    // subfolder "a"; the folder of the proposal must equal the export folder for both.
    for (const char* name : {"../up", "a/b"}) {
        m_Ask.InputAnswers.push_back(name);
        m_Form->Run(TCommand::ToolsRenameBox); // Rename Box
        ASSERT_EQ(m_Form->SBPanel()->Button(1)->text(), name);
        m_Ask.FileAnswers.push_back(QString()); // cancel
        m_Form->Run(TCommand::ExportBlocksFile);
        const QString proposed = m_Ask.Asked.back().Request.FileName;
        EXPECT_EQ(QFileInfo(proposed).absolutePath().toStdString(),
                  m_Form->Dialogs().DlgExpo.InitialDir.toStdString())
            << name;
    }
}

TEST_F(MainFormExportTest, FramesToFileAsksXFirstAndReportsTheResult) {
    const auto out = m_Dir / "out.dat";
    // Known contents show whether a failed export touched the file: opening it for writing would
    // already have emptied it.
    WriteFileBytes(out, "old contents");
    // X = 0 fails before anything is written.
    m_Ask.FileAnswers.push_back(Q(out));
    m_Ask.InputAnswers.push_back("0");
    m_Form->Run(TCommand::ExportFramesFile);
    EXPECT_EQ(Status(), "ERROR DURING EXPORTING TO PLOT");
    EXPECT_EQ(m_Ask.Asked.back().Text, "Floating point division by zero");
    EXPECT_EQ(ReadFileBytes(out), "old contents");
    // "abc" too.
    m_Ask.FileAnswers.push_back(Q(out));
    m_Ask.InputAnswers.push_back("abc");
    m_Form->Run(TCommand::ExportFramesFile);
    EXPECT_EQ(Status(), "ERROR DURING EXPORTING TO PLOT");
    EXPECT_EQ(ReadFileBytes(out), "old contents");

    // A cancelled input box means 3000.
    m_Ask.FileAnswers.push_back(Q(out));
    // No answer is queued for X, which counts as a cancel. The export goes on with the proposed
    // 3000, where a cancelled save dialog would have ended it.
    m_Form->Run(TCommand::ExportFramesFile);
    const auto& asked = m_Ask.Asked.back();
    EXPECT_EQ(asked.Kind, "input");
    EXPECT_EQ(asked.Request.Title, "Input X");
    EXPECT_EQ(asked.Text, "use only for current, else X=3000");
    EXPECT_EQ(asked.Request.FileName, "3000");
    EXPECT_EQ(Status(), "3 FRAMES FROM 12 BLOCKS EXPORTED IN OUT.DAT FILE");
    EXPECT_NE(ReadFileBytes(out), "old contents");
    EXPECT_EQ(m_Form->Dialogs().DlgExpo.InitialDir, Q(m_Dir.Path()));
}

TEST_F(MainFormExportTest, LongEntryWritesNothing) {
    m_Form->Settings().Export.ExportAsTable = false;
    m_Ask.FileAnswers.push_back(Q(m_Dir / "long.dat"));
    m_Form->Run(TCommand::ExportBlocksFile);
    EXPECT_EQ(Status(), "NOT WORK");
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "long.dat"));
}

TEST_F(MainFormExportTest, BlocksOfDifferentSizesAreRefusedWithThePosition) {
    TBlockList& list = *m_Form->CurrentList();
    // Index 3 counts from 0 and the message from 1, hence "4th". The export stops without leaving
    // an empty plot window behind.
    list[3]->Duration = 50;
    m_Form->Run(TCommand::ExportOverlayBlocks);
    EXPECT_EQ(Status(), "ERROR DURING EXPORTING TO PLOT");
    EXPECT_EQ(m_Ask.Asked.back().Text, "4th block have a different Size from others");
    EXPECT_TRUE(TPlotWindows::Instance().Plots().empty());
}

TEST_F(MainFormExportTest, OverlayOpensAPlotWindowNamedByItsCaption) {
    m_Form->Boxes()->SetView(dvNorP);
    m_Form->Run(TCommand::ExportOverlayBlocks);
    // The status is the window's caption in capitals after the word OVERLAY; with nothing selected
    // the range is the whole box, 1-12.
    EXPECT_EQ(Status(), "OVERLAY 1-12 NORMALISED+ BLOCKS");
    ASSERT_EQ(TPlotWindows::Instance().Plots().size(), 1u);
    EXPECT_EQ(TPlotWindows::Instance().Plots().front()->windowTitle(), "1-12 normalised+ blocks");
    EXPECT_FALSE(m_Form->Meteo()->isVisible());

    (*m_Form->CurrentList())[1]->Selected = true;
    (*m_Form->CurrentList())[2]->Selected = true;
    m_Form->Run(TCommand::ExportFramesPlot);
    EXPECT_EQ(Status(), "OVERLAY 3 FRAMES FROM 2-3 BLOCKS");
    EXPECT_EQ(TPlotWindows::Instance().Plots().size(), 2u);
}

TEST_F(MainFormExportTest, PlotPlacementIsSavedWhenAskedFor) {
    m_Form->Settings().SavePlacePlot = true;
    m_Form->Run(TCommand::ExportOverlayBlocks);
    ASSERT_EQ(TPlotWindows::Instance().Plots().size(), 1u);
    auto* plot = qobject_cast<TPlot*>(TPlotWindows::Instance().Plots().front());
    ASSERT_NE(plot, nullptr);
    plot->resize(333, 222);
    // Closing is what saves the placement: the form is still alive here, so its writing of the
    // settings at exit cannot be what the checks below find.
    plot->close();
    QApplication::processEvents();
    const std::string ini = ReadFileBytes(m_Dir / "tervako.ini");
    EXPECT_THAT(ini, HasSubstr("Plot="));
    EXPECT_THAT(ini, HasSubstr(",333,222,"));
}

TEST_F(MainFormExportTest, PlotWindowsCarryTheUnitsAndTakeTheirAxesFromTheOptions) {
    // Looks up the newest window afresh at each call. At least one must be open, as back() needs a
    // list that is not empty.
    const auto last = [] { return qobject_cast<TPlot*>(TPlotWindows::Instance().Plots().back()); };
    m_Form->Run(TCommand::ExportOverlayBlocks);
    ASSERT_NE(last(), nullptr);
    EXPECT_FALSE(last()->Axes()); // off by default
    EXPECT_EQ(last()->Units().X, "ms");
    EXPECT_EQ(last()->Units().Y, "mV");
    m_Form->Boxes()->SetView(dvNorN);
    m_Form->Run(TCommand::ExportOverlayBlocks);
    EXPECT_EQ(last()->Units().Y, ""); // ratios

    // Frames -> Plot: the blocks' starts in s, the value unit or ms for latencies; a legend of
    // the curves.
    m_Form->Settings().XTitle = "s";
    m_Form->Settings().YTitle = "pA";
    m_Form->Run(TCommand::ExportFramesPlot);
    EXPECT_EQ(last()->Units().X, "s");
    EXPECT_EQ(last()->Units().Y, "pA");
    EXPECT_EQ(last()->CurveNames(), (QStringList{"2 Mean (pA)", "3 Mean (pA)", "4 Mean (pA)"}));
    TFrameSet& frames = m_Form->DlgFrames()->Frames();
    // Frames 0 and 1 are the baseline and normalising windows and give no curves; the plotted ones
    // begin at 2, as the curve names above show.
    for (int k = 2; k < frames.Count(); ++k) frames.Frame(k).Kind = 4; // MinLatency
    m_Form->Run(TCommand::ExportFramesPlot);
    EXPECT_EQ(last()->Units().Y, "ms");
    frames.Frame(2).Kind = 1;
    m_Form->Run(TCommand::ExportFramesPlot);
    EXPECT_EQ(last()->Units().Y, "pA, ms");
    // Against the numbers, or against frame 2 (a Maximum in pA) as the Options say.
    m_Form->Settings().PlotAgainst = {TPlotAxis::Number, 2};
    m_Form->Run(TCommand::ExportFramesPlot);
    EXPECT_EQ(last()->Units().X, "");
    EXPECT_EQ(last()->windowTitle(), "3 frames from 1-12 blocks against number");
    // Frame 2 now supplies X and drops out of the curves, so pA moves to the X axis and Y is left
    // with ms alone.
    m_Form->Settings().PlotAgainst = {TPlotAxis::Frame, 2};
    m_Form->Run(TCommand::ExportFramesPlot);
    EXPECT_EQ(last()->Units().X, "pA");
    EXPECT_EQ(last()->Units().Y, "ms");
    EXPECT_EQ(last()->CurveNames(), (QStringList{"3 MinLatency (ms)", "4 MinLatency (ms)"}));
    m_Form->Settings().PlotAgainst = {};

    // Options: on for new windows and the open ones.
    TParamsForm::Runner = [](TParamsForm& form) {
        form.CBPlotAxes->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    };
    // Runner is static and outlives the test; the destructor clears it however the test is left,
    // so later tests do not get this answer.
    struct TRestore {
        ~TRestore() { TParamsForm::Runner = nullptr; }
    } restore;
    m_Form->Run(TCommand::ToolsOptions);
    EXPECT_TRUE(m_Form->Settings().PlotAxes);
    EXPECT_TRUE(last()->Axes());
    m_Form->Run(TCommand::ExportOverlayBlocks);
    EXPECT_TRUE(last()->Axes());
    EXPECT_THAT(ReadFileBytes(m_Dir / "tervako.ini"), HasSubstr("PlotAxes=1\r\n"));
    // The setting for new windows belongs to TPlot and not to the form, so it is turned off here
    // for the tests that expect plots without axes.
    TPlot::SetNewWindowAxes(false);
}

// Export > Blocks -> CSV and Frames -> CSV write, for the current box, the very tables that
// tervako-batch blocks --csv and frames --csv write for its recording.
TEST_F(MainFormExportTest, CsvExportsWriteTheBatchToolsTablesOfTheBox) {
    const auto recording = m_Dir / "SWEEP01.DAT";
    // Runs the batch tool on the same recording and returns the bytes of its table. The exit code
    // is checked with EXPECT because a failing ASSERT returns without a value, which a lambda
    // returning a string cannot do.
    const auto batch = [&](const std::string& args, const std::filesystem::path& out) {
        const auto r = RunCommand(std::string(TERVAKO_BATCH_EXE) + " " + args + " --csv " +
                                  ShellQuote(out.string()) + " " + ShellQuote(recording.string()));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return ReadFileBytes(out);
    };
    m_Ask.FileAnswers.push_back(Q(m_Dir / "b.csv"));
    m_Form->Run(TCommand::ExportBlocksCsv);
    EXPECT_EQ(Status(), "12 BLOCKS EXPORTED IN B.CSV FILE");
    EXPECT_EQ(ReadFileBytes(m_Dir / "b.csv"), batch("blocks", m_Dir / "bb.csv"));
    EXPECT_EQ(m_Ask.Asked.back().Request.Title, "Export to CSV");

    // Selected blocks alone, and the frames table with X asked as for Frames -> File.
    (*m_Form->CurrentList())[1]->Selected = true;
    (*m_Form->CurrentList())[4]->Selected = true;
    m_Ask.FileAnswers.push_back(Q(m_Dir / "f.csv"));
    m_Ask.InputAnswers.push_back("1500");
    m_Form->Run(TCommand::ExportFramesCsv);
    EXPECT_EQ(Status(), "3 FRAMES FROM 2 BLOCKS EXPORTED IN F.CSV FILE");
    // The tool's --select counts blocks from 1, so the indices 1 and 4 selected above are 2,5
    // there; X is 1500 on both sides.
    EXPECT_EQ(ReadFileBytes(m_Dir / "f.csv"),
              batch("frames --select 2,5 --x 1500", m_Dir / "bf.csv"));

    // A cancelled dialog writes nothing.
    m_Form->Run(TCommand::ExportBlocksCsv);
    EXPECT_EQ(Status(), "EXPORT CANCELLED");
}

// Export > Fits -> CSV writes, for the current box, the table that tervako-batch fit --csv writes
// for its recording with the same frames, with the Options' fit offset and start.
TEST_F(MainFormExportTest, FitsCsvWritesTheBatchToolsTableOfTheBox) {
    // Decays from 20 ms on, of 3 to 6 ms, over a baseline of 50 counts.
    const auto recording = m_Dir / "DECAY.DAT";
    // One sample is 0.2 ms, so i = 100 is 20 ms, where the signal jumps from 50 to 2050 counts.
    // Block k then falls with a time constant of 3 + k ms: for k = 0, sample 115 is 3 ms later and
    // holds 50 + 2000 / e, rounded to 786.
    std::vector<TOskanRecord> records(4);
    for (std::size_t k = 0; k < records.size(); ++k)
        for (int i = 0; i < static_cast<int>(kRecordSamples); ++i)
            records[k].Samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                50 + (i < 100 ? 0 : std::lround(2000 * std::exp(-(i - 100) * 0.2 / (3.0 + k)))));
    WriteRecords(recording, records);
    ASSERT_TRUE(m_Form->Session().Boxes().AddBox(recording));
    m_Form->SBPanel()->SetItemIndex(m_Form->SBPanel()->Count() - 1);
    TFrameSet& frames = m_Form->Session().EditFrames();
    frames.Frame(0) = {MakeFrameSpan(1, 15), true, 0};
    frames.Frame(2) = {MakeFrameSpan(15, 90), true, kTauKind};
    frames.Frame(3) = {MakeFrameSpan(15, 90), true, kTauWeightedKind};
    // With frame 4 off, frames 2 and 3 remain to be fitted, which makes 4 x 2 = 8 fits for the
    // whole box.
    frames.Frame(4).Enabled = false;
    // The frames were changed in place, so the session is told before they are used. They are then
    // saved to a file, from which the batch tool takes the same set.
    m_Form->Session().FramesChanged();
    m_Form->Session().SaveFrames(m_Dir / "decay.frs");
    const auto batch = [&](const std::string& args, const std::filesystem::path& out) {
        const auto r =
            RunCommand(std::string(TERVAKO_BATCH_EXE) + " fit --frames " +
                       ShellQuote((m_Dir / "decay.frs").string()) + " " + args + " --csv " +
                       ShellQuote(out.string()) + " " + ShellQuote(recording.string()));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return ReadFileBytes(out);
    };

    m_Ask.FileAnswers.push_back(Q(m_Dir / "t.csv"));
    m_Form->Run(TCommand::ExportFitsCsv);
    EXPECT_EQ(Status(), "8 FITS FROM 4 BLOCKS EXPORTED IN T.CSV FILE");
    EXPECT_EQ(m_Ask.Asked.back().Request.Title, "Export to CSV");
    const std::string all = ReadFileBytes(m_Dir / "t.csv");
    EXPECT_EQ(all, batch("", m_Dir / "bt.csv"));
    EXPECT_EQ(all.substr(0, all.find('\n') + 1), FitsCsvHeader());
    EXPECT_THAT(all, HasSubstr(",4,2,mono,20,")); // block 4, frame 2, from the peak at 20 ms
    EXPECT_THAT(all, ::testing::Not(HasSubstr(",bi,")));

    // A reference into the live settings, so the two assignments below count for the next export;
    // they match --offset baseline and --from start.
    TMeasureOptions& measure = m_Form->Settings().Export.Measure;
    measure.FitOffset = TFitOffset::Baseline;
    measure.FitFrom = TFitFrom::FrameStart;
    (*m_Form->CurrentList())[1]->Selected = true;
    (*m_Form->CurrentList())[3]->Selected = true;
    m_Ask.FileAnswers.push_back(Q(m_Dir / "s.csv"));
    m_Form->Run(TCommand::ExportFitsCsv);
    EXPECT_EQ(Status(), "4 FITS FROM 2 BLOCKS EXPORTED IN S.CSV FILE");
    const std::string some = ReadFileBytes(m_Dir / "s.csv");
    EXPECT_EQ(some, batch("--offset baseline --from start --select 2,4", m_Dir / "bs.csv"));
    EXPECT_THAT(some, HasSubstr(",2,2,mono,15,"));
    // The same blocks without the two options must give another table, or the comparison above
    // would pass even if both sides ignored them.
    EXPECT_NE(some, batch("--select 2,4", m_Dir / "bp.csv"));
}

// The plots of a box of a recording that names its channels speak the channel's unit, whatever
// the settings' titles say.
TEST_F(MainFormExportTest, PlotsOfAChannelBoxCarryTheChannelsUnit) {
    // Differs from the channel's unit, so that the "A" expected below cannot have come from the
    // settings.
    m_Form->Settings().YTitle = "mV";
    ASSERT_TRUE(m_Form->Session().Boxes().AddBox(SampleRecording("18702001-ramp.abf")));
    m_Form->SBPanel()->SetItemIndex(m_Form->SBPanel()->Count() - 1); // IN 1, in A
    m_Form->Run(TCommand::ExportOverlayBlocks);
    const auto* plot = qobject_cast<TPlot*>(TPlotWindows::Instance().Plots().back());
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Units().X, "ms");
    EXPECT_EQ(plot->Units().Y, "A");
    m_Form->Run(TCommand::ExportFramesPlot);
    EXPECT_EQ(qobject_cast<TPlot*>(TPlotWindows::Instance().Plots().back())->Units().Y, "A");
}
