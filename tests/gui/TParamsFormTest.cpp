// Tests of the Options dialog: its layout and captions, filling and storing the settings, the
// integer edits, the Title group following "as...", and how the dialog is closed.
#include "app/TParamsForm.h"

#include "core/base/StrToInt.h"
#include "gui/base/TQuestions.h"
#include "gui/base/TRadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives the Options dialog through its own widgets and compares the resulting settings with the
// expected ones. Some tests work on the form directly: settings go in by LoadOptionsDialog,
// controls are changed, and StoreOptionsDialog writes them back. Others open the dialog modally by
// Run, where a function called from a timer plays the user, and afterwards check the returned
// flag, the settings and the messages that Questions recorded. googletest builds a new fixture for
// each test, so the form and the recorded questions carry over only between the cases of one test.
class TParamsFormTest : public ::testing::Test {
protected:
    // The reference value of the tests: they change a copy of it and compare with it, so it must
    // stay unmodified itself.
    TSettings Defaults = TSettings::Defaults("/prog/");
    TScriptedQuestions Questions;
    // Holds the address of Questions and so is declared after it. Members are destroyed in reverse
    // order: the form goes first, then the scope, and the recorder last.
    TQuestionsScope Scope{&Questions};
    TParamsForm Form;

    // Shows the dialog as the active window, so that focus moves as the user moves it.
    void ShowActive() {
        Form.show();
        Form.activateWindow();
        // A fatal assertion returns from this helper only; the calling test goes on after it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }

    // Runs the dialog modally on settings while act plays the user; a dialog that act leaves
    // open is cancelled after 5 s so that a failing test cannot hang.
    bool Run(TSettings& settings, const std::function<void()>& act) {
        // Queued before the modal call below blocks, the zero timer fires once the dialog's event
        // loop runs, which lets act work on an open dialog. If the window does not become active,
        // act is skipped.
        QTimer::singleShot(0, &Form, [&] {
            if (QTest::qWaitForWindowActive(&Form)) act();
        });
        QTimer::singleShot(5000, &Form, [&] {
            ADD_FAILURE() << "the dialog stayed open";
            Form.reject();
        });
        return RunOptionsDialog(Form, settings);
    }

    // Replaces the edit's text as the user would: focus it, select all, type.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        // The explicit Delete matters for an empty text: keyClicks then sends nothing, and the
        // selected old text would stay in the edit.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(TParamsFormTest, LayoutCaptionsAndLimits) {
    EXPECT_EQ(Form.windowTitle(), "Options");
    // Equal minimum and maximum sizes are what makes the dialog impossible to resize.
    EXPECT_EQ(Form.minimumSize(), QSize(487, 307));
    EXPECT_EQ(Form.maximumSize(), QSize(487, 307));

    // Each pair is the text found and the text wanted. An ampersand marks the next letter as the
    // accelerator, and a doubled one stands for a visible ampersand, so "Black && White" is
    // displayed as "Black & White".
    const std::vector<std::pair<QString, QString>> captions = {
        {Form.TabSet->tabText(0), "&Export"},
        {Form.TabSet->tabText(1), "&View"},
        {Form.TabSet->tabText(2), "&General"},
        {Form.BtnOK->text(), "&Ok"},
        {Form.BtnCancel->text(), "&Cancel"},
        {Form.BtnHelp->text(), "&Help"},
        {Form.GBBlock->title(), "Block"},
        {Form.RGBlockTitle->title(), "&Title"},
        {Form.RGBlockTitle->Button(0)->text(), "Time"},
        {Form.RGBlockTitle->Button(1)->text(), "Number in Box"},
        {Form.RGBlockTitle->Button(2)->text(), "Comment"},
        {Form.RGBlockPoint->title(), "&Row Title"},
        {Form.RGBlockPoint->Button(0)->text(), "Number"},
        {Form.RGBlockPoint->Button(1)->text(), "Time"},
        {Form.RGBlockAs->title(), "  &as..."},
        {Form.RGBlockAs->Button(0)->text(), "Table"},
        {Form.RGBlockAs->Button(1)->text(), "Long Entry"},
        {Form.GBFrame->title(), "Frame"},
        {Form.RGFrameTitle->title(), "T&itle"},
        {Form.RGFrameTitle->Button(0)->text(), "Number"},
        {Form.RGFrameTitle->Button(1)->text(), "Type"},
        {Form.RGFramePoint->title(), "&Block Time"},
        {Form.RGFramePoint->Button(0)->text(), "ms"},
        {Form.RGFramePoint->Button(1)->text(), "s"},
        {Form.RGFramePoint->Button(2)->text(), "number"},
        {Form.RGFramePoint->Button(3)->text(), "min"},
        {Form.RGFramePoint->Button(4)->text(), "hours"},
        {Form.RGFramePoint->Button(5)->text(), "NONE"},
        {Form.GBValues->title(), "Point Value"},
        {Form.CBPointValues->text(), "&Multiply  -1"},
        {Form.AxeTitles->title(), "Axes Titles"},
        {Form.ATL1->text(), "A&bscise"},
        {Form.ATL2->text(), "Or&dinate"},
        {Form.GridSteps->title(), "Grid Ticks"},
        {Form.GSL1->text(), "Vertic&al"},
        {Form.GSL2->text(), "Horiso&ntal"},
        {Form.StepForScale->title(), "Step for &Scale"},
        {Form.SFSL->text(), "%"},
        {Form.RGTile->title(), "&Tile"},
        {Form.RGTile->Button(0)->text(), "Vertical"},
        {Form.RGTile->Button(1)->text(), "Horisontal"},
        {Form.RGScreenDisplay->title(), "&Screen Display"},
        {Form.RGScreenDisplay->Button(0)->text(), "Black && White"},
        {Form.RGScreenDisplay->Button(1)->text(), "Color"},
        {Form.GBSaveOnExit->title(), "Save on Exit"},
        {Form.GBPlace->title(), "Position"},
        {Form.CBMain->text(), "&Main Form"},
        {Form.CBPlot->text(), "&Plot"},
        {Form.CBFrames->text(), "Frames &Dialog"},
        {Form.PolarityL->text(), "Measure &polarity"},
        {Form.CBPolarity->itemText(0), "Auto"},
        {Form.CBPolarity->itemText(1), "Up"},
        {Form.CBPolarity->itemText(2), "Down"},
        {Form.PeakL->text(), "Pea&k points"},
        {Form.SlopeL->text(), "S&lope points"},
        {Form.FitOffsetL->text(), "Fit o&ffset"},
        {Form.CBFitOffset->itemText(0), "Free"},
        {Form.CBFitOffset->itemText(1), "Baseline"},
        {Form.FitFromL->text(), "F&it from"},
        {Form.CBFitFrom->itemText(0), "Peak"},
        {Form.CBFitFrom->itemText(1), "Frame start"},
    };
    for (const auto& [actual, expected] : captions) EXPECT_EQ(actual, expected);
    // The captions above reach Button(2) and Button(5); the counts make sure that no further
    // button follows them.
    EXPECT_EQ(Form.RGBlockTitle->Count(), 3);
    EXPECT_EQ(Form.RGFramePoint->Count(), 6);

    // The length limits are read after loading the defaults, whose unit texts "ms" and "mV" fit
    // into two characters. A longer unit is a case of its own, the "ATE2 long" row further down.
    Form.LoadOptionsDialog(Defaults);
    EXPECT_EQ(Form.ATE1->maxLength(), 2);
    EXPECT_EQ(Form.ATE2->maxLength(), 2);
    EXPECT_EQ(Form.GSE1->maxLength(), 6);
    EXPECT_EQ(Form.GSE2->maxLength(), 6);
    EXPECT_EQ(Form.SFSE->maxLength(), 3);

    // The positions below mean something only when the form has been shown and its widgets laid
    // out.
    ShowActive();
    EXPECT_TRUE(Form.BtnHelp->isHidden());
    EXPECT_EQ(Form.TabSet->shape(), QTabBar::RoundedSouth);
    // The tab set runs along the bottom edge, the notebook above it, the buttons at the right.
    EXPECT_EQ(Form.TabSet->geometry().bottom(), Form.height() - 1);
    // QRect's bottom() and right() name the last pixel inside, not the first one outside. In a
    // form 307 high the tab set therefore ends at 306, and the notebook may share at most one
    // pixel row with it.
    EXPECT_LE(Form.Notebook->geometry().bottom(), Form.TabSet->geometry().top());
    EXPECT_GE(Form.BtnOK->geometry().left(), Form.Notebook->geometry().right());
    // Every page fits the notebook: nothing is cut off.
    for (int i = 0; i < Form.Notebook->count(); ++i) {
        // The size hint can be asked of a page that is not on show, so the loop need not switch
        // tabs.
        const QSize needed = Form.Notebook->widget(i)->minimumSizeHint();
        EXPECT_LE(needed.width(), Form.Notebook->width()) << i;
        EXPECT_LE(needed.height(), Form.Notebook->height()) << i;
    }
    // "Block Time" in two columns, filled column by column.
    const auto* ms = Form.RGFramePoint->Button(0);
    // With six buttons in two columns, 0 to 2 stand on the left and 3 to 5 on the right, so button
    // 3 is level with button 0. Filled row by row, it would stand in the second row instead.
    const auto* min = Form.RGFramePoint->Button(3);
    EXPECT_EQ(min->geometry().top(), ms->geometry().top());
    EXPECT_GT(min->geometry().left(), ms->geometry().right());
    EXPECT_GT(Form.RGFramePoint->Button(2)->geometry().top(), ms->geometry().top());
}

// Covers both ways to a page, choosing the tab and typing its Alt letter, and the letters that
// lead straight to the edits of the View page.
TEST_F(TParamsFormTest, TabsAndAcceleratorsMoveToTheirPagesAndEdits) {
    Form.LoadOptionsDialog(Defaults);
    ShowActive();
    EXPECT_EQ(Form.Notebook->currentIndex(), 0);
    Form.TabSet->setCurrentIndex(2);
    EXPECT_EQ(Form.Notebook->currentIndex(), 2);

    // View is opened before its letters are tried because a Qt accelerator works only while its
    // widget is on show, and some letters occur twice, such as b in "A&bscise" and "&Block Time".
    QTest::keyClick(&Form, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(Form.Notebook->currentIndex(), 1);
    const std::vector<std::pair<Qt::Key, QLineEdit*>> accelerators = {{Qt::Key_B, Form.ATE1},
                                                                      {Qt::Key_D, Form.ATE2},
                                                                      {Qt::Key_A, Form.GSE1},
                                                                      {Qt::Key_N, Form.GSE2},
                                                                      {Qt::Key_S, Form.SFSE}};
    for (const auto& [key, edit] : accelerators) {
        // The key goes to whichever widget has the focus, as it would for a user, so each step
        // starts from the edit that the step before reached.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), edit) << key;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Form.Notebook->currentIndex(), 2);
}

TEST_F(TParamsFormTest, FillsFromTheDefaults) {
    Form.LoadOptionsDialog(Defaults);
    EXPECT_TRUE(Form.RGBlockTitle->Button(0)->isChecked()); // "Time"
    EXPECT_TRUE(Form.RGBlockPoint->Button(1)->isChecked()); // "Time"
    EXPECT_TRUE(Form.RGBlockAs->Button(0)->isChecked());    // "Table"
    EXPECT_TRUE(Form.RGFrameTitle->Button(1)->isChecked()); // "Type"
    EXPECT_TRUE(Form.RGFramePoint->Button(3)->isChecked()); // "min"
    EXPECT_FALSE(Form.CBPointValues->isChecked());
    EXPECT_EQ(Form.ATE1->text(), "ms");
    EXPECT_EQ(Form.ATE2->text(), "mV");
    EXPECT_EQ(Form.GSE1->text(), "4");
    EXPECT_EQ(Form.GSE2->text(), "4");
    EXPECT_EQ(Form.SFSE->text(), "50");
    // Flags map to button positions, and true is not always the second button: TileVertical and
    // BlackWhite are both shown by Button(0) when true, so false checks Button(1) here and on the
    // next line.
    EXPECT_TRUE(Form.RGTile->Button(1)->isChecked());          // "Horisontal"
    EXPECT_TRUE(Form.RGScreenDisplay->Button(1)->isChecked()); // "Color"
    EXPECT_TRUE(Form.CBMain->isChecked());
    EXPECT_FALSE(Form.CBPlot->isChecked());
    EXPECT_TRUE(Form.CBFrames->isChecked());
    EXPECT_TRUE(Form.RGBlockTitle->isEnabled());

    // Storing an untouched dialog changes nothing.
    TSettings stored = Defaults;
    // The target already equals the defaults, so this catches a control that writes a wrong value.
    // A control that writes nothing is caught by the next test, where the dialog differs from the
    // target.
    Form.StoreOptionsDialog(stored);
    EXPECT_EQ(stored, Defaults);
}

// Each row changes one value from its default: the dialog must show it, and storing the dialog
// into the defaults must give exactly the changed settings back.
TEST_F(TParamsFormTest, EveryControlMapsItsValueBothWays) {
    // A new row needs a Change that leaves the default and a Shows that is false for the default,
    // because the loop first checks that Shows fails on the defaults. Name only labels the
    // failures.
    struct TRow {
        const char* Name;
        std::function<void(TSettings&)> Change;
        std::function<bool(const TParamsForm&)> Shows;
    };
    // The real numbers are chosen to expose rounding: 0.1 + 0.2 is not the same double as 0.3, so
    // an edit showing "0.3" would store another number and the final comparison would fail.
    const std::vector<TRow> rows = {
        {"RGScreenDisplay", [](TSettings& s) { s.BlackWhite = true; },
         [](const TParamsForm& f) { return f.RGScreenDisplay->Button(0)->isChecked(); }},
        {"GSE1", [](TSettings& s) { s.GridVertical = 17; },
         [](const TParamsForm& f) { return f.GSE1->text() == "17"; }},
        {"GSE2", [](TSettings& s) { s.GridHorisontal = 255; },
         [](const TParamsForm& f) { return f.GSE2->text() == "255"; }},
        {"SFSE", [](TSettings& s) { s.Increment = 0; },
         [](const TParamsForm& f) { return f.SFSE->text() == "0"; }},
        {"SegE", [](TSettings& s) { s.SegmentMs = 0; },
         [](const TParamsForm& f) { return f.SegE->text() == "0"; }},
        {"SegE long", [](TSettings& s) { s.SegmentMs = 3600000; },
         [](const TParamsForm& f) { return f.SegE->text() == "3600000"; }},
        {"RGTile", [](TSettings& s) { s.TileVertical = true; },
         [](const TParamsForm& f) { return f.RGTile->Button(0)->isChecked(); }},
        {"ATE1", [](TSettings& s) { s.XTitle = "s"; },
         [](const TParamsForm& f) { return f.ATE1->text() == "s"; }},
        {"ATE2", [](TSettings& s) { s.YTitle = "pA"; },
         [](const TParamsForm& f) { return f.ATE2->text() == "pA"; }},
        // A unit text longer than the edit's limit is shown and kept whole.
        {"ATE2 long", [](TSettings& s) { s.YTitle = "volts"; },
         [](const TParamsForm& f) { return f.ATE2->text() == "volts"; }},
        {"CBMain", [](TSettings& s) { s.SavePlaceMain = false; },
         [](const TParamsForm& f) { return !f.CBMain->isChecked(); }},
        {"CBPlot", [](TSettings& s) { s.SavePlacePlot = true; },
         [](const TParamsForm& f) { return f.CBPlot->isChecked(); }},
        {"CBFrames", [](TSettings& s) { s.SavePlaceFrames = false; },
         [](const TParamsForm& f) { return !f.CBFrames->isChecked(); }},
        {"CBPlotAxes", [](TSettings& s) { s.PlotAxes = true; },
         [](const TParamsForm& f) { return f.CBPlotAxes->isChecked(); }},
        {"CBStretch", [](TSettings& s) { s.StretchToPane = true; },
         [](const TParamsForm& f) { return f.CBStretch->isChecked(); }},
        {"RGBlockTitle", [](TSettings& s) { s.Export.ExportBlockTitle = 2; },
         [](const TParamsForm& f) { return f.RGBlockTitle->Button(2)->isChecked(); }},
        {"RGBlockPoint", [](TSettings& s) { s.Export.ExportRowTitle = 0; },
         [](const TParamsForm& f) { return f.RGBlockPoint->Button(0)->isChecked(); }},
        {"RGBlockAs", [](TSettings& s) { s.Export.ExportAsTable = false; },
         [](const TParamsForm& f) { return f.RGBlockAs->Button(1)->isChecked(); }},
        {"RGFrameTitle", [](TSettings& s) { s.Export.ExportFrameTitle = 0; },
         [](const TParamsForm& f) { return f.RGFrameTitle->Button(0)->isChecked(); }},
        {"RGFramePoint", [](TSettings& s) { s.Export.ExportBlockTime = 5; },
         [](const TParamsForm& f) { return f.RGFramePoint->Button(5)->isChecked(); }},
        {"CBPointValues", [](TSettings& s) { s.Export.ExportNegate = true; },
         [](const TParamsForm& f) { return f.CBPointValues->isChecked(); }},
        {"CBPolarity", [](TSettings& s) { s.Export.Measure.Polarity = TPolarity::Down; },
         [](const TParamsForm& f) { return f.CBPolarity->currentText() == "Down"; }},
        {"PeakE", [](TSettings& s) { s.Export.Measure.PeakPoints = 99; },
         [](const TParamsForm& f) { return f.PeakE->text() == "99"; }},
        {"SlopeE", [](TSettings& s) { s.Export.Measure.SlopePoints = 7; },
         [](const TParamsForm& f) { return f.SlopeE->text() == "7"; }},
        {"CBFitOffset", [](TSettings& s) { s.Export.Measure.FitOffset = TFitOffset::Baseline; },
         [](const TParamsForm& f) { return f.CBFitOffset->currentText() == "Baseline"; }},
        {"CBFitFrom", [](TSettings& s) { s.Export.Measure.FitFrom = TFitFrom::FrameStart; },
         [](const TParamsForm& f) { return f.CBFitFrom->currentText() == "Frame start"; }},
        {"CBPlotAgainst", [](TSettings& s) { s.PlotAgainst.Axis = TPlotAxis::Number; },
         [](const TParamsForm& f) {
             // The frame edit is usable only while Frame is the choice, so choosing Number has to
             // switch it off as well.
             return f.CBPlotAgainst->currentText() == "Number" && !f.PlotFrameE->isEnabled();
         }},
        {"PlotFrameE",
         [](TSettings& s) {
             // Axis and frame number change together because the number is read only when the axis
             // is Frame; a changed number alone would not come back.
             s.PlotAgainst = {TPlotAxis::Frame, 12};
         },
         [](const TParamsForm& f) {
             return f.CBPlotAgainst->currentText() == "Frame" && f.PlotFrameE->isEnabled() &&
                    f.PlotFrameE->text() == "12";
         }},
        {"CBEvMethod", [](TSettings& s) { s.Events.Method = TEventMethod::Threshold; },
         [](const TParamsForm& f) { return f.CBEvMethod->currentText() == "Threshold"; }},
        {"CBEvPolarity", [](TSettings& s) { s.Events.Polarity = TPolarity::Up; },
         [](const TParamsForm& f) { return f.CBEvPolarity->currentText() == "Up"; }},
        {"CBEvRelative", [](TSettings& s) { s.Events.RelativeLevel = true; },
         [](const TParamsForm& f) { return f.CBEvRelative->isChecked(); }},
        // Reals are shown in full, so that an untouched edit stores the very number.
        {"EvLevelE", [](TSettings& s) { s.Events.Level = -32.125; },
         [](const TParamsForm& f) { return f.EvLevelE->text() == "-32.125"; }},
        {"EvTauDecayE", [](TSettings& s) { s.Events.TauDecayMs = 0.1 + 0.2; },
         [](const TParamsForm& f) { return f.EvTauDecayE->text() == "0.30000000000000004"; }},
        {"EvLowpassE", [](TSettings& s) { s.Events.LowpassHz = 2000; },
         [](const TParamsForm& f) { return f.EvLowpassE->text() == "2000"; }},
        {"EvRefractoryE", [](TSettings& s) { s.Events.RefractoryMs = 0; },
         [](const TParamsForm& f) { return f.EvRefractoryE->text() == "0"; }},
        {"EvPeakE", [](TSettings& s) { s.Events.PeakPoints = 5; },
         [](const TParamsForm& f) { return f.EvPeakE->text() == "5"; }},
        {"EvSlopeE", [](TSettings& s) { s.Events.SlopePoints = 9; },
         [](const TParamsForm& f) { return f.EvSlopeE->text() == "9"; }},
        {"EvBeforeE",
         [](TSettings& s) {
             // The two members are the times before and after an event, in that order, and each
             // has its own edit.
             s.EventExtract = {2.5, 40};
         },
         [](const TParamsForm& f) {
             return f.EvBeforeE->text() == "2.5" && f.EvAfterE->text() == "40";
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Loading the defaults first removes what the previous row left in the shared form, and
        // proves that the row's check can fail.
        Form.LoadOptionsDialog(Defaults);
        EXPECT_FALSE(row.Shows(Form));
        TSettings changed = Defaults;
        row.Change(changed);
        Form.LoadOptionsDialog(changed);
        EXPECT_TRUE(row.Shows(Form));
        // Storing goes into a fresh copy of the defaults, not into the changed settings. A control
        // that forgets to store then leaves the default behind, and one that writes into a
        // neighbour's field shows up too.
        TSettings stored = Defaults;
        Form.StoreOptionsDialog(stored);
        EXPECT_EQ(stored, changed);
    }
}

TEST_F(TParamsFormTest, ExportDigitOutsideItsItemsSurvivesUntilTheUserPicks) {
    TSettings settings = Defaults;
    // The group has the buttons 0 to 2, so 9 matches none of them and no button may be checked.
    settings.Export.ExportBlockTitle = 9;
    Form.LoadOptionsDialog(settings);
    for (int i = 0; i < Form.RGBlockTitle->Count(); ++i)
        EXPECT_FALSE(Form.RGBlockTitle->Button(i)->isChecked()) << i;
    // This target holds the default and not 9, so the 9 found after storing can only have come
    // from the form, which has to remember the digit it was loaded with.
    TSettings stored = Defaults;
    Form.StoreOptionsDialog(stored);
    EXPECT_EQ(stored.Export.ExportBlockTitle, 9);

    // From the first click on, the button's index counts and the remembered digit is dropped: 1
    // replaces the 9 that the previous store wrote.
    Form.RGBlockTitle->Button(1)->click();
    Form.StoreOptionsDialog(stored);
    EXPECT_EQ(stored.Export.ExportBlockTitle, 1);
}

// While the focus is in an integer edit any text may stand there. When the focus leaves, an
// integer is rewritten in plain decimal, and anything else gives way to the number the edit held
// on entry.
TEST_F(TParamsFormTest, LeavingAnIntegerEditLeavesADecimalInteger) {
    struct TCase {
        QString Typed;
        QString Left; // the text after the focus has left
    };
    // "12x" is refused as a whole and not cut to 12, and "0x10" is read as hexadecimal 16. "300"
    // and "-1" remain, since leaving an edit checks only that the text is an integer; the range is
    // checked when the dialog is confirmed.
    const std::vector<TCase> cases = {
        {"abc", "4"},   {"", "4"},    {"12x", "4"},   {"007", "7"},
        {"300", "300"}, {"-1", "-1"}, {"0x10", "16"},
    };
    Form.LoadOptionsDialog(Defaults);
    ShowActive();
    Form.TabSet->setCurrentIndex(1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        // After the first case the focus rests in GSE2, so this text is in place before Type
        // enters the edit, and 4 becomes the number to fall back on.
        Form.GSE1->setText("4");
        Type(Form.GSE1, c.Typed);
        // Nothing is filtered or corrected during typing; the change happens only with the move of
        // the focus on the next line.
        EXPECT_EQ(Form.GSE1->text(), c.Typed);
        Form.GSE2->setFocus();
        EXPECT_EQ(Form.GSE1->text(), c.Left);
    }
    // Restoring a non-number is silent.
    EXPECT_TRUE(Questions.Asked.empty());

    // The number put back is the one the edit held when it was entered, not another edit's.
    Type(Form.SFSE, "abc");
    // GSE1 and GSE2 both held 4 when they were last entered, so getting 50 back shows that the
    // number belongs to SFSE itself.
    Form.GSE1->setFocus();
    EXPECT_EQ(Form.SFSE->text(), "50");
}

// StoreOptionsDialog called directly does not check these ranges; the refusal belongs to
// confirming the dialog. It keeps the value modulo 256: 300 - 256 = 44, 256 becomes 0, and -1
// becomes 255.
TEST_F(TParamsFormTest, IntegersAreStoredAsTheirLow8Bits) {
    Form.LoadOptionsDialog(Defaults);
    Form.GSE1->setText("300");
    Form.GSE2->setText("256");
    Form.SFSE->setText("-1");
    TSettings stored = Defaults;
    Form.StoreOptionsDialog(stored);
    EXPECT_EQ(stored.GridVertical, 44);
    EXPECT_EQ(stored.GridHorisontal, 0);
    EXPECT_EQ(stored.Increment, 255);
}

// The Title group is enabled only while "Table" is chosen. The rule has to hold after a load as
// well as after a click, so both are tried in both directions.
TEST_F(TParamsFormTest, LongEntryDisablesTheBlockTitle) {
    TSettings settings = Defaults;
    settings.Export.ExportAsTable = false;
    Form.LoadOptionsDialog(settings);
    EXPECT_FALSE(Form.RGBlockTitle->isEnabled());

    Form.RGBlockAs->Button(0)->click();
    EXPECT_TRUE(Form.RGBlockTitle->isEnabled());
    Form.RGBlockAs->Button(1)->click();
    EXPECT_FALSE(Form.RGBlockTitle->isEnabled());
    // The last click left the group disabled, so here the load alone has to enable it again.
    Form.LoadOptionsDialog(Defaults);
    EXPECT_TRUE(Form.RGBlockTitle->isEnabled());
}

// Escape is tried from an edit and from the Ok button because the key is first offered to the
// widget it is sent to, and neither may swallow it or treat it as a confirmation.
TEST_F(TParamsFormTest, CancelEscapeAndTheCloseBoxStoreNothing) {
    const std::vector<std::pair<const char*, std::function<void(TParamsForm&)>>> closes = {
        {"Cancel", [](TParamsForm& f) { QTest::mouseClick(f.BtnCancel, Qt::LeftButton); }},
        {"Escape in an edit", [](TParamsForm& f) { QTest::keyClick(f.ATE1, Qt::Key_Escape); }},
        {"Escape on Ok", [](TParamsForm& f) { QTest::keyClick(f.BtnOK, Qt::Key_Escape); }},
        {"close box", [](TParamsForm& f) { f.close(); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        TSettings settings = Defaults;
        // An edit, a check box and a radio button are changed before closing, so a store of any
        // one of them would make the settings differ from the defaults.
        const bool confirmed = Run(settings, [&] {
            Form.TabSet->setCurrentIndex(1);
            Type(Form.ATE1, "s");
            Form.CBPlot->setChecked(true);
            Form.RGBlockAs->Button(1)->click();
            close(Form);
        });
        EXPECT_FALSE(confirmed);
        EXPECT_EQ(settings, Defaults);
    }
}

// The Cancel button is the telling place: a focused push button in a Qt dialog normally takes
// Enter as its own click, which would cancel. Here Enter has to confirm wherever the focus is.
TEST_F(TParamsFormTest, EnterFromAnyControlConfirms) {
    const std::vector<std::pair<const char*, std::function<QWidget*(TParamsForm&)>>> places = {
        {"edit", [](TParamsForm& f) -> QWidget* { return f.ATE1; }},
        {"integer edit", [](TParamsForm& f) -> QWidget* { return f.GSE1; }},
        {"Cancel button", [](TParamsForm& f) -> QWidget* { return f.BtnCancel; }},
        {"check box", [](TParamsForm& f) -> QWidget* { return f.CBPlot; }},
        {"tab set", [](TParamsForm& f) -> QWidget* { return f.TabSet; }},
    };
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        TSettings settings = Defaults;
        const bool confirmed = Run(settings, [&] {
            Form.TabSet->setCurrentIndex(1);
            Type(Form.ATE1, "s");
            // For the "integer edit" place the focus is still in GSE1 when Return arrives, so
            // confirming has to take the 12 as typed, without waiting for the edit to be left.
            Type(Form.GSE1, "12");
            QWidget* target = place(Form);
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        });
        EXPECT_TRUE(confirmed);
        TSettings expected = Defaults;
        expected.XTitle = "s";
        expected.GridVertical = 12;
        EXPECT_EQ(settings, expected);
    }
    EXPECT_TRUE(Questions.Asked.empty());

    // Qt reports the keypad's Enter as a key code different from Return, so it needs its own run.
    // The key is sent to a radio button, one more kind of control that must not keep it.
    TSettings settings = Defaults;
    EXPECT_TRUE(Run(settings, [&] {
        Form.CBPointValues->setChecked(true);
        QTest::keyClick(Form.RGFramePoint->Button(3), Qt::Key_Enter); // the keypad's Enter
    }));
    EXPECT_TRUE(settings.Export.ExportNegate);
}

// A text that is no integer ends the dialog unconfirmed, unlike a number out of range, which keeps
// it open. The test also fixes the order in which the form stores its controls: moving one across
// the grid edits changes which values arrive.
TEST_F(TParamsFormTest, EnterOverANonNumberShowsTheErrorAndStoresOnlyWhatCameBefore) {
    TSettings settings = Defaults;
    const bool confirmed = Run(settings, [&] {
        Form.RGScreenDisplay->Button(0)->click(); // stored before the failing edit
        Form.TabSet->setCurrentIndex(1);
        Type(Form.GSE1, "9"); // stored before it too
        // GSE2 has to keep the focus until Return, since leaving it would put the old number back
        // and remove the error. click(), setText and setChecked do not move the focus, which is
        // why ATE1 is not filled by Type.
        Type(Form.GSE2, "abc");
        Form.RGTile->Button(0)->click(); // these come after it and keep their old values
        Form.ATE1->setText("s");
        Form.CBPlot->setChecked(true);
        QTest::keyClick(Form.GSE2, Qt::Key_Return);
    });
    EXPECT_FALSE(confirmed);
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Kind, "message");
    EXPECT_EQ(Questions.Asked[0].Text, "'abc' is not a valid integer value");
    EXPECT_EQ(Questions.Asked[0].Style, TMsgStyle::Error);

    // Display and vertical ticks are written before the conversion fails. Tile, axis title and
    // plot position come later and stay at their defaults, although the result is not a
    // confirmation.
    TSettings expected = Defaults;
    expected.BlackWhite = true;
    expected.GridVertical = 9;
    EXPECT_EQ(settings, expected);
}

TEST_F(TParamsFormTest, NumbersOutOfRangeAreRefusedAndTheDialogStaysOpen) {
    struct TCase {
        // A pointer to a member of the form, resolved by Form.*c.Edit, so that the table can name
        // an edit without having a form at hand.
        QLineEdit* TParamsForm::*Edit;
        QString Typed, Refusal, Mended;
        std::function<void(TSettings&)> Expect;
    };
    // Refused values lie just outside the range where possible: -1 below 0 and 256 above 255. The
    // mended values include 0, the lowest number accepted.
    const std::vector<TCase> cases = {
        {&TParamsForm::GSE1, "300", "Grid Ticks, Vertical: 300 is outside the range 0 to 255", "30",
         [](TSettings& s) { s.GridVertical = 30; }},
        {&TParamsForm::GSE2, "-1", "Grid Ticks, Horisontal: -1 is outside the range 0 to 255", "0",
         [](TSettings& s) { s.GridHorisontal = 0; }},
        {&TParamsForm::SFSE, "256", "Step for Scale: 256 is outside the range 0 to 255", "25",
         [](TSettings& s) { s.Increment = 25; }},
        {&TParamsForm::SegE, "-5", "Block length: -5 is outside the range 0 to 9999999", "0",
         [](TSettings& s) { s.SegmentMs = 0; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Refusal.toStdString());
        Questions.Asked.clear();
        // The form is the same in each case, but a run starts from the settings given to it, so
        // the number mended in one case does not reach the next.
        TSettings settings = Defaults;
        bool stayedOpen = false, shownOnItsPage = false;
        const bool confirmed = Run(settings, [&] {
            QLineEdit* edit = Form.*c.Edit;
            Form.TabSet->setCurrentIndex(0); // the edit's page is not on show
            // setText leaves the focus alone, so the wrong number reaches the confirmation as it
            // stands.
            edit->setText(c.Typed);
            QTest::keyClick(Form.BtnOK, Qt::Key_Return);
            // Both flags are taken while the dialog is still up, between the refusal and the
            // second attempt; after Run returns it is closed and they could no longer be observed.
            stayedOpen = Form.isVisible();
            shownOnItsPage = Form.Notebook->currentWidget()->isAncestorOf(edit);
            Type(edit, c.Mended);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(shownOnItsPage);
        // One question for two attempts: the first was refused, and the mended number passed
        // without a message.
        ASSERT_EQ(Questions.Asked.size(), 1u);
        EXPECT_EQ(Questions.Asked[0].Text, c.Refusal);
        EXPECT_EQ(Questions.Asked[0].Style, TMsgStyle::Error);
        EXPECT_TRUE(confirmed);
        TSettings expected = Defaults;
        c.Expect(expected);
        EXPECT_EQ(settings, expected);
    }
}

// Peak points odd 1 .. 99 and slope points 2 .. 99: anything else is refused with the range, and
// nothing of the dialog is stored.
// Peak points odd 1 .. 99 and slope points 2 .. 99: anything else is refused with the range, the
// dialog stays open on its page, and nothing of it is stored.
TEST_F(TParamsFormTest, PointsOutsideTheirRangeAreRefusedNamingIt) {
    // The accepted rows are the ends of both ranges. 4 lies between 1 and 99 but is even, so it
    // gets a message of its own. "x" is no number at all and takes the conversion error's way,
    // which closes the dialog: a message with StaysOpen false.
    const struct {
        const char* Peak;
        const char* Slope;
        const char* Message; // nullptr: accepted
        bool StaysOpen;
    } cases[] = {
        {"1", "2", nullptr, false},
        {"99", "99", nullptr, false},
        {"0", "2", "Peak points: 0 is outside the range 1 to 99", true},
        {"4", "2", "Peak points: 4 is not an odd number from 1 to 99", true},
        {"-1", "2", "Peak points: -1 is outside the range 1 to 99", true},
        {"3", "1", "Slope points: 1 is outside the range 2 to 99", true},
        {"3", "0", "Slope points: 0 is outside the range 2 to 99", true},
        {"x", "2", "'x' is not a valid integer value", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Peak) + " " + c.Slope);
        Questions.Asked.clear();
        TSettings settings = Defaults;
        bool stayedOpen = false, onItsPage = false;
        const bool confirmed = Run(settings, [&] {
            // Starting on another page gives the later page check its meaning: the dialog itself
            // has to turn to the page of the refused edit.
            Form.TabSet->setCurrentIndex(1); // the points' page is not on show
            // A witness for the final comparison: if a refused dialog stored anything before
            // checking the points, this flag would show it.
            Form.CBPointValues->setChecked(true);
            Form.PeakE->setText(c.Peak);
            Form.SlopeE->setText(c.Slope);
            Form.accept();
            stayedOpen = Form.isVisible();
            onItsPage = Form.Notebook->currentWidget()->isAncestorOf(Form.PeakE);
            // A refused dialog would keep the modal loop running until the five second timer
            // reports a failure, so it is closed here.
            if (stayedOpen) Form.reject();
        });
        EXPECT_EQ(confirmed, c.Message == nullptr);
        EXPECT_EQ(stayedOpen, c.StaysOpen);
        if (c.Message == nullptr) {
            EXPECT_TRUE(Questions.Asked.empty());
            EXPECT_EQ(settings.Export.Measure.PeakPoints, std::stoi(c.Peak));
            EXPECT_EQ(settings.Export.Measure.SlopePoints, std::stoi(c.Slope));
            continue;
        }
        if (c.StaysOpen) {
            EXPECT_TRUE(onItsPage);
        }
        ASSERT_EQ(Questions.Asked.size(), 1u);
        EXPECT_EQ(Questions.Asked[0].Text, c.Message);
        // Holds for "x" too: the points are read before the settings are touched, whereas a bad
        // grid number leaves the values stored before it in place.
        EXPECT_EQ(settings, Defaults);
    }
}

// The frame to plot against counts when it is the choice, and then only a measurement frame.
TEST_F(TParamsFormTest, ThePlotsFrameIsRefusedOutsideItsRange) {
    // Choice is the index in the combo box: 2 is Frame and 1 is Number. The limits 2 and 98 belong
    // to the range, as 98 passes and 99 does not. With choice 0 even "1" is accepted, because the
    // edit is then ignored.
    const struct {
        int Choice;
        const char* Frame;
        const char* Message; // nullptr: accepted
        TPlotAgainst Stored;
    } cases[] = {
        {2, "12", nullptr, {TPlotAxis::Frame, 12}},
        {2, "98", nullptr, {TPlotAxis::Frame, 98}},
        {2, "1", "Plot against frame: 1 is outside the range 2 to 98", {}},
        {2, "99", "Plot against frame: 99 is outside the range 2 to 98", {}},
        {1, "x", nullptr, {TPlotAxis::Number, 2}}, // the number of no frame is not read
        {0, "1", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Frame) + " " + std::to_string(c.Choice));
        Questions.Asked.clear();
        TSettings settings = Defaults;
        // Starting from Number gives a refused run something to keep: the refused rows all choose
        // Frame, so a premature store would change the axis.
        settings.PlotAgainst = {TPlotAxis::Number, 2};
        bool stayedOpen = false;
        const bool confirmed = Run(settings, [&] {
            Form.CBPlotAgainst->setCurrentIndex(c.Choice);
            // The edit follows the combo box at once, before any confirmation. The next line fills
            // it even when it is disabled, since that stops only the user and not setText.
            EXPECT_EQ(Form.PlotFrameE->isEnabled(), c.Choice == 2);
            Form.PlotFrameE->setText(c.Frame);
            Form.accept();
            stayedOpen = Form.isVisible();
            if (stayedOpen) Form.reject();
        });
        EXPECT_EQ(confirmed, c.Message == nullptr);
        EXPECT_EQ(stayedOpen, c.Message != nullptr);
        if (c.Message) {
            ASSERT_EQ(Questions.Asked.size(), 1u);
            EXPECT_EQ(Questions.Asked[0].Text, c.Message);
            EXPECT_EQ(settings.PlotAgainst, (TPlotAgainst{TPlotAxis::Number, 2}));
        } else {
            EXPECT_TRUE(Questions.Asked.empty());
            EXPECT_EQ(settings.PlotAgainst, c.Stored);
        }
    }
    EXPECT_EQ(Form.PlotAgainstL->text(), "Plot agai&nst");
    EXPECT_EQ(Form.CBPlotAgainst->count(), 3);
}

// On the events page a text that is no number is refused like one out of range: the dialog stays
// open, turns to the page and puts the focus in the edit. The message names the edit.
TEST_F(TParamsFormTest, EventNumbersTheirOptionsCannotTakeAreRefusedNamingThem) {
    // A null message means accepted. The checks for that case below expect 12.5 in the decay time,
    // so another accepted row would need an expectation of its own.
    const struct {
        QLineEdit* TParamsForm::*Edit;
        const char* Text;
        const char* Message; // nullptr: accepted
    } cases[] = {
        {&TParamsForm::EvTauDecayE, "12.5", nullptr},
        {&TParamsForm::EvTauDecayE, "0",
         "Events, Tau decay: 0 is not a time above 0 and at most 10000 ms"},
        {&TParamsForm::EvLevelE, "abc", "Events, Level: 'abc' is not a number"},
        {&TParamsForm::EvLowpassE, "0.5",
         "Events, Low-pass: 0.5 is not a frequency of at least 1 Hz"},
        {&TParamsForm::EvAfterE, "-1", "Events, Extract after: -1 is not a time of 0 to 10000 ms"},
        {&TParamsForm::EvPeakE, "4", "Events, Peak points: 4 is not an odd number from 1 to 99"},
        {&TParamsForm::EvSlopeE, "x", "Events, Slope points: 'x' is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Questions.Asked.clear();
        TSettings settings = Defaults;
        bool stayedOpen = false, onItsPage = false, focused = false;
        const bool confirmed = Run(settings, [&] {
            Form.TabSet->setCurrentIndex(0);
            Form.CBPointValues->setChecked(true);
            (Form.*c.Edit)->setText(c.Text);
            Form.accept();
            stayedOpen = Form.isVisible();
            // Page 3 is the events page, and the run started on page 0, so the dialog must have
            // moved there itself.
            onItsPage = Form.Notebook->currentIndex() == 3;
            focused = QApplication::focusWidget() == Form.*c.Edit;
            if (stayedOpen) Form.reject();
        });
        EXPECT_EQ(confirmed, c.Message == nullptr);
        if (!c.Message) {
            EXPECT_EQ(settings.Events.TauDecayMs, 12.5);
            EXPECT_TRUE(settings.Export.ExportNegate);
            continue;
        }
        EXPECT_TRUE(stayedOpen && onItsPage && focused);
        ASSERT_EQ(Questions.Asked.size(), 1u);
        EXPECT_EQ(Questions.Asked[0].Text, c.Message);
        EXPECT_EQ(settings, Defaults);
        // Storing it by other means refuses it before anything is written.
        TSettings stored = Defaults;
        // The form still holds the rejected input, so it is loaded afresh before the one wrong
        // text is set again.
        Form.LoadOptionsDialog(Defaults);
        Form.CBPointValues->setChecked(true);
        (Form.*c.Edit)->setText(c.Text);
        // Without the dialog's own check the refusal comes as an exception. The ticked check box
        // must not have reached the target, so the event numbers have to be read before the first
        // write.
        EXPECT_THROW(Form.StoreOptionsDialog(stored), EConvertError);
        EXPECT_EQ(stored, Defaults);
    }
}

// Uses the overload that takes a parent window and creates the dialog itself, so the test has to
// find the dialog through Qt's active modal widget.
TEST_F(TParamsFormTest, RunsADialogOfItsOwnOverTheParent) {
    QWidget mainWindow;
    TSettings settings = Defaults;
    // The timers hang on the main window because no dialog exists yet. Should the second one give
    // up at its assertion, this one ends the modal loop.
    QTimer::singleShot(5000, &mainWindow, [] {
        ADD_FAILURE() << "the dialog stayed open";
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    QTimer::singleShot(0, &mainWindow, [&mainWindow] {
        auto* dialog = qobject_cast<TParamsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), &mainWindow);
        dialog->CBPlot->setChecked(true);
        dialog->accept();
    });
    EXPECT_TRUE(RunOptionsDialog(&mainWindow, settings));
    EXPECT_TRUE(settings.SavePlacePlot);
    // The dialog must be gone when the call returns; one left as a child would pile up with each
    // use.
    EXPECT_TRUE(mainWindow.findChildren<TParamsForm*>().isEmpty());
}

} // namespace
