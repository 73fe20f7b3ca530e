// The number dialogs: their results for OK, Cancel, Enter, Escape and values out of range, and
// their widths.
#include "gui/base/InputNumber.h"
#include "gui/base/TPointDialog.h"
#include "gui/base/TQuestions.h"
#include "gui/base/TValueDialog.h"
#include "gui/base/TValueEdit.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Runs action on the modal dialog as soon as it is up; closes it after 5 s if the action did not,
// so a fault cannot hang the suite.
void WhenModal(std::function<void(QDialog*)> action) {
    // The timer belongs to no parent; its own callback frees it. WhenModal returns at once, so it
    // has to be called before the blocking call that opens the dialog: the ticks arrive through
    // that dialog's event loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    // Shared ownership, because the callback still reads the clock after this function has
    // returned.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, action, started] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, so that event processing inside the action cannot
            // start it a second time. deleteLater puts off the deletion until the callback, which
            // the timer owns, has finished.
            poll->stop();
            poll->deleteLater();
            action(dialog);
            // Checked as soon as the action returns: an action has to close its dialog itself, and
            // one left open is a failure. The reject then lets the blocked call return. The 5 s
            // below limit only the wait for a dialog to appear.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->reject();
            }
        } else if (started->elapsed() > 5000) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no dialog came up";
        }
    });
    poll->start();
}

// Finds the field by its object name. The ASSERT macros work only in functions returning void, so
// a missing field is reported with EXPECT and null still goes back to the caller.
TValueEdit* Field(QDialog* dialog, const char* name) {
    auto* field = dialog->findChild<TValueEdit*>(name);
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// Selecting first makes the keys replace the old number instead of adding to it. Real key presses
// are used because SetValue clamps to the range, and so could never enter a number that the dialog
// has to refuse.
void Type(TValueEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
}

void Press(QDialog* dialog, const char* name) {
    auto* button = dialog->findChild<QPushButton*>(name);
    // A failed ASSERT leaves only this helper; the calling action carries on.
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// After a value out of range was confirmed: the dialog is still open, with the refused field
// focused, and then cancelled.
void StillOpenThenCancel(QDialog* dialog, const char* field) {
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Field(dialog, field));
    Press(dialog, "CancelButton");
}

// The grid's Blocks Count dialog.
void BlocksCount(TPointDialog& d, int columns, int rows) {
    d.MinItems = 1;
    d.MaxItems = 20;
    d.Value1 = columns;
    d.Value2 = rows;
}
} // namespace

TEST(TPointDialog, Defaults) {
    TPointDialog d;
    EXPECT_EQ(d.Title, "Set Blocks Count in");
    EXPECT_EQ(d.Label1, "Column&s");
    EXPECT_EQ(d.Label2, "&Rows");
    EXPECT_EQ(d.MinItems, 0);
    EXPECT_EQ(d.MaxItems, 9);
    EXPECT_EQ(d.Value1, 4);
    EXPECT_EQ(d.Value2, 4);
}

// Each case starts from 5 and 5 in the range 1 to 20. A cancelled dialog must leave both values at
// 5, whatever was typed, so the fields' contents may reach Value1 and Value2 only on acceptance.
TEST(TPointDialog, Results) {
    struct Case {
        const char* what;
        std::function<void(QDialog*)> act;
        bool result;
        int value1, value2;
        QString refusal = {}; // the message, if any
    };
    const Case cases[] = {
        {"6 and 3, OK",
         [](QDialog* d) {
             Type(Field(d, "Field1"), "6");
             Type(Field(d, "Field2"), "3");
             Press(d, "OkButton");
         },
         true, 6, 3},
        // Values out of range are refused, and the dialog waits for one in range.
        {"25 columns, Enter, then Cancel",
         [](QDialog* d) {
             Type(Field(d, "Field1"), "25");
             QTest::keyClick(Field(d, "Field1"), Qt::Key_Return);
             StillOpenThenCancel(d, "Field1");
         },
         false, 5, 5, "Columns: 25 is outside the range 1 to 20"},
        {"0 rows, OK, then Cancel",
         [](QDialog* d) {
             Type(Field(d, "Field2"), "0");
             Press(d, "OkButton");
             StillOpenThenCancel(d, "Field2");
         },
         false, 5, 5, "Rows: 0 is outside the range 1 to 20"},
        {"25 columns, OK, then 20",
         [](QDialog* d) {
             // The first OK is refused with one message and leaves the dialog open; the second
             // accepts 20, the upper limit itself. The case therefore ends with true and still
             // expects one refusal.
             Type(Field(d, "Field1"), "25");
             Press(d, "OkButton");
             Type(Field(d, "Field1"), "20");
             Press(d, "OkButton");
         },
         true, 20, 5, "Columns: 25 is outside the range 1 to 20"},
        {"Enter in the second field",
         [](QDialog* d) {
             // Only the second field is typed in, so Enter there must accept the whole dialog and
             // keep the first value: 5 and 7. Key_Enter is the keypad's key; the other cases press
             // Key_Return.
             Type(Field(d, "Field2"), "7");
             QTest::keyClick(Field(d, "Field2"), Qt::Key_Enter);
         },
         true, 5, 7},
        {"Escape",
         [](QDialog* d) {
             Type(Field(d, "Field1"), "8");
             QTest::keyClick(Field(d, "Field1"), Qt::Key_Escape);
         },
         false, 5, 5},
        {"Cancel",
         [](QDialog* d) {
             Type(Field(d, "Field1"), "8");
             Press(d, "CancelButton");
         },
         false, 5, 5},
    };
    for (const Case& c : cases) {
        // New for each case, so Asked holds that case's messages alone. The scope is declared
        // after ask and so ends before it, never outliving the object it points to.
        TScriptedQuestions ask;
        TQuestionsScope scope(&ask);
        TPointDialog d;
        BlocksCount(d, 5, 5);
        WhenModal(c.act);
        EXPECT_EQ(d.Execute(), c.result) << c.what;
        EXPECT_EQ(d.Value1, c.value1) << c.what;
        EXPECT_EQ(d.Value2, c.value2) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(ask.Asked.empty()) << c.what;
        } else {
            // ASSERT, since the lines below index the first entry. Exactly one message also shows
            // that a refusal is not reported twice.
            ASSERT_EQ(ask.Asked.size(), 1u) << c.what;
            EXPECT_EQ(ask.Asked[0].Text, c.refusal);
            EXPECT_EQ(ask.Asked[0].Style, TMsgStyle::Error);
            EXPECT_EQ(ask.Asked[0].Buttons, mbOK);
        }
    }
}

TEST(TPointDialog, LongCaptionWidensTheWindow) {
    TPointDialog d;
    BlocksCount(d, 5, 5);
    // Long enough for the caption to outweigh the labels and buttons in the window's width.
    d.Title = QString(120, QChar('W'));
    int width = 0, expected = 0;
    WhenModal([&](QDialog* dialog) {
        // Measured while the dialog is up. The captures by reference hold because Execute runs the
        // action before this scope ends.
        width = dialog->width();
        expected = dialog->fontMetrics().horizontalAdvance(d.Title) + 100;
        dialog->reject();
    });
    d.Execute();
    EXPECT_EQ(width, expected);
}

TEST(TPointDialog, LabelsAsWrittenWidenTheWindowAndFieldsFollowTheLabelsAsShown) {
    TPointDialog d;
    BlocksCount(d, 5, 5);
    int width = 0, expected = 0;
    QRect label1, field1, label2, field2;
    WhenModal([&](QDialog* dialog) {
        const QFontMetrics m = dialog->fontMetrics();
        // A field's share of the width follows from the upper limit, here the text "20", plus 28
        // pixels.
        const int field = m.horizontalAdvance("20") + 28;
        const int ok = dialog->findChild<QPushButton*>("OkButton")->width();
        const int cancel = dialog->findChild<QPushButton*>("CancelButton")->width();
        // The '&' of each label counts in the window's width, though the label does not show it.
        expected = std::max(
            {m.horizontalAdvance(d.Title) + 100,
             m.horizontalAdvance("Column&s") + m.horizontalAdvance("&Rows") + 2 * field + 90,
             ok + cancel + 30});
        width = dialog->width();
        label1 = dialog->findChild<QWidget*>("Label1")->geometry();
        field1 = dialog->findChild<QWidget*>("Field1")->geometry();
        label2 = dialog->findChild<QWidget*>("Label2")->geometry();
        field2 = dialog->findChild<QWidget*>("Field2")->geometry();
        dialog->reject();
    });
    d.Execute();
    EXPECT_EQ(width, expected);
    // Each position builds on the measured width before it. With a first label 50 wide, the first
    // field starts at 30 + 50 + 5 = 85; if that field is 40 wide, the second label starts at 85 +
    // 40 + 10 = 135.
    EXPECT_EQ(label1.left(), 30);
    EXPECT_EQ(field1.left(), label1.left() + label1.width() + 5);
    EXPECT_EQ(label2.left(), field1.left() + field1.width() + 10);
    EXPECT_EQ(field2.left(), label2.left() + label2.width() + 5);
}

// InputNumber returns the number alone, and cancelling gives back the starting value, 5. The cases
// that accept therefore use other numbers, so that the two outcomes can be told apart.
TEST(InputNumber, Results) {
    struct Case {
        const char* what;
        std::function<void(QDialog*)> act;
        int result;
        QString refusal = {};
    };
    const Case cases[] = {
        {"Cancel", [](QDialog* d) { Press(d, "CancelButton"); }, 5},
        {"7, OK",
         [](QDialog* d) {
             Type(Field(d, "Field"), "7");
             Press(d, "OkButton");
         },
         7},
        // "150" is refused, not taken for something else; the number typed next counts.
        {"150, OK, then 50",
         [](QDialog* d) {
             Type(Field(d, "Field"), "150");
             Press(d, "OkButton");
             EXPECT_TRUE(d->isVisible());
             Type(Field(d, "Field"), "50");
             Press(d, "OkButton");
         },
         50, "Set Number: 150 is outside the range 2 to 99"},
        {"1, Enter, then Cancel",
         [](QDialog* d) {
             Type(Field(d, "Field"), "1");
             QTest::keyClick(Field(d, "Field"), Qt::Key_Return);
             StillOpenThenCancel(d, "Field");
         },
         5, "Set Number: 1 is outside the range 2 to 99"},
        {"42, Enter",
         [](QDialog* d) {
             Type(Field(d, "Field"), "42");
             QTest::keyClick(Field(d, "Field"), Qt::Key_Return);
         },
         42},
        {"42, Escape",
         [](QDialog* d) {
             Type(Field(d, "Field"), "42");
             QTest::keyClick(Field(d, "Field"), Qt::Key_Escape);
         },
         5},
    };
    for (const Case& c : cases) {
        TScriptedQuestions ask;
        TQuestionsScope scope(&ask);
        WhenModal(c.act);
        // The range is 2 to 99 and the start 5; the last argument is the name that opens the
        // refusal message.
        EXPECT_EQ(InputNumber("Set number of frames", "      Input number", 2, 99, 5, "Set Number"),
                  c.result)
            << c.what;
        ASSERT_EQ(ask.Asked.size(), c.refusal.isEmpty() ? 0u : 1u) << c.what;
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(ask.Asked[0].Text, c.refusal);
        }
    }
    // An accelerator's "&" is no part of a field's name.
    EXPECT_EQ(OutOfRangeText("Column&s", 25, 1, 20), "Columns: 25 is outside the range 1 to 20");
    // A doubled "&&" stands for one visible ampersand, so one of the two must survive. The value
    // also checks a negative number.
    EXPECT_EQ(OutOfRangeText("Black && White", -1, 0, 1),
              "Black & White: -1 is outside the range 0 to 1");
}

TEST(InputNumber, NeverNarrowerThan300AndWidenedByItsCaption) {
    int width = 0;
    WhenModal([&](QDialog* d) {
        width = d->width();
        EXPECT_EQ(d->height(), 116);
        d->reject();
    });
    // With a one-letter caption the width falls back to the minimum of 300.
    InputNumber("N", "", 2, 99, 5);
    EXPECT_EQ(width, 300);

    const QString title(100, QChar('W'));
    int expected = 0;
    WhenModal([&](QDialog* d) {
        width = d->width();
        expected = d->fontMetrics().horizontalAdvance(title) + 80;
        d->reject();
    });
    InputNumber(title, "", 2, 99, 5);
    // Makes sure the caption really exceeds the minimum; otherwise the next check could not tell
    // the two rules apart.
    EXPECT_GT(expected, 300);
    EXPECT_EQ(width, expected);
}

// SetValue(150) is clamped to 99, and steps stop at 99 and at 2. Typed text stays 150, which lets
// the dialogs refuse it with a message instead of silently changing it.
TEST(TValueEdit, StepsStayInRangeButTypingDoesNot) {
    TValueEdit field;
    field.SetRange(2, 99);
    field.SetValue(150);
    EXPECT_EQ(field.Value(), 99);
    field.stepUp();
    EXPECT_EQ(field.Value(), 99);
    field.SetValue(2);
    field.stepDown();
    EXPECT_EQ(field.Value(), 2);
    Type(&field, "150");
    EXPECT_EQ(field.Value(), 150);
}
