// The frames editor offscreen: frame selection and its labels, dragging a window, switching frames
// off, types from the pop-up, Set Number, the view keys, the axis growing, the measured points
// marked on the blocks, blocks of recordings at their shared scale, the time zoom and its axis,
// typing a frame's window, and the frames dialog with its backup, restore, hand-over to the
// painter and refusal of an empty type list.
#include "gui/frames/TFramesForm.h"
#include "BoxerTestBlocks.h"
#include "core/boxes/TBoxView.h"
#include "core/frames/FrameMeasurePoints.h"
#include "core/frames/FrameSetFit.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "gui/base/RgbColor.h"
#include "gui/base/THelpWindow.h"
#include "gui/base/TQuestions.h"
#include "gui/base/TValueEdit.h"
#include "gui/frames/TFrameWindowDialog.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/view/TCustomBlockPainter.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// White, black, red, lime, blue and green come with the test blocks.
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kFuchsia = qRgb(255, 0, 255);

QStringList TypeNames() {
    return {"Mean", "Maximum", "Minimum", "MinInMax", "MinLatency"};
}

std::unique_ptr<TBlock> FlatBlock(std::int16_t value, int duration = 100) {
    auto b = std::make_unique<TBlock>();
    b->Duration = static_cast<std::uint16_t>(duration);
    for (int i = 0; i < 501; ++i) b->Add(value);
    return b;
}

// The colour at x of PB's surface, halfway down (below the markers' texts).
QRgb MidPixel(TFramesForm& form, int x) {
    const QImage image = form.Canvas();
    return image.pixel(x, image.height() / 2);
}

// The frames dialog as the main window sets it up: a frame set that a painter draws with, five
// frames of Kind 0, the five type names.
struct FramesEditor : ::testing::Test {
    TFrameSet frames;
    TCustomBlockPainter painter;
    TFramesDialog dlg{frames};
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        dlg.SetHelpContext(9);
        dlg.SetTitle("Set up Frames");
        frames.SetPainterAttached(true);
        painter.SetFrames(&frames);
        dlg.SetCount(5);
        dlg.SetFrameTypes(TypeNames());
        dlg.SetPlacement(TFramesDialog::kDefaultPlacement);
    }
    // Shows the window laid out with a drawing area width pixels wide.
    static void Open(TFramesForm& form, int width = 502) {
        form.resize(width + TFramesForm::kBtnPanelWidth, 300);
        form.show();
        QCoreApplication::processEvents();
    }
    const TFrame& Frame(int i) const { return dlg.Frames().Frame(i); }
};

TFramesForm* OpenForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TFramesForm*>(w); form && form->isVisible()) return form;
    return nullptr;
}

void Drag(QWidget* pb, int fromX, int toX) {
    const int y = pb->height() / 2;
    QTest::mousePress(pb, Qt::LeftButton, {}, QPoint(fromX, y));
    QTest::mouseMove(pb, QPoint(toX, y));
    QTest::mouseRelease(pb, Qt::LeftButton, {}, QPoint(toX, y));
}

// Answers the next InputNumber window: its caption and prompt are noted, then the answer is typed
// and confirmed (a negative answer cancels).
struct NumberAnswer {
    QString Title;
    QString Prompt;
    int InitialValue = 0;
    void Arm(int answer) {
        QTimer::singleShot(0, [this, answer] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            Title = window->windowTitle();
            if (auto* prompt = window->findChild<QLabel*>("Prompt")) Prompt = prompt->text();
            auto* field = window->findChild<TValueEdit*>("Field");
            ASSERT_NE(field, nullptr);
            InitialValue = field->Value();
            if (answer < 0) {
                window->findChild<QPushButton*>("CancelButton")->click();
                return;
            }
            field->setValue(answer);
            window->findChild<QPushButton*>("OkButton")->click();
        });
    }
};

} // namespace

TEST_F(FramesEditor, OpensOnFrame2WithItsWindowAndType) {
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    dlg.SetFormIcon(QIcon(icon));
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    EXPECT_EQ(form.windowTitle(), "Set up Frames");
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(form.focusWidget(), form.FrameType());
    ASSERT_EQ(form.Btns()->Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form.Btns()->Button(i)->Caption(), QString("&%1").arg(i));
    EXPECT_EQ(form.SelectedFrame(), 2);
    EXPECT_EQ(form.Points()->text(), " 21.00 - 30.00 ms");
    EXPECT_EQ(form.FrameType()->text(), "frame for Mean");
    EXPECT_TRUE(form.FrameType()->isChecked());
    EXPECT_TRUE(form.FrameType()->isEnabled());
    EXPECT_EQ(form.FrameType()->x(), form.Points()->x() + form.Points()->width() + 3);
    EXPECT_EQ(form.FrameType()->width(),
              QFontMetrics(form.font()).horizontalAdvance("frame for Mean") + 20);
    EXPECT_EQ(form.ContextMenu(), form.Popup());
    ASSERT_EQ(form.Popup()->actions().size(), 5);
    EXPECT_EQ(form.Popup()->actions()[3]->text(), "MinInMax");
    EXPECT_EQ(form.View(), dvReal);
    EXPECT_EQ(form.PB()->width(), 502);
}

TEST_F(FramesEditor, SelectingFrames012) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    form.Btns()->Button(0)->click();
    EXPECT_EQ(form.SelectedFrame(), 0);
    EXPECT_EQ(form.Points()->text(), " 1.00 - 10.00 ms");
    EXPECT_EQ(form.FrameType()->text(), "frame for baseline");
    EXPECT_TRUE(form.FrameType()->isChecked());
    EXPECT_FALSE(form.FrameType()->isEnabled());
    EXPECT_EQ(form.ContextMenu(), nullptr);

    form.Btns()->Button(1)->click();
    EXPECT_EQ(form.Points()->text(), " 11.00 - 20.00 ms");
    EXPECT_EQ(form.FrameType()->text(), "frame for norma");
    EXPECT_FALSE(form.FrameType()->isEnabled());
    EXPECT_EQ(form.ContextMenu(), nullptr);

    form.Btns()->Button(2)->click();
    EXPECT_EQ(form.FrameType()->text(), "frame for Mean");
    EXPECT_TRUE(form.FrameType()->isEnabled());
    EXPECT_EQ(form.ContextMenu(), form.Popup());
}

TEST_F(FramesEditor, MarkersInTheirColours) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    // 100 ms across 502 pixels.
    EXPECT_EQ(form.MaxTime(), 100.0);
    EXPECT_EQ(MidPixel(form, form.TimeToX(1)), kRed);
    EXPECT_EQ(MidPixel(form, form.TimeToX(20)), kRed);
    EXPECT_EQ(MidPixel(form, form.TimeToX(21)), kFuchsia);
    EXPECT_EQ(MidPixel(form, form.TimeToX(50)), kFuchsia);
    EXPECT_EQ(MidPixel(form, form.TimeToX(50) + 1), kSilver);
    EXPECT_EQ(MidPixel(form, form.TimeToX(55)), kSilver);
}

TEST_F(FramesEditor, DragSetsStartAndFinishThroughXToTime) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings(), nullptr);
    Open(form, 402);
    QWidget* pb = form.PB();
    const int y = pb->height() / 2;
    const int oldStart = form.TimeToX(21);

    // A right-to-left drag: the white line where it began, the old markers erased, the sizing
    // cursor while the button is down.
    QTest::mousePress(pb, Qt::LeftButton, {}, QPoint(300, y));
    EXPECT_EQ(MidPixel(form, 300), kWhite);
    EXPECT_EQ(MidPixel(form, oldStart), kSilver);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    QTest::mouseMove(pb, QPoint(60, y));
    EXPECT_EQ(form.MousePos()->text(), "15.00 ms "); // 100 * 60 / 400
    QTest::mouseRelease(pb, Qt::LeftButton, {}, QPoint(60, y));

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_DOUBLE_EQ(Frame(2).Span.Start, form.XToTime(60));
    EXPECT_DOUBLE_EQ(Frame(2).Span.Finish, form.XToTime(300));
    EXPECT_EQ(Frame(2).Span, MakeFrameSpan(15, 75));
    EXPECT_EQ(form.Points()->text(), " 15.00 - 75.00 ms");
    EXPECT_EQ(form.SelectedFrame(), 2);
    // The white line is gone; the new markers stand at TimeToX of the new ends (a pixel further
    // right than where the mouse was: the axis maps x to time over width - 2).
    EXPECT_EQ(form.TimeToX(75), 302);
    EXPECT_EQ(MidPixel(form, 300), kSilver);
    EXPECT_EQ(MidPixel(form, 302), kFuchsia);
    EXPECT_EQ(MidPixel(form, form.TimeToX(15)), kFuchsia);
    EXPECT_EQ(MidPixel(form, oldStart), kSilver);

    // The other buttons do not drag; a click without movement gives Start = Finish.
    QTest::mousePress(pb, Qt::RightButton, {}, QPoint(100, y));
    QTest::mouseRelease(pb, Qt::RightButton, {}, QPoint(200, y));
    EXPECT_EQ(Frame(2).Span, MakeFrameSpan(15, 75));
    Drag(pb, 80, 80);
    EXPECT_EQ(Frame(2).Span, MakeFrameSpan(20, 20));
}

TEST_F(FramesEditor, SwitchedOffFrameShowsShortMarkersAndADragSwitchesItOn) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    form.Btns()->Button(3)->click();
    form.FrameType()->click();
    EXPECT_FALSE(Frame(3).Enabled);
    const int h = form.PB()->height();
    const int x = form.TimeToX(31);
    const QImage image = form.Canvas();
    EXPECT_EQ(image.pixel(x, h / 3 - 2), kFuchsia);
    EXPECT_EQ(image.pixel(x, h / 3 + 2), kSilver);
    EXPECT_EQ(image.pixel(x, h - 2), kSilver);
    // The same after a full repaint.
    form.RepaintPB();
    EXPECT_EQ(form.Canvas().pixel(x, h / 3 + 2), kSilver);
    EXPECT_EQ(form.Canvas().pixel(x, h / 3 - 2), kFuchsia);

    Drag(form.PB(), 100, 150);
    EXPECT_TRUE(Frame(3).Enabled);
    EXPECT_TRUE(form.FrameType()->isChecked());
    EXPECT_EQ(Frame(3).Span, MakeFrameSpan(20, 30));
}

TEST_F(FramesEditor, PopupGivesTheTypeAndColour) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    form.Btns()->Button(3)->click();
    form.Popup()->actions()[2]->trigger();
    EXPECT_EQ(Frame(3).Kind, 2);
    EXPECT_EQ(form.FrameType()->text(), "frame for Minimum");
    EXPECT_EQ(form.SelectedFrame(), 3);
    EXPECT_EQ(MidPixel(form, form.TimeToX(31)), kLime);
    form.RepaintPB();
    EXPECT_EQ(MidPixel(form, form.TimeToX(40)), kLime);
}

TEST_F(FramesEditor, AxisGrowsTo123msAfterADragTo120ms) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form); // XToTime(x) = x / 5
    EXPECT_EQ(form.MaxTime(), 100.0);
    Drag(form.PB(), 100, 600); // released beyond the drawing area
    EXPECT_EQ(Frame(2).Span, MakeFrameSpan(20, 120));
    EXPECT_EQ(form.MaxTime(), 123.0);
    EXPECT_EQ(form.TimeToX(120), 490); // 489.76
    EXPECT_EQ(MidPixel(form, 490), kFuchsia);
    EXPECT_EQ(MidPixel(form, form.TimeToX(20)), kFuchsia);
}

TEST_F(FramesEditor, SetNumberSevenOnFiveFrames) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    form.Btns()->Button(0)->click();
    NumberAnswer answer;
    answer.Arm(7);
    form.BtnSet()->click();
    EXPECT_EQ(answer.Title, "Set number of frames");
    EXPECT_EQ(answer.Prompt, "      Input number");
    EXPECT_EQ(answer.InitialValue, 5);
    ASSERT_EQ(dlg.Count(), 7);
    EXPECT_EQ(Frame(5).Span, MakeFrameSpan(51, 60));
    EXPECT_EQ(Frame(6).Span, MakeFrameSpan(61, 70));
    ASSERT_EQ(form.Btns()->Count(), 7);
    EXPECT_EQ(form.Btns()->Button(5)->Caption(), "&5");
    EXPECT_EQ(form.Btns()->Button(6)->Caption(), "&6");
    EXPECT_EQ(form.SelectedFrame(), 2);
    // Their kinds follow the five type names: 5 mod 5 = 0, 6 mod 5 = 1.
    EXPECT_EQ(Frame(5).Kind, 0);
    EXPECT_EQ(Frame(6).Kind, 1);
    EXPECT_EQ(MidPixel(form, form.TimeToX(51)), kFuchsia);
    EXPECT_EQ(MidPixel(form, form.TimeToX(61)), kBlue);

    // A cancelled question keeps the count but still returns to frame 2.
    form.Btns()->Button(6)->click();
    answer.Arm(-1);
    form.BtnSet()->click();
    EXPECT_EQ(dlg.Count(), 7);
    EXPECT_EQ(form.SelectedFrame(), 2);

    // Fewer frames: the buttons past them go.
    answer.Arm(2);
    form.BtnSet()->click();
    EXPECT_EQ(dlg.Count(), 2);
    EXPECT_EQ(form.Btns()->Count(), 2);
    EXPECT_EQ(form.SelectedFrame(), 1);
    EXPECT_EQ(form.FrameType()->text(), "frame for norma");
}

TEST_F(FramesEditor, F11AndF12SwitchTheViewOfTheCurves) {
    // A flat block at 1024: row h/4 in the real view, the middle row once the baseline is gone.
    TBlockList blocks;
    blocks.push_back(FlatBlock(1024));
    dlg.SetBlocks(&blocks);
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    const int h = form.PB()->height();
    const int quarter = static_cast<int>(std::nearbyint(h / 2.0 - 1024.0 * h / 4096));
    const int x = form.TimeToX(70); // clear of the markers
    EXPECT_EQ(form.Canvas().pixel(x, quarter), kBlack);

    struct Step {
        Qt::Key key;
        TViewType view;
    } steps[] = {{Qt::Key_F11, dvLine}, {Qt::Key_F11, dvReal}, {Qt::Key_F12, dvNorN},
                 {Qt::Key_F12, dvNorP}, {Qt::Key_F11, dvLine}, {Qt::Key_F12, dvNorN},
                 {Qt::Key_F12, dvNorP}, {Qt::Key_F11, dvLine}};
    for (const Step& step : steps) {
        QTest::keyClick(form.FrameType(), step.key);
        EXPECT_EQ(form.View(), step.view);
    }
    // dvLine: the block's own level is its baseline.
    const QImage image = form.Canvas();
    const int middle = static_cast<int>(std::nearbyint(h / 2.0));
    EXPECT_EQ(image.pixel(x, middle), kBlack) << h;
    EXPECT_EQ(image.pixel(x, quarter), kSilver);
    EXPECT_EQ(form.ModalResult(), TFramesForm::mrNone);

    QTest::keyClick(form.FrameType(), Qt::Key_Escape);
    EXPECT_EQ(form.ModalResult(), TFramesForm::mrCancel);
    QTest::keyClick(form.BtnSet(), Qt::Key_Return);
    EXPECT_EQ(form.ModalResult(), TFramesForm::mrOk);
}

TEST_F(FramesEditor, CancelledEditRestoresTheFramesAndStillFeedsThePainter) {
    const std::vector<TFrame> before = dlg.Frames().Frames();
    ASSERT_EQ(painter.BaseFrame(), before[0].Span);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        TFramesForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        ran = true;
        Drag(form->PB(), 100, 200);
        form->Btns()->Button(0)->click();
        Drag(form->PB(), 10, 30);
        form->Btns()->Button(3)->click();
        form->FrameType()->click();
        NumberAnswer answer;
        answer.Arm(9);
        form->BtnSet()->click();
        EXPECT_EQ(dlg.Count(), 9);
        QTest::keyClick(form->FrameType(), Qt::Key_Escape);
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(ran);
    EXPECT_EQ(dlg.Frames().Frames(), before);
    EXPECT_EQ(painter.BaseFrame(), MakeFrameSpan(1, 10));
    EXPECT_EQ(painter.NormFrame(), MakeFrameSpan(11, 20));
    // The window's placement stays with the dialog for the next opening.
    EXPECT_TRUE(dlg.Placement().endsWith(',')) << dlg.Placement().toStdString();
    EXPECT_NE(dlg.Placement(), TFramesDialog::kDefaultPlacement);
}

TEST_F(FramesEditor, ConfirmedEditKeepsTheFramesAndFeedsThePainter) {
    QTimer::singleShot(0, [&] {
        TFramesForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        form->Btns()->Button(0)->click();
        const int x1 = form->TimeToX(4); // frame 0 to about 4 .. 8 ms
        const int x2 = form->TimeToX(8);
        Drag(form->PB(), x1, x2);
        form->BtnOk()->click();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_NE(Frame(0).Span, MakeFrameSpan(1, 10));
    EXPECT_EQ(painter.BaseFrame(), Frame(0).Span);
    EXPECT_EQ(painter.NormFrame(), MakeFrameSpan(11, 20));

    // The close box counts as a cancel.
    const TFrameSpan kept = Frame(0).Span;
    QTimer::singleShot(0, [&] {
        TFramesForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        form->Btns()->Button(0)->click();
        Drag(form->PB(), 10, 300);
        form->close();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(Frame(0).Span, kept);
}

TEST_F(FramesEditor, HelpShowsTheDialogsTopic) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    form.BtnHelp()->click();
    EXPECT_TRUE(HelpWindow().isVisible());
    EXPECT_EQ(HelpWindow().CurrentUrl(), THelpWindow::TopicUrl(9));
    HelpWindow().close();

    // F1 anywhere in the window opens the same topic.
    dlg.SetHelpContext(1);
    TFramesForm other(dlg.Frames(), dlg.FormSettings());
    Open(other);
    QTest::keyClick(other.FrameType(), Qt::Key_F1);
    EXPECT_TRUE(HelpWindow().isVisible());
    EXPECT_EQ(HelpWindow().CurrentUrl(), THelpWindow::TopicUrl(1));
    HelpWindow().close();
}

TEST(FramesDialog, NewComponentAndPainterMinimum) {
    TFrameSet frames;
    TFramesDialog dlg(frames);
    EXPECT_EQ(dlg.Count(), 4);
    EXPECT_EQ(dlg.FrameTypes(), QStringList{"*Kind of frame*"});
    EXPECT_TRUE(dlg.Placement().isEmpty());
    EXPECT_TRUE(dlg.FormIcon().isNull());
    dlg.SetCount(1);
    EXPECT_EQ(dlg.Count(), 1);
    // A set that a painter draws with keeps its frames 0 and 1.
    frames.SetPainterAttached(true);
    EXPECT_EQ(dlg.Count(), 2);
    dlg.SetCount(1);
    EXPECT_EQ(dlg.Count(), 2);
    // The painter draws with the set's frames as they stand, edits included.
    TCustomBlockPainter painter;
    painter.SetFrames(&frames);
    frames.Frame(1).Span = MakeFrameSpan(5, 6);
    EXPECT_EQ(painter.NormFrame(), MakeFrameSpan(5, 6));
    EXPECT_EQ(painter.BaseFrame(), MakeFrameSpan(1, 10));
}

TEST(FramesDialog, EmptyFrameTypesAreRefusedWithAMessage) {
    TScriptedQuestions questions;
    TQuestionsScope scope(&questions);
    TFrameSet frames;
    TFramesDialog dlg(frames);
    dlg.SetFrameTypes(TypeNames());
    dlg.SetFrameTypes({});
    ASSERT_EQ(questions.Asked.size(), 1u);
    EXPECT_EQ(questions.Asked[0].Kind, "message");
    EXPECT_EQ(questions.Asked[0].Text, "FrameTypes.Count must be more then 0");
    EXPECT_EQ(dlg.FrameTypes(), TypeNames());
}

TEST(FramesDialog, MaxTimeFollowsBlocksAndFrames) {
    TFrameSet frames;
    TFramesDialog dlg(frames);
    EXPECT_EQ(dlg.MaxTime(), 100.0);
    TBlockList blocks;
    blocks.push_back(FlatBlock(0, 100));
    blocks.push_back(FlatBlock(0, 200));
    dlg.SetBlocks(&blocks);
    dlg.Frames().Frame(3).Span = MakeFrameSpan(30, 250);
    EXPECT_EQ(dlg.MaxTime(), 253.0);
}

TEST_F(FramesEditor, PlacementComesFromTheDialogAndGoesBack) {
    dlg.SetPlacement("120,80,600,450,");
    {
        TFramesForm form(dlg.Frames(), dlg.FormSettings());
        EXPECT_EQ(form.size(), QSize(600, 450));
        EXPECT_EQ(form.pos(), QPoint(120, 80));
        EXPECT_EQ(form.Placement(), "120,80,600,450,");
    }
    // The editor's run hands the placement it closes at back to the dialog.
    QTimer::singleShot(0, [&] {
        TFramesForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        form->resize(640, 480);
        form->close();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.Placement(), "120,80,640,480,");
}

TEST_F(FramesEditor, PaintErrorIsReportedOnceAndTheCurvesDrawnStay) {
    TScriptedQuestions questions;
    TQuestionsScope scope(&questions);
    TBlockList blocks;
    blocks.push_back(FlatBlock(1024));
    dlg.SetBlocks(&blocks);
    // A baseline window that ends before it starts cannot be averaged.
    dlg.Frames().Frame(0).Span = MakeFrameSpan(10, 5);
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    const int h = form.PB()->height();
    const int quarter = static_cast<int>(std::nearbyint(h / 2.0 - 1024.0 * h / 4096));
    EXPECT_EQ(form.Canvas().pixel(10, quarter), kBlack); // the real view needs no baseline
    QTest::keyClick(form.FrameType(), Qt::Key_F11);
    form.Canvas();
    QCoreApplication::processEvents();
    form.RepaintPB();
    form.Canvas();
    QCoreApplication::processEvents();
    ASSERT_EQ(questions.Asked.size(), 1u);
    EXPECT_EQ(questions.Asked[0].Text, "Internal Block Calculations Error");
    // The markers are not reached; the window stays usable.
    EXPECT_EQ(MidPixel(form, form.TimeToX(21)), kSilver);
    QTest::keyClick(form.FrameType(), Qt::Key_F11);
    EXPECT_EQ(form.View(), dvReal);
    EXPECT_EQ(MidPixel(form, form.TimeToX(21)), kFuchsia);
}

TEST_F(FramesEditor, AltDigitSelectsAFrameAndTheBarOffersTheTypeMenu) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A button's mnemonic presses it with a short animation.
    QTest::keyClick(form.FrameType(), Qt::Key_0, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.SelectedFrame() == 0; }, 1000));
    QTest::keyClick(form.FrameType(), Qt::Key_4, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.SelectedFrame() == 4; }, 1000));
    EXPECT_EQ(form.FrameType()->text(), "frame for Mean");

    // A right click on the bar offers the type menu for a measurement frame only.
    QContextMenuEvent onBar(QContextMenuEvent::Mouse, QPoint(5, 5),
                            form.Btns()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form.Btns(), &onBar);
    EXPECT_TRUE(form.Popup()->isVisible());
    form.Popup()->hide();
    form.Btns()->Button(1)->click();
    QApplication::sendEvent(form.Btns(), &onBar);
    EXPECT_FALSE(form.Popup()->isVisible());
}

namespace {

// 501 samples over 100 ms in raw counts, as an Oskan block: a baseline of 200 counts and an
// alpha-shaped response of 1500 counts from 20 ms with a time constant of 4 ms.
std::unique_ptr<TBlock> ResponseBlock() {
    return MakeBlock([](int i) {
        const double x = (i * 0.2 - 20) / 4;
        return static_cast<std::int16_t>(200 +
                                         std::lround(1500 * (x <= 0 ? 0 : x * std::exp(1 - x))));
    });
}

const QRgb kNavy = qRgb(0, 0, 128); // kind 9, Half width; kGreen for kind 5, Peak

// The pixel where the picture of form puts a point of block (the curve's own time axis and rows).
QPoint MarkPixel(TFramesForm& form, const TBlock& block, const TMeasurePoint& p,
                 const TFrameSet& frames) {
    const TFramesEditorGeometry g(form.MaxTime(), form.PB()->width());
    const TCurveTransform t = block.CurveTransform(form.View(), 1.0, frames.Frame(0).Span,
                                                   frames.Frame(1).Span, form.PB()->height());
    return {
        g.CurveTimeX(block.Duration, p.Time, block.Count()),
        static_cast<int>(std::nearbyint(ValueRow(t, block.Scale / 4096, block.Offset, p.Value)))};
}

// Plays the frame window dialog: notes its title and fields, then answers from the list in turn
// (a pair of texts to confirm, or none to cancel) until the dialog takes one or the list ends.
struct TWindowAnswers {
    QString Title, Start, Finish;
    int Shown = 0;
    std::vector<std::optional<std::pair<QString, QString>>> Answers;
    TWindowAnswers() {
        TFrameWindowDialog::Runner = [this](TFrameWindowDialog& dialog) {
            ++Shown;
            Title = dialog.windowTitle();
            Start = dialog.StartEdit()->text();
            Finish = dialog.FinishEdit()->text();
            for (const auto& answer : Answers) {
                if (!answer) return static_cast<int>(QDialog::Rejected);
                dialog.StartEdit()->setText(answer->first);
                dialog.FinishEdit()->setText(answer->second);
                dialog.accept(); // refused: the dialog stays open
                if (dialog.result() == QDialog::Accepted) return dialog.result();
            }
            return static_cast<int>(QDialog::Rejected);
        };
    }
    ~TWindowAnswers() { TFrameWindowDialog::Runner = nullptr; }
};

void Wheel(QWidget* pb, int x, int delta) {
    const QPointF at(x, pb->height() / 2);
    QWheelEvent wheel(at, pb->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pb, &wheel);
}

} // namespace

// The kinds from Peak on mark what they measure over the curves in their frame's colour; a frame
// that is switched off marks nothing, and the first five kinds never do.
TEST_F(FramesEditor, MarksTheMeasuredPointsOverTheCurves) {
    TBlockList blocks;
    blocks.push_back(ResponseBlock());
    const TBlock& block = *blocks.front();
    dlg.SetBlocks(&blocks);
    TFrameSet& set = dlg.Frames();
    set.Frame(0).Span = MakeFrameSpan(1, 15);
    set.Frame(3).Span = MakeFrameSpan(15, 60);
    set.Frame(3).Kind = 5; // Peak
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    // The peak's cross stands on the curve's point of the largest sample.
    int peak = 75;
    for (int i = 75; i <= 300; ++i)
        if (block.Get(i) > block.Get(peak)) peak = i;
    const TFramesEditorGeometry g(form.MaxTime(), form.PB()->width());
    const TCurveTransform t = block.CurveTransform(dvReal, 1.0, set.Frame(0).Span,
                                                   set.Frame(1).Span, form.PB()->height());
    const QPoint top(g.CurvePointX(100, peak, 501), t.Row(block.Get(peak)));
    QImage image = form.Canvas();
    EXPECT_EQ(image.pixel(top), kGreen);
    EXPECT_EQ(image.pixel(top + QPoint(0, 3)), kGreen); // its arms
    EXPECT_EQ(image.pixel(top + QPoint(-3, 0)), kGreen);
    const TMeasurePoints points = MeasurePoints(block, set, 3, {});
    EXPECT_EQ(MarkPixel(form, block, points.Peak, set), top);

    // Half width: the crossings and the line between them at half the peak.
    form.Btns()->Button(3)->click();
    set.Frame(3).Kind = 9;
    form.RepaintPB();
    const TMeasurePoints half = MeasurePoints(block, set, 3, {});
    const QPoint left = MarkPixel(form, block, half.HalfLeft, set);
    const QPoint right = MarkPixel(form, block, half.HalfRight, set);
    ASSERT_EQ(left.y(), right.y());
    ASSERT_GT(right.x() - left.x(), 20);
    image = form.Canvas();
    // (The crossing before the peak lies under frame 2's marker at 21 ms, drawn over the marks.)
    for (const QPoint p : {right, (left + right) / 2, left + QPoint(2, 2), left + QPoint(2, -2)})
        EXPECT_EQ(image.pixel(p), kNavy) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixel(top + QPoint(0, 3)), kNavy); // the peak again, in this frame's colour

    // Zoomed in far about the peak: its line at half the peak runs across the whole area, its
    // ends far beyond either edge.
    form.ZoomTimeAt(100, top.x());
    ASSERT_TRUE(form.Shown());
    const TFramesEditorGeometry zoomed(*form.Shown(), form.PB()->width());
    EXPECT_LT(zoomed.CurveTimeX(100, half.HalfLeft.Time, 501), -1000);
    EXPECT_GT(zoomed.CurveTimeX(100, half.HalfRight.Time, 501), 2000);
    image = form.Canvas();
    for (const int x : {1, form.PB()->width() / 2, form.PB()->width() - 2})
        EXPECT_EQ(image.pixel(x, left.y()), kNavy) << x;
    form.ShowWholeAxis();

    // Off: the marks go at once, and the short markers stay.
    form.FrameType()->click();
    EXPECT_FALSE(set.Frame(3).Enabled);
    image = form.Canvas();
    EXPECT_NE(image.pixel((left + right) / 2), kNavy);
    EXPECT_NE(image.pixel(top + QPoint(0, 3)), kNavy);
    EXPECT_EQ(image.pixel(form.TimeToX(15), 2 * kMarkerTextTop + 20), kNavy);

    // Mean marks nothing: the picture is that of frame 3 of Mean without a block's marks at all.
    form.FrameType()->click();
    form.Popup()->actions()[0]->trigger();
    EXPECT_EQ(set.Frame(3).Kind, 0);
    const QImage mean = form.Canvas();
    EXPECT_NE(mean.pixel((left + right) / 2), kNavy);
    EXPECT_NE(mean.pixel(top + QPoint(0, 3)), kFuchsia);
    dlg.SetBlocks(nullptr);
}

// Blocks of recordings are drawn at the physical scale they share, as the grid draws a box: equal
// values at equal heights whatever the steps of their counts.
TEST_F(FramesEditor, RecordedBlocksShareOnePhysicalScale) {
    TBlockList blocks;
    // 5 mV in either: 2048 counts of 10 / 4096 mV, and 1024 counts of 20 / 4096 mV.
    blocks.push_back(RecordedBlock([](int) { return std::int16_t{2048}; }, 501, 10));
    blocks.push_back(RecordedBlock([](int) { return std::int16_t{1024}; }, 501, 20));
    const TDisplayScale scale = BoxDisplayScale(blocks);
    ASSERT_EQ(scale, (TDisplayScale{0, 320}));
    dlg.SetBlocks(&blocks);
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    const int h = form.PB()->height();
    const int row = static_cast<int>(std::nearbyint(h / 2.0 - 5.0 * h / 320));
    const QImage image = form.Canvas();
    const int x = form.TimeToX(70); // clear of the markers
    EXPECT_EQ(image.pixel(x, row), kBlack);
    // Nothing else on that column: both curves on the one row.
    int black = 0;
    for (int y = 0; y < h; ++y) black += image.pixel(x, y) == kBlack;
    EXPECT_EQ(black, 1);
    dlg.SetBlocks(nullptr);
}

// The wheel zooms the time axis about the mouse, F fits it to the frames and Home shows it whole
// again; the axis under the drawing area carries the time shown.
TEST_F(FramesEditor, TimeZoomAndItsAxis) {
    TBlockList blocks;
    blocks.push_back(FlatBlock(1024));
    dlg.SetBlocks(&blocks);
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form); // 100 ms, XToTime(x) = x / 5
    const QImage whole = form.Canvas();
    EXPECT_EQ(form.Shown(), std::nullopt);
    EXPECT_EQ(form.TimeAxis()->geometry().top(), form.PB()->geometry().bottom() + 1);
    EXPECT_EQ(form.TimeAxis()->width(), form.PB()->width());

    // Two notches in at 22 ms: 22 ms stays under the mouse, the axis shows 64 ms.
    Wheel(form.PB(), 110, 240);
    ASSERT_TRUE(form.Shown());
    EXPECT_NEAR(form.Shown()->Finish - form.Shown()->Start, 64, 1e-9);
    EXPECT_NEAR(form.XToTime(110), 22, 0.2);
    EXPECT_NEAR(form.TimeToX(22), 110, 1);
    EXPECT_EQ(MidPixel(form, form.TimeToX(21)), kFuchsia);
    EXPECT_EQ(MidPixel(form, form.TimeToX(30)), kFuchsia);
    QTest::mouseMove(form.PB(), QPoint(110, 50));
    EXPECT_EQ(form.MousePos()->text().left(4), "22.0");
    // A drag on the zoomed axis sets the times under the mouse.
    Drag(form.PB(), form.TimeToX(24), form.TimeToX(26));
    EXPECT_NEAR(Frame(2).Span.Start, 24, 0.2);
    EXPECT_NEAR(Frame(2).Span.Finish, 26, 0.2);

    // F: the frames, 1 .. 50 ms, and a twentieth of that either side; the wheel out: the whole.
    QTest::keyClick(form.FrameType(), Qt::Key_F);
    EXPECT_EQ(form.Shown(), FitToFramesSpan(dlg.Frames(), {0, 100}));
    EXPECT_EQ(MidPixel(form, form.TimeToX(50)), kFuchsia);
    Wheel(form.PB(), 200, -120 * 20);
    EXPECT_EQ(form.Shown(), std::nullopt);
    Wheel(form.PB(), 200, 120);
    ASSERT_TRUE(form.Shown());
    QTest::keyClick(form.FrameType(), Qt::Key_Home);
    EXPECT_EQ(form.Shown(), std::nullopt);
    // + and - about the middle.
    QTest::keyClick(form.FrameType(), Qt::Key_Plus, Qt::ShiftModifier);
    ASSERT_TRUE(form.Shown());
    EXPECT_NEAR(form.Shown()->Finish - form.Shown()->Start, 80, 1e-9);
    QTest::keyClick(form.FrameType(), Qt::Key_Minus);
    EXPECT_EQ(form.Shown(), std::nullopt);
    // The menu's entries do the same.
    form.FitAction()->trigger();
    EXPECT_TRUE(form.Shown());
    form.WholeAction()->trigger();
    EXPECT_EQ(form.Shown(), std::nullopt);

    // The axis: ticks and their times in ms, dark on the silver.
    QImage axis(form.TimeAxis()->size(), QImage::Format_RGB32);
    form.TimeAxis()->render(&axis);
    int dark = 0;
    for (int y = 0; y < axis.height(); ++y)
        for (int x = 0; x < axis.width(); ++x) dark += qGray(axis.pixel(x, y)) < 60;
    EXPECT_GT(dark, axis.width() + 50);
    EXPECT_EQ(axis.pixel(form.TimeToX(40), 2), kBlack); // a tick at a round time
    EXPECT_NE(axis.pixel(form.TimeToX(41), 2), kBlack);
    dlg.SetBlocks(nullptr);
}

// A double click on a frame's marker or window asks for its Start and Finish; a window the blocks
// cannot hold is refused with the times they allow, and the dialog stays open.
TEST_F(FramesEditor, TypingAFramesWindow) {
    TScriptedQuestions questions;
    TQuestionsScope scope(&questions);
    TBlockList blocks;
    blocks.push_back(FlatBlock(0, 100));
    dlg.SetBlocks(&blocks);
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    form.Btns()->Button(3)->click();
    form.FrameType()->click(); // frame 3 off
    form.Btns()->Button(2)->click();

    TWindowAnswers answers;
    answers.Answers = {
        std::pair{QString("abc"), QString("40")}, std::pair{QString("45"), QString("42")},
        std::pair{QString("20"), QString("150")}, std::pair{QString(" 32.5 "), QString("38")}};
    const int y = form.PB()->height() / 2;
    QTest::mouseDClick(form.PB(), Qt::LeftButton, {}, QPoint(form.TimeToX(31), y));
    EXPECT_EQ(answers.Shown, 1);
    EXPECT_EQ(answers.Title, "Frame 3: Start and Finish");
    EXPECT_EQ(answers.Start, "31");
    EXPECT_EQ(answers.Finish, "40");
    ASSERT_EQ(questions.Asked.size(), 3u);
    EXPECT_EQ(questions.Asked[0].Text, "Start: 'abc' is not a number of ms");
    EXPECT_EQ(questions.Asked[1].Text,
              "The finish 42.00 ms lies before the start 45.00 ms: Start and Finish lie from 0.00 "
              "to 100.00 ms, the finish at or after the start");
    EXPECT_EQ(questions.Asked[2].Text, "The finish 150.00 ms lies beyond the blocks: Start and "
                                       "Finish lie from 0.00 to 100.00 ms");
    EXPECT_EQ(Frame(3).Span, MakeFrameSpan(32.5, 38));
    EXPECT_TRUE(Frame(3).Enabled); // taken, as a drag does
    EXPECT_EQ(form.SelectedFrame(), 3);
    EXPECT_EQ(form.Points()->text(), " 32.50 - 38.00 ms");
    // The clicks of the double click did not drag frame 2.
    EXPECT_EQ(Frame(2).Span, MakeFrameSpan(21, 30));
    EXPECT_EQ(MidPixel(form, form.TimeToX(32.5)), kFuchsia);

    // Inside a window, away from its markers; cancelled: nothing changes.
    answers.Answers = {std::nullopt};
    QTest::mouseDClick(form.PB(), Qt::LeftButton, {}, QPoint(form.TimeToX(25), y));
    EXPECT_EQ(answers.Shown, 2);
    EXPECT_EQ(answers.Title, "Frame 2: Start and Finish");
    EXPECT_EQ(Frame(2).Span, MakeFrameSpan(21, 30));
    // Where no frame is, nothing is asked and nothing dragged.
    QTest::mouseDClick(form.PB(), Qt::LeftButton, {}, QPoint(form.TimeToX(80), y));
    EXPECT_EQ(answers.Shown, 2);
    EXPECT_EQ(Frame(2).Span, MakeFrameSpan(21, 30));

    // The menu's entry asks for the selected frame, the baseline frame too.
    form.Btns()->Button(0)->click();
    answers.Answers = {std::pair{QString("0"), QString("4.25")}};
    form.PrepareMenu();
    ASSERT_TRUE(form.PBMenu()->actions().contains(form.SetWindowAction()));
    form.SetWindowAction()->trigger();
    EXPECT_EQ(answers.Title, "Frame 0: Start and Finish");
    EXPECT_EQ(Frame(0).Span, MakeFrameSpan(0, 4.25));
    dlg.SetBlocks(nullptr);
}

// The drawing area's menu: the types for a measurement frame, then the window and the zoom.
TEST_F(FramesEditor, TheDrawingAreasMenu) {
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    form.PrepareMenu();
    QList<QAction*> items = form.PBMenu()->actions();
    for (QAction* type : form.Popup()->actions()) EXPECT_TRUE(items.contains(type));
    EXPECT_TRUE(items.contains(form.SetWindowAction()));
    EXPECT_TRUE(items.contains(form.FitAction()));
    EXPECT_TRUE(items.contains(form.WholeAction()));
    EXPECT_EQ(form.SetWindowAction()->text(), "Set Start and Finish...");
    EXPECT_EQ(form.FitAction()->text(), "Fit to Frames");
    EXPECT_EQ(form.WholeAction()->text(), "Whole Block");
    // A type from this menu is taken once, as from the pop-up.
    form.Btns()->Button(4)->click();
    items[1]->trigger();
    EXPECT_EQ(Frame(4).Kind, 1);
    EXPECT_EQ(form.FrameType()->text(), "frame for Maximum");

    form.Btns()->Button(1)->click();
    form.PrepareMenu();
    items = form.PBMenu()->actions();
    for (QAction* type : form.Popup()->actions()) EXPECT_FALSE(items.contains(type));
    EXPECT_TRUE(items.contains(form.SetWindowAction()));
}

// A Tau frame draws its fitted decay over the curve, from the peak to the frame's end, in the
// frame's colour; a fit that is not ok draws nothing.
TEST_F(FramesEditor, ATauFrameDrawsItsFittedDecay) {
    TBlockList blocks;
    // A step at 20 ms decaying with tau 8 ms to a baseline of 100 counts.
    blocks.push_back(MakeBlock([](int i) {
        const double t = i * 0.2;
        return static_cast<std::int16_t>(
            100 + (t < 20 ? 0 : std::lround(1600 * std::exp(-(t - 20) / 8))));
    }));
    const TBlock& block = *blocks.front();
    dlg.SetBlocks(&blocks);
    TFrameSet& set = dlg.Frames();
    set.Frame(0).Span = MakeFrameSpan(1, 15);
    set.Frame(3).Span = MakeFrameSpan(18, 90);
    set.Frame(3).Kind = 16; // Tau
    const auto fit = FitTauFrame(block, set, 3, {});
    ASSERT_TRUE(fit && fit->Result.Status == TFitStatus::Ok);
    EXPECT_NEAR(fit->Result.Tau1Ms, 8.0, 0.05);
    TFramesForm form(dlg.Frames(), dlg.FormSettings());
    Open(form);
    const QRgb colour = ToQColor(FrameMarkerColor(3, set.Frame(3))).rgb();
    const auto onFit = [&](double t) {
        return MarkPixel(form, block, {t, FittedValue(fit->Result, t)}, set);
    };
    QImage image = form.Canvas();
    int drawn = 0;
    for (const double t : {30.0, 40.0, 55.0, 70.0}) drawn += image.pixel(onFit(t)) == colour;
    EXPECT_GE(drawn, 3);
    // As a Mean the same frame draws no line there.
    set.Frame(3).Kind = 0;
    form.RepaintPB();
    image = form.Canvas();
    for (const double t : {30.0, 40.0, 55.0, 70.0}) EXPECT_NE(image.pixel(onFit(t)), colour) << t;
    dlg.SetBlocks(nullptr);
}
