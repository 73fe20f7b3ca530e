// TValueDialog: the refusal of values out of range in the value dialogs.
#include "gui/base/TValueDialog.h"

#include "gui/base/TQuestions.h"
#include "gui/base/TValueEdit.h"

#include <QRegularExpression>

// Words the refusal of an out-of-range number and keeps a dialog open while a registered field
// holds one. Fields are registered with AddChecked; done() walks them in that order and reaches
// QDialog::done only if none is refused or the result is not Accepted. The field pointers are not
// owned and must still be valid at that moment.
QString OutOfRangeText(const QString& field, long long value, long long minValue,
                       long long maxValue) {
    QString name = field;
    // Drops an "&" that no other "&" follows: "&Set" becomes "Set", and "R&&D" becomes "R&D".
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return QStringLiteral("%1: %2 is outside the range %3 to %4")
        .arg(name.trimmed())
        .arg(value)
        .arg(minValue)
        .arg(maxValue);
}

TValueDialog::TValueDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {}

void TValueDialog::AddChecked(TValueEdit* field, const QString& name) {
    m_Checked.push_back({field, name});
}

void TValueDialog::done(int result) {
    if (result == QDialog::Accepted) {
        for (const TChecked& checked : m_Checked) {
            TValueEdit* field = checked.Field;
            // A text being typed counts as it stands.
            field->interpretText();
            const int value = field->Value();
            if (value >= field->MinValue() && value <= field->MaxValue()) continue;
            TQuestions::Current().Message(
                this, OutOfRangeText(checked.Name, value, field->MinValue(), field->MaxValue()),
                TMsgStyle::Error, mbOK);
            field->setFocus();
            field->selectAll();
            // Leaving without QDialog::done is what keeps the window open; later fields wait for
            // the next attempt.
            return;
        }
    }
    QDialog::done(result);
}
