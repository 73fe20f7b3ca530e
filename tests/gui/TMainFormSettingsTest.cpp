// The main window's settings and frames files: read at start, written at exit and after Options.
#include "app/TMainForm.h"

#include "app/TParamsForm.h"
#include "core/frames/TFrameSet.h"
#include "core/settings/TSettings.h"
#include "gui/view/TBoxer.h"
#include "support/MainFormTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::HasSubstr;

TEST_F(MainFormTest, SettingsAndFramesAreReadAtStartAndWrittenAtExit) {
    // The "0x6" is to be read as hexadecimal, and the section [Mine], which is not the program's
    // own, must survive the rewrite at exit.
    WriteFileBytes(m_Dir / "tervako.ini",
                   "[Options]\r\nColumns=0x6\r\nRows=3\r\nXTitle=s\r\n[Mine]\r\nKeep=me\r\n");
    {
        auto form = Make();
        EXPECT_EQ(form->Boxes()->Columns(), 6);
        EXPECT_EQ(form->Boxes()->Rows(), 3);
        // Moves the layout away from the 6 x 3 read from the file, so that the checks find the
        // window's last state and not the old values. The end of the block destroys the form,
        // which writes both files.
        form->Boxes()->SetLayout(7, 2);
    }
    const std::string ini = ReadFileBytes(m_Dir / "tervako.ini");
    EXPECT_THAT(ini, HasSubstr("Columns=7\r\n"));
    EXPECT_THAT(ini, HasSubstr("Rows=2\r\n"));
    EXPECT_THAT(ini, HasSubstr("XTitle=s\r\n"));
    EXPECT_THAT(ini, HasSubstr("Keep=me"));
    // Neither this key nor the next was in the file above: settings missing from it are written
    // too.
    EXPECT_THAT(ini, HasSubstr("B & W="));
    EXPECT_THAT(ini, HasSubstr("ScaleStep(%)="));
    EXPECT_EQ(std::filesystem::file_size(m_Dir / "tervako.frs"), 5u * 14u);
}

TEST_F(MainFormTest, FramesFromTheFileDriveTheGridWindows) {
    TFrameSet set = DefaultFrameSet();
    set.Frame(0).Span = MakeFrameSpan(2, 4);
    set.Frame(1).Span = MakeFrameSpan(30, 60);
    // Saved before the form is made, which reads the file at start: frame 0 becomes the baseline
    // window and frame 1 the normalising one.
    set.SaveFrames(m_Dir / "tervako.frs");
    auto form = Make();
    EXPECT_EQ(form->Boxes()->BaseFrame(), MakeFrameSpan(2, 4));
    EXPECT_EQ(form->Boxes()->NormFrame(), MakeFrameSpan(30, 60));
}

TEST_F(MainFormTest, AnUnwritableSettingsFileIsReportedAndTheProgramStillEnds) {
    std::filesystem::create_directory(m_Dir / "tervako.ini"); // a folder where the file should be
    {
        auto form = Make();
        // Drops whatever was asked at start, so that what is left was asked at exit. m_Ask belongs
        // to the fixture and outlives the form.
        m_Ask.Asked.clear();
    }
    ASSERT_FALSE(m_Ask.Asked.empty());
    EXPECT_THAT(m_Ask.Asked.back().Text.toStdString(), HasSubstr("tervako.ini"));
}

TEST_F(MainFormTest, AnUnwritableFramesFileIsReportedAndTheSettingsAreWrittenAllTheSame) {
    std::filesystem::create_directory(m_Dir / "tervako.frs"); // a folder where the file should be
    {
        auto form = Make();
        m_Ask.Asked.clear();
        // A value to look for in the settings file: it gets there only if the failure with the
        // frames file does not stop the other write.
        form->Boxes()->SetLayout(7, 2);
    }
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_THAT(m_Ask.Asked[0].Text.toStdString(), HasSubstr("tervako.frs"));
    EXPECT_THAT(ReadFileBytes(m_Dir / "tervako.ini"), HasSubstr("Columns=7\r\n"));

    // Both unwritable: one message names both.
    std::filesystem::remove(m_Dir / "tervako.ini");
    // The first half wrote a file of this name, removed above because a folder cannot take its
    // place.
    std::filesystem::create_directory(m_Dir / "tervako.ini");
    {
        auto form = Make();
        m_Ask.Asked.clear();
    }
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_THAT(m_Ask.Asked[0].Text.toStdString(), HasSubstr("tervako.frs"));
    EXPECT_THAT(m_Ask.Asked[0].Text.toStdString(), HasSubstr("tervako.ini"));
}

TEST_F(MainFormTest, OptionsStartFromTheCurrentValuesAndAnOkWritesTheSettingsAtOnce) {
    auto form = Make();
    form->Boxes()->SetLayout(7, 2);
    form->Boxes()->SetGridVertical(8);
    // Runner is static, so it is cleared even when a failed ASSERT leaves the test early.
    struct TRunnerScope {
        ~TRunnerScope() { TParamsForm::Runner = nullptr; }
    } scope;
    QString shownTicks;
    TParamsForm::Runner = [&](TParamsForm& dialog) {
        // Read before the new text goes in: the 8 is the value set on the grid above, not one from
        // a file.
        shownTicks = dialog.GSE1->text();
        dialog.GSE1->setText("9");
        dialog.ATE1->setText("s");
        dialog.CBPlot->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    };
    form->Run(TCommand::ToolsOptions);
    EXPECT_EQ(shownTicks, "8");
    EXPECT_EQ(form->Boxes()->GridVertical(), 9);
    // Written before the program ends: an abnormal end keeps the new values.
    const std::string ini = ReadFileBytes(m_Dir / "tervako.ini");
    EXPECT_THAT(ini, HasSubstr("GridXLines=9\r\n"));
    EXPECT_THAT(ini, HasSubstr("XTitle=s\r\n"));
    EXPECT_THAT(ini, HasSubstr("SavePlaces=111\r\n"));
    // Set on the grid and not in the dialog, yet saved along with the dialog's values.
    EXPECT_THAT(ini, HasSubstr("Columns=7\r\n"));
    EXPECT_TRUE(std::filesystem::exists(m_Dir / "tervako.frs"));

    // Cancel writes nothing.
    std::filesystem::remove(m_Dir / "tervako.ini");
    // The settings file was removed just before, so one found after this run would have been
    // written despite the cancel.
    TParamsForm::Runner = [](TParamsForm& dialog) {
        dialog.GSE1->setText("3");
        return static_cast<int>(QDialog::Rejected);
    };
    form->Run(TCommand::ToolsOptions);
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "tervako.ini"));
    EXPECT_EQ(form->Boxes()->GridVertical(), 9);
    EXPECT_TRUE(m_Ask.Asked.empty());
}

TEST_F(MainFormTest, OptionsLeaveTheWindowWhereItIs) {
    auto form = Make();
    form->showMaximized();
    // Lets the events that follow showMaximized be handled first, so that the geometry kept for
    // the comparison is the maximised one.
    QApplication::processEvents();
    ASSERT_TRUE(form->isMaximized());
    const QRect before = form->geometry();
    struct TRunnerScope {
        ~TRunnerScope() { TParamsForm::Runner = nullptr; }
    } scope;
    TParamsForm::Runner = [](TParamsForm&) { return static_cast<int>(QDialog::Accepted); };
    form->Run(TCommand::ToolsOptions);
    QApplication::processEvents();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->geometry(), before);
}
